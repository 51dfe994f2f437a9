"""tazvel.mirvo.Document and DocumentBase: construction, overload dispatch (the own
clone and Node's inherited one among them), properties, iteration, the helper
methods and the validity chain down to Node."""
import datetime
import gc
import io
import pathlib
import threading
import time

import pytest

import _wrapprobe as w
from conftest import handle_of, logged_calls, run_python

DOC = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5"
BASE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_77A33401"
NODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Node_5537FA29"
SECTION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Section_FC5F1C2F"
NOT_INITIALIZED = "one or more refereced type is not initialized"


calls = logged_calls


def managed_stream():
    """A stream wrapper over a new managed memory stream."""
    return w.stream_result(0, w.new_stream(b"", 0, 0))


@pytest.fixture
def doc(mirvo, tzref):
    document = mirvo.Document()
    tzref.log_enable(True)
    tzref.log_clear()
    return document


@pytest.fixture
def save_options(mirvo, managed):
    return managed(mirvo.saving.SaveOptions, "Tazvel.Mirvo.Saving.SaveOptions")


# ------------------------------------------------------------- construction


def test_constructor_overloads(mirvo, managed, tzref, no_leaks):
    load_options = managed(mirvo.loading.LoadOptions, "Tazvel.Mirvo.Loading.LoadOptions")
    stream = managed_stream()
    tzref.log_enable(True)
    made = [
        mirvo.Document(),
        mirvo.Document("in.docx"),
        mirvo.Document(file_name="in.docx"),
        mirvo.Document(None),
        mirvo.Document("in.docx", load_options),
        mirvo.Document(stream=stream),
        mirvo.Document(stream, load_options=None),
    ]
    assert calls(tzref, DOC) == [
        "ctor_000_Document()",
        "ctor_001_Document('in.docx')",
        "ctor_001_Document('in.docx')",
        "ctor_001_Document(null)",  # the string overload takes None before the stream ones
        "ctor_002_Document('in.docx', Tazvel.Mirvo.Loading.LoadOptions)",
        "ctor_003_Document(System.IO.MemoryStream)",
        "ctor_004_Document(System.IO.MemoryStream, null)",
    ]
    assert all(type(d) is mirvo.Document for d in made)
    del made


def test_python_file_objects_are_taken_by_the_stream_overload(mirvo, tmp_path):
    path = tmp_path / "in.docx"
    path.write_bytes(b"PK")
    with open(path, "rb") as raw:
        assert type(mirvo.Document(raw)) is mirvo.Document
    assert type(mirvo.Document(io.BytesIO(b"PK"), None)) is mirvo.Document


def test_no_constructor_overload_parses(mirvo):
    with pytest.raises(TypeError) as error:
        mirvo.Document(pathlib.Path("in.docx"))
    (messages,) = error.value.args
    assert len(messages) == 5
    assert messages[1] == "can't build String from 'PosixPath'"
    assert messages[3] == "can't build Stream from 'PosixPath'"
    with pytest.raises(TypeError) as error:
        mirvo.Document("in.docx", 1)
    assert error.value.args[0][2] == "can't build LoadOptions value from 'int'"


def test_managed_constructor_failure_propagates(mirvo, tzref, no_leaks):
    tzref.throw_on(DOC, "ctor_001_Document", "System.IO.FileNotFoundException", "no such file")
    with pytest.raises(RuntimeError, match="no such file"):
        mirvo.Document("missing.docx")


def test_constructing_again_replaces_the_handle(mirvo, tzref, no_leaks):
    document = mirvo.Document()
    document.__init__("in.docx")
    document.__init__()
    del document


class _Reconstructing:
    """An argument whose handle lookup first constructs a document again
    (which replaces its handle), then gives the safe handle it keeps."""

    def __init__(self, target, construct, kept):
        self.target, self.construct = target, construct
        self.__dict__["_velqoru_handle"] = kept

    @property
    def _velqoru_handle(self):
        self.construct(self.target)
        gc.collect()
        return self.__dict__["_velqoru_handle"]


def _append(m, doc, src, hostile):
    return doc.append_document(src, m.ImportFormatMode.KEEP_SOURCE_FORMATTING, hostile)


def _constructing_once(m, construct):
    """A node-changing callback that constructs again at the first insertion
    it hears of, and then holds nothing."""
    class Once(m.INodeChangingCallback):
        def node_inserting(self, args):
            work, self.work = self.work, None
            if work is not None:
                work()

        def node_inserted(self, args): pass

    once = Once()
    once.work = construct
    return once


def _write(m, doc, builder, hostile):
    # the document's node-changing callback constructs the builder again (as
    # the row's construct, which hostile carries) while the write inserts its run
    doc.node_changing_callback = _constructing_once(m, lambda: hostile.construct(builder))
    return builder.write("x")


def _compared_again(src):
    # an inner call, lent src's handle too, during which src is constructed
    # again (the other side then stands for nothing)
    assert (src == _Reconstructing(src, lambda s: s.__init__(), None)) is False


APPENDED = "call_001_AppendDocument(Tazvel.Mirvo.Document, 1, Tazvel.Mirvo.ImportFormatOptions)"
# The object constructed again, the call running while it is, how it is
# constructed again, the call's answer, and the logged line right after which
# its replaced handle is released: the call's own when the call was lent it,
# the construction's when it was not.
RECONSTRUCTED_CASES = [
    # a later argument's conversion constructs an earlier argument again
    ("argument", lambda m, doc: m.Document(), _append, lambda src: src.__init__(), lambda result: result is None,
     APPENDED),
    # ... with a constructor whose own arguments are held for its call
    ("argument, from a stream", lambda m, doc: m.Document(), _append, lambda src: src.__init__(io.BytesIO(b"PK")),
     lambda result: result is None, APPENDED),
    # ... in a call nested in the conversion, which the outer call outlives
    ("argument, in a nested call", lambda m, doc: m.Document(), _append, _compared_again,
     lambda result: result is None, APPENDED),
    # the other side's conversion constructs the compared document again
    ("comparison", lambda m, doc: m.Document(), lambda m, doc, src, hostile: src == hostile,
     lambda src: src.__init__(), lambda result: result is False, "IsEqualsOfObj"),
    # a reverse call constructs the receiver of a call that lends nothing
    # again: released at once, as the managed side resolved it on entry
    ("receiver, in a call that lends nothing", lambda m, doc: m.DocumentBuilder(doc), _write,
     lambda builder: builder.__init__(), lambda result: result is None, "ctor_000_DocumentBuilder()"),
]


@pytest.mark.parametrize("case, target, call, construct, answered, entry", RECONSTRUCTED_CASES,
                         ids=[c[0] for c in RECONSTRUCTED_CASES])
def test_constructing_again_during_a_call_releases_the_old_handle_once_no_call_is_lent_it(
        mirvo, probe, tzref, no_leaks, case, target, call, construct, answered, entry):
    # the replaced handle is released once no call is lent it any more; the
    # object goes on with its new one
    probe.import_tolmu()
    doc = mirvo.Document()
    src = target(mirvo, doc)
    before = handle_of(src)
    hostile = _Reconstructing(src, construct,
                              probe.safe_handle(tzref.new_object("Tazvel.Mirvo.ImportFormatOptions")))
    tzref.log_enable(True)
    tzref.log_clear()
    assert answered(call(mirvo, doc, src, hostile))
    calls = tzref.log()
    reached = [i for i, line in enumerate(calls) if line.endswith(entry)]
    assert reached and "FreeInstance" in calls[reached[-1] + 1]
    assert handle_of(src) != before and src.get_type() is not None
    assert tzref.take_pending() is None
    del doc, src, hostile


def test_constructing_again_in_another_thread_keeps_the_handle_a_call_read(mirvo, probe, tzref, no_leaks):
    # the call waits in a later argument's conversion while this thread
    # constructs the source again
    probe.import_tolmu()
    waiting, goes = threading.Event(), threading.Event()
    doc, src = mirvo.Document(), mirvo.Document()

    class Options:
        def __init__(self):
            self.__dict__["_velqoru_handle"] = probe.safe_handle(
                tzref.new_object("Tazvel.Mirvo.ImportFormatOptions"))

        @property
        def _velqoru_handle(self):
            waiting.set()
            goes.wait(10)
            return self.__dict__["_velqoru_handle"]

    outcome = []
    call = threading.Thread(target=lambda: outcome.append(
        doc.append_document(src, mirvo.ImportFormatMode.KEEP_SOURCE_FORMATTING, Options())))
    tzref.log_enable(True)
    tzref.log_clear()
    call.start()
    assert waiting.wait(10)
    src.__init__()
    goes.set()
    call.join(10)
    assert outcome == [None]
    calls = tzref.log()
    reached = [i for i, line in enumerate(calls) if line.endswith(APPENDED)]
    assert reached and "FreeInstance" in calls[reached[-1] + 1]
    assert tzref.take_pending() is None
    del doc, src


def test_calls_in_other_threads_keep_no_handle_replaced_beside_them(mirvo, probe, tzref, no_leaks):
    # six threads keep calls open (their conversions let the others run)
    # while this one constructs a paragraph again and again: each replaced
    # handle, lent to no call, is released at once
    probe.import_tolmu()
    doc, src = mirvo.Document(), mirvo.Document()
    paragraph = mirvo.Paragraph(doc)
    stop = threading.Event()

    class Options:
        def __init__(self):
            self.__dict__["_velqoru_handle"] = probe.safe_handle(tzref.new_object("Tazvel.Mirvo.ImportFormatOptions"))

        @property
        def _velqoru_handle(self):
            time.sleep(0)
            return self.__dict__["_velqoru_handle"]

    def calling(options):
        while not stop.is_set():
            doc.append_document(src, mirvo.ImportFormatMode.KEEP_SOURCE_FORMATTING, options)

    threads = [threading.Thread(target=calling, args=(Options(),)) for _ in range(6)]
    gc.collect()
    before, peak = tzref.live_handles(), 0
    for thread in threads:
        thread.start()
    try:
        for i in range(3000):
            paragraph.__init__(doc)
            if i % 50 == 0:
                peak = max(peak, tzref.live_handles())
                time.sleep(0)
    finally:
        stop.set()
        for thread in threads:
            thread.join(10)
    assert peak - before <= 12, peak - before  # what the running calls were lent, at most
    assert tzref.take_pending() is None
    del doc, src, paragraph, threads


def test_a_merge_whose_data_source_constructs_a_paragraph_again_keeps_no_replaced_handle(mirvo, tzref, no_leaks):
    doc = mirvo.Document()
    merge = doc.mail_merge
    tzref.push_items(w.variant(merge)[1], ["Title"])
    paragraph = mirvo.Paragraph(doc)
    gc.collect()
    before, peak = tzref.live_handles(), [0]

    class Records(mirvo.mailmerging.IMailMergeDataSource):
        table_name, at = "", 0

        def move_next(self):
            self.at += 1
            return self.at <= 100

        def get_value(self, field_name, value):
            for _ in range(100):
                paragraph.__init__(doc)
            peak[0] = max(peak[0], tzref.live_handles())
            value[0] = "x"
            return True

    merge.execute(Records())
    assert peak[0] - before <= 8, peak[0] - before  # the merge's own, not the 10,000 replaced ones
    del doc, merge, paragraph


def test_document_types(mirvo):
    assert issubclass(mirvo.Document, mirvo.DocumentBase)
    assert issubclass(mirvo.DocumentBase, mirvo.CompositeNode)
    assert issubclass(mirvo.CompositeNode, mirvo.Node)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.DocumentBase()
    for cls in (mirvo.Document, mirvo.DocumentBase):
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})


# --------------------------------------------------------------------- save

SAVE_CASES = [
    (lambda m, d, o, s: d.save("out.docx"), "call_000_Save('out.docx')"),
    (lambda m, d, o, s: d.save(None), "call_000_Save(null)"),
    (lambda m, d, o, s: d.save("out.pdf", m.SaveFormat.PDF), "call_001_Save('out.pdf', 40)"),
    (lambda m, d, o, s: d.save("out.docx", o), "call_002_Save('out.docx', Tazvel.Mirvo.Saving.SaveOptions)"),
    (lambda m, d, o, s: d.save("out.docx", save_options=None), "call_002_Save('out.docx', null)"),
    (lambda m, d, o, s: d.save(s, m.SaveFormat.PDF), "call_003_Save(System.IO.MemoryStream, 40)"),
    (lambda m, d, o, s: d.save(s, o), "call_004_Save(System.IO.MemoryStream, Tazvel.Mirvo.Saving.SaveOptions)"),
    (lambda m, d, o, s: d.save(stream=None, save_options=None), "call_004_Save(null, null)"),
]


@pytest.mark.parametrize("call, entry", SAVE_CASES, ids=[entry for _, entry in SAVE_CASES])
def test_save_picks_the_overload_by_its_arguments(mirvo, doc, save_options, tzref, call, entry):
    result = call(mirvo, doc, save_options, managed_stream())
    assert calls(tzref, DOC) == [entry]
    assert type(result) is mirvo.saving.SaveOutputParameters


def test_save_with_a_python_file_object(mirvo):
    # (with the call log off: the log cannot show a Python stream argument)
    document = mirvo.Document()
    assert type(document.save(io.BytesIO(), mirvo.SaveFormat.DOCX)) is mirvo.saving.SaveOutputParameters


def test_save_refused_by_every_overload(doc, tzref):
    with pytest.raises(TypeError) as error:
        doc.save("out.docx", 3)
    assert error.value.args == ([
        "function takes at most 1 argument (2 given)",
        "can't build SaveFormat value from 'int'",
        "can't build SaveOptions value from 'int'",
        "can't build Stream from 'str'",
        "can't build Stream from 'str'",
    ],)
    with pytest.raises(TypeError) as error:
        doc.save()
    assert len(error.value.args[0]) == 5
    assert calls(tzref, DOC) == []


def test_managed_failure_ends_the_dispatch(doc, tzref):
    tzref.throw_on(DOC, "call_000_Save", "System.InvalidOperationException", "cannot save")
    with pytest.raises(RuntimeError, match="cannot save"):
        doc.save("out.docx")
    assert calls(tzref, DOC) == ["call_000_Save"]  # no later overload was tried


# -------------------------------------------------------------------- clone


def test_clone_own_and_inherited_overloads(mirvo, doc, tzref, no_leaks):
    own = doc.clone()
    assert type(own) is mirvo.Document
    inherited = [doc.clone(True), doc.clone(is_clone_children=False)]
    assert [type(node) for node in inherited] == [mirvo.Node, mirvo.Node]
    assert calls(tzref, DOC) == ["call_000_Clone()"]
    assert calls(tzref, NODE) == ["call_000_Clone(true)", "call_000_Clone(false)"]
    del own, inherited


def test_a_node_of_a_document_casts_to_document(mirvo, managed):
    node = managed(mirvo.Node, "Tazvel.Mirvo.Document")
    cast = mirvo.Document._cast_to(node)
    assert cast.status != 0 and type(cast.value) is mirvo.Document and cast.value == node
    assert type(node.as_document()) is mirvo.Document


def test_clone_refused_by_both_overloads(doc, tzref):
    with pytest.raises(TypeError) as error:
        doc.clone(1)
    assert error.value.args == (["function takes at most 0 arguments (1 given)", "can't build bool from 'int'"],)
    assert tzref.log() == []


def test_inherited_clone_failure_is_not_a_parse_failure(doc, tzref):
    tzref.throw_on(NODE, "call_000_Clone", "System.InvalidOperationException", "cannot clone")
    with pytest.raises(RuntimeError, match="cannot clone"):
        doc.clone(True)


def test_node_clone_is_not_overloaded(mirvo, managed):
    paragraph = managed(mirvo.Paragraph)
    assert type(paragraph.clone(True)) is mirvo.Node
    with pytest.raises(TypeError, match="is_clone_children"):
        paragraph.clone()


# -------------------------------------------------- the other dispatchers


def other_calls(m, d, managed):
    """(call, entries of Document's class) for the dispatchers besides save and clone."""
    when = datetime.datetime(2020, 1, 2, 3, 4, 5)
    ticks = 637135310450000000
    options = managed(m.comparing.CompareOptions, "Tazvel.Mirvo.Comparing.CompareOptions")
    keep = m.ImportFormatMode.KEEP_SOURCE_FORMATTING
    return [
        (lambda: d.append_document(d, keep), f"call_000_AppendDocument(Tazvel.Mirvo.Document, {int(keep)})"),
        (lambda: d.append_document(d, keep, None),
         f"call_001_AppendDocument(Tazvel.Mirvo.Document, {int(keep)}, null)"),
        (lambda: d.protect(m.ProtectionType.READ_ONLY), f"call_000_Protect({int(m.ProtectionType.READ_ONLY)})"),
        (lambda: d.protect(m.ProtectionType.NO_PROTECTION, "pw"), "call_001_Protect(-1, 'pw')"),
        (lambda: d.update_word_count(), "call_000_UpdateWordCount()"),
        (lambda: d.update_word_count(True), "call_001_UpdateWordCount(true)"),
        (lambda: d.cleanup(), "call_000_Cleanup()"),
        (lambda: d.cleanup(None), "call_001_Cleanup(null)"),
        (lambda: d.start_track_revisions("me", when), f"call_000_StartTrackRevisions('me', {ticks})"),
        (lambda: d.start_track_revisions(author="me"), "call_001_StartTrackRevisions('me')"),
        (lambda: d.compare(d, "me", when), f"call_000_Compare(Tazvel.Mirvo.Document, 'me', {ticks})"),
        (lambda: d.compare(d, "me", when, options),
         f"call_001_Compare(Tazvel.Mirvo.Document, 'me', {ticks}, Tazvel.Mirvo.Comparing.CompareOptions)"),
        (lambda: d.copy_styles_from_template(None), "call_000_CopyStylesFromTemplate(null)"),
        (lambda: d.copy_styles_from_template(d), "call_001_CopyStylesFromTemplate(Tazvel.Mirvo.Document)"),
        (lambda: d.update_thumbnail(None), "call_000_UpdateThumbnail(null)"),
        (lambda: d.update_thumbnail(), "call_001_UpdateThumbnail()"),
        (lambda: d.extract_pages(0, 1, None), "call_000_ExtractPages(0, 1, null)"),
        (lambda: d.extract_pages(index=2, count=3), "call_001_ExtractPages(2, 3)"),
    ]


def test_overloads_are_tried_in_declaration_order(mirvo, doc, managed, tzref, no_leaks):
    cases = other_calls(mirvo, doc, managed)
    for call, _ in cases:
        call()
    assert calls(tzref, DOC) == [entry for _, entry in cases]


def test_results_of_the_dispatchers(mirvo, doc):
    assert doc.unprotect() is None
    assert doc.unprotect("pw") is False
    assert type(doc.extract_pages(0, 1)) is mirvo.Document
    with pytest.raises(TypeError) as error:
        doc.extract_pages(0, True)
    assert error.value.args == (["integer argument expected, got 'bool'"] * 2,)


@pytest.mark.parametrize("call, message", [
    (lambda d: d.append_document(d, 1), "can't build ImportFormatMode value from 'int'"),
    (lambda d: d.protect(0), "can't build ProtectionType value from 'int'"),
    (lambda d: d.start_track_revisions("me", "today"), "can't build DateTime from 'str'"),
    (lambda d: d.copy_styles_from_template(3), "can't build Document value from 'int'"),
])
def test_refusals_appear_in_the_overload_messages(doc, call, message):
    with pytest.raises(TypeError) as error:
        call(doc)
    assert message in error.value.args[0]


# ------------------------------------------------- single-signature methods


def test_single_signature_methods(mirvo, doc, tzref):
    assert doc.ensure_minimum() is None
    assert doc.join_runs_with_same_formatting() == 0
    assert doc.accept(None) is False
    assert doc.accept_start(None) is mirvo.VisitorAction.CONTINUE
    assert doc.accept_end(visitor=None) is mirvo.VisitorAction.CONTINUE
    assert type(doc.get_page_info(page_index=1)) is mirvo.rendering.PageInfo
    assert calls(tzref, DOC) == [
        "call_000_EnsureMinimum()", "call_000_JoinRunsWithSameFormatting()", "call_000_Accept(null)",
        "call_000_AcceptStart(null)", "call_000_AcceptEnd(null)", "call_000_GetPageInfo(1)",
    ]
    with pytest.raises(TypeError, match=r"takes no arguments \(1 given\)"):
        doc.update_fields(True)
    with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'Walker'$"):
        doc.accept(type("Walker", (), {"visit_run": lambda self, run: 0})())


# --------------------------------------------------------------- properties


def rw_properties(m, managed):
    def settings(name):
        return managed(getattr(m.settings, name), "Tazvel.Mirvo.Settings." + name)

    return [
        ("attached_template", "normal.dotm"),
        ("attached_template", None),
        ("automatically_update_styles", True),
        ("shade_form_data", True),
        ("track_revisions", True),
        ("show_grammatical_errors", True),
        ("show_spelling_errors", True),
        ("spelling_checked", True),
        ("grammar_checked", True),
        ("punctuation_kerning", True),
        ("mail_merge_settings", settings("MailMergeSettings")),
        ("default_tab_stop", 36.5),
        ("custom_xml_parts", managed(m.markup.CustomXmlPartCollection, "Tazvel.Mirvo.Markup.CustomXmlPartCollection")),
        ("package_custom_parts", managed(m.markup.CustomPartCollection, "Tazvel.Mirvo.Markup.CustomPartCollection")),
        ("glossary_document",
         managed(m.buildingblocks.GlossaryDocument, "Tazvel.Mirvo.BuildingBlocks.GlossaryDocument")),
        ("font_settings", managed(m.fonts.FontSettings, "Tazvel.Mirvo.Fonts.FontSettings")),
        ("include_textboxes_footnotes_endnotes_in_stat", True),
        ("revisions_view", m.RevisionsView.FINAL),
        ("justification_mode", m.settings.JustificationMode.COMPRESS_KANA),
        ("remove_personal_information", True),
        ("vba_project", managed(m.vba.VbaProject, "Tazvel.Mirvo.Vba.VbaProject")),
        ("background_shape", managed(m.drawing.Shape, "Tazvel.Mirvo.Drawing.Shape")),
        ("background_shape", None),
    ]


def test_writable_properties_keep_their_values(mirvo, doc, managed, no_leaks):
    for name, value in rw_properties(mirvo, managed):
        setattr(doc, name, value)
        read = getattr(doc, name)
        if value is None or isinstance(value, (bool, str, float)):
            assert read == value, name
        else:
            assert type(read) is type(value) and read == value, name
        if value is None:
            assert read is None, name


def test_each_property_reads_its_own_entry(mirvo, doc, tzref):
    doc.track_revisions = True
    assert (doc.shade_form_data, doc.track_revisions, doc.grammar_checked) == (False, True, False)
    assert calls(tzref, DOC) == [
        "set_TrackRevisions(true)", "get_ShadeFormData", "get_TrackRevisions", "get_GrammarChecked"]


def test_deleting_a_property_is_refused(mirvo, doc, managed):
    names = sorted({name for name, _ in rw_properties(mirvo, managed)})
    for name in names:
        with pytest.raises(AttributeError) as error:
            delattr(doc, name)
        assert str(error.value) == f"'tazvel.mirvo.Document' object does not support deletion of '{name}' property"


@pytest.mark.parametrize("name", ["page_count", "sections", "node_type", "compliance", "has_macros"])
def test_read_only_properties(doc, name):
    with pytest.raises(AttributeError, match="not writable"):
        setattr(doc, name, None)


@pytest.mark.parametrize("name, value, error, message", [
    ("track_revisions", 1, TypeError, "can't build bool from 'int'"),
    ("revisions_view", 1, TypeError, "can't build RevisionsView value from 'int'"),
    ("justification_mode", 1, TypeError, "can't build JustificationMode value from 'int'"),
    ("default_tab_stop", True, TypeError, "numeric argument expected, got 'bool'"),
    ("attached_template", b"normal", TypeError, "can't build String from 'bytes'"),
    ("vba_project", 3, TypeError, "can't build VbaProject value from 'int'"),
])
def test_setters_refuse_wrong_values(doc, tzref, name, value, error, message):
    with pytest.raises(error) as raised:
        setattr(doc, name, value)
    assert str(raised.value) == message
    assert calls(tzref, DOC) == []


def test_results_keep_their_declared_types(mirvo, doc):
    expected = {
        "node_type": mirvo.NodeType,
        "protection_type": mirvo.ProtectionType,
        "original_load_format": mirvo.LoadFormat,
        "compliance": mirvo.saving.OoxmlCompliance,
        "sections": mirvo.SectionCollection,
        "watermark": mirvo.Watermark,
        "revisions": mirvo.RevisionCollection,
        "variables": mirvo.VariableCollection,
        "readability_statistics": mirvo.ReadabilityStatistics,
        "built_in_document_properties": mirvo.properties.BuiltInDocumentProperties,
        "web_extension_task_panes": mirvo.webextensions.TaskPaneCollection,
        "view_options": mirvo.settings.ViewOptions,
        "theme": mirvo.themes.Theme,
        "digital_signatures": mirvo.digitalsignatures.DigitalSignatureCollection,
        "layout_options": mirvo.layout.LayoutOptions,
        "footnote_options": mirvo.notes.FootnoteOptions,
        "field_options": mirvo.fields.FieldOptions,
        "original_file_name": str,
        "versions_count": int,
        "has_revisions": bool,
        # inherited from DocumentBase
        "document": mirvo.DocumentBase,
        "styles": mirvo.StyleCollection,
        "font_infos": mirvo.fonts.FontInfoCollection,
        "lists": mirvo.lists.ListCollection,
        "footnote_separators": mirvo.notes.FootnoteSeparatorCollection,
    }
    assert {name: type(getattr(doc, name)) for name in expected} == expected


def test_class_results_without_a_usable_type_fail_alone():
    out = run_python(
        """
        import tazvel.mirvo as m, tzref
        doc = m.Document()
        m.DocumentBuilder(doc).write("x")  # the builder makes the first section
        before = tzref.live_handles()
        try:
            doc.first_section
        except TypeError as error:
            print(error.__cause__ is None, error)
        print(tzref.live_handles() - before, type(doc.watermark).__name__)
        """,
        TZREF_HIDE=SECTION + ".btp_TypeOf",
    ).check().stdout.splitlines()
    assert out[0].startswith("True While initializing the host for the '" + SECTION)
    assert out[1] == "0 Watermark"


# --------------------------------------------------- DocumentBase members


def test_document_base_members(mirvo, doc, managed, tzref):
    node = managed(mirvo.Paragraph)
    tzref.log_clear()
    keep = mirvo.ImportFormatMode.USE_DESTINATION_STYLES
    imported = [
        doc.import_node(node, True),
        doc.import_node(node, False, keep),
        doc.import_node(src_node=node, is_import_children=True, import_format_mode=keep, import_format_options=None),
    ]
    assert [type(n) for n in imported] == [mirvo.Node] * 3
    assert calls(tzref, BASE) == [
        "call_000_ImportNode(Tazvel.Mirvo.Paragraph, true)",
        f"call_001_ImportNode(Tazvel.Mirvo.Paragraph, false, {int(keep)})",
        f"call_002_ImportNode(Tazvel.Mirvo.Paragraph, true, {int(keep)}, null)",
    ]
    assert calls(tzref, DOC) == []  # the base's members run on the base's host
    with pytest.raises(TypeError) as error:
        doc.import_node(node, True, 1)
    assert error.value.args == ([
        "function takes at most 2 arguments (3 given)",
        "can't build ImportFormatMode value from 'int'",
        "can't build ImportFormatMode value from 'int'",
    ],)


def test_document_base_of_a_document_is_not_a_document(mirvo, managed, tzref):
    base = managed(mirvo.DocumentBase, "Tazvel.Mirvo.Document")
    assert type(base) is mirvo.DocumentBase and not isinstance(base, mirvo.Document)
    cast = mirvo.Document._cast_to(base)
    assert cast.status != 0 and type(cast.value) is mirvo.Document and cast.value == base
    # a Document parameter takes it once the managed side finds it assignable
    tzref.log_enable(True)
    mirvo.Document().copy_styles_from_template(base)
    assert calls(tzref, DOC)[-2:] == ["btp_IsAssignable", "call_001_CopyStylesFromTemplate(Tazvel.Mirvo.Document)"]
    plain = managed(mirvo.DocumentBase)
    with pytest.raises(TypeError) as error:
        mirvo.Document().copy_styles_from_template(plain)
    assert "can't build Document value from 'tazvel.mirvo.DocumentBase'" in error.value.args[0]


def test_a_document_passes_document_base_parameters_directly(mirvo, doc, tzref):
    start = mirvo.BookmarkStart(doc, "mark")
    assert type(start) is mirvo.BookmarkStart
    assert [entry for entry in tzref.log() if "IsAssignable" in entry] == []


def test_callbacks_hold_the_python_implementation(mirvo, doc, tzref):
    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            pass

    class Changes(mirvo.INodeChangingCallback):
        pass

    class Resources(mirvo.loading.IResourceLoadingCallback):
        pass

    for name, implementation in [("warning_callback", Warnings()), ("node_changing_callback", Changes()),
                                 ("resource_loading_callback", Resources())]:
        assert getattr(doc, name) is None
        setattr(doc, name, implementation)
        assert getattr(doc, name) is implementation
        setattr(doc, name, None)
        assert getattr(doc, name) is None
        with pytest.raises(AttributeError) as error:
            delattr(doc, name)
        assert str(error.value) == f"'tazvel.mirvo.Document' object does not support deletion of '{name}' property"
    assert calls(tzref, BASE)[:4] == [
        "get_WarningCallback", "set_WarningCallback(<python>)", "get_WarningCallback", "set_WarningCallback(null)"]
    with pytest.raises(TypeError, match="^can't build IWarningCallback value from 'function'$"):
        doc.warning_callback = lambda info: None
    with pytest.raises(TypeError, match="^can't build INodeChangingCallback value from 'Warnings'$"):
        doc.node_changing_callback = Warnings()


def test_blank_pages_come_back_as_a_live_list_of_ints(doc, tzref, no_leaks):
    pages = doc.remove_blank_pages()
    assert type(pages).__name__ == "_ListWrapper_1C150A13"
    assert list(pages) == []
    tzref.push_items(w.variant(pages)[1], [2, 5])
    assert list(pages) == [2, 5]
    assert calls(tzref, DOC) == ["call_000_RemoveBlankPages()"]
    del pages


# ---------------------------------------------------------------- iteration


def test_iteration_yields_nodes(mirvo, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Mirvo.Document")
    document = w.wrap_sealed(handle, mirvo.Document)
    items = [tzref.new_object("Tazvel.Mirvo.Paragraph"), tzref.new_object("Tazvel.Mirvo.Section")]
    tzref.push_items(handle, [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    children = list(document)
    assert [type(child) for child in children] == [mirvo.Node, mirvo.Node]
    assert type(iter(document)).__name__ == "_IterWrapper_9F81C906"
    assert type(children[0].as_paragraph()) is mirvo.Paragraph
    del children, document


# ------------------------------------------------ the Node members it relies on


def test_node_dispatchers(mirvo, managed, tzref):
    node = managed(mirvo.Node, "Tazvel.Mirvo.Paragraph")
    tzref.log_enable(True)
    ancestors = [node.get_ancestor(mirvo.Paragraph), node.get_ancestor(None),
                 node.get_ancestor(ancestor_type=mirvo.NodeType.TABLE)]
    assert [type(a) for a in ancestors] == [mirvo.CompositeNode] * 3
    assert node.to_string(mirvo.SaveFormat.TEXT) == "" and node.to_string(save_options=None) == ""
    assert mirvo.Node.node_type_to_string(mirvo.NodeType.PARAGRAPH) == ""
    assert calls(tzref, NODE) == [
        "call_000_GetAncestor(System.Type)", "call_000_GetAncestor(null)",
        f"call_001_GetAncestor({int(mirvo.NodeType.TABLE)})", f"call_000_ToString({int(mirvo.SaveFormat.TEXT)})",
        "call_001_ToString(null)", f"call_000_NodeTypeToString({int(mirvo.NodeType.PARAGRAPH)})"]
    with pytest.raises(TypeError) as error:
        node.get_ancestor("x")
    assert error.value.args == (["can't build Type value from 'str'", "can't build NodeType value from 'str'"],)
    with pytest.raises(TypeError, match="^can't build NodeType value from 'int'$"):
        mirvo.Node.node_type_to_string(1)
    del ancestors


# ----------------------------------------------------------- helper methods


def test_helper_methods(mirvo, doc, managed, tzref):
    Document = mirvo.Document
    assert doc._cast_from(None).status == 0 and doc._cast_from(doc).value is None
    as_none = Document._cast_as(None)
    assert (as_none.status, as_none.value) == (0, None)
    to_none = Document._cast_to(None)  # passes a null reference to the managed cast
    assert to_none.value is None
    assert Document._is_assignable(None) is False
    assert Document._is_assignable(5) is False
    assert Document._is_assignable(doc) is True
    assert Document._is_assignable(managed(mirvo.DocumentBase)) is False
    assert Document._cast_as(managed(mirvo.Paragraph)).status == 0
    assert Document._reinterpret_obj(None) is None
    with pytest.raises(TypeError) as error:
        Document._reinterpret_obj(doc)
    assert str(error.value) == "_reinterpret_obj() expects a .Net Object argument, got a tazvel.mirvo.Document object"
    assert type(Document._type_of()).__name__ == "Type"
    assert [entry for entry in calls(tzref, DOC) if entry.startswith("btp_")] == [
        "btp_CastTo", "btp_IsAssignable", "btp_IsAssignable", "btp_CastAs", "btp_ReInterpretObj", "btp_TypeOf"]
    assert Document._velqoru_asserttp() is True


# ----------------------------------------------------------------- validity

VALIDITY = """
import tazvel.mirvo as m
for name, use in [("Document", lambda: m.Document()), ("Document._type_of", m.Document._type_of),
                  ("DocumentBase._is_assignable", lambda: m.DocumentBase._is_assignable(None)),
                  ("Node._type_of", m.Node._type_of)]:
    try:
        use()
        print(name, "ok")
    except TypeError as error:
        cause = error.__cause__
        print(name, "|", error, "|", cause if cause is None else cause.args[0], "|", error.__context__ is cause)
"""


def binding_error(cls, entry):
    return (f"While initializing the host for the '{cls} (Assembly=Selvix.Tazvel.Mirvo)' type, "
            f"an error occurred - Method '{entry}' not found (error=-2146233069)")


@pytest.mark.parametrize("cls, entry, document, document_base, node", [
    (NODE, "call_000_Clone", "chained", "chained", "own"),
    (DOC, "get_VbaProject", "own", "ok", "ok"),
    (BASE, "btp_TypeOf", "chained", "own", "ok"),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906", "GetEnumerator", "chained", "chained", "ok"),
])
def test_an_unbound_entry_makes_the_dependent_types_unusable(cls, entry, document, document_base, node):
    out = run_python(VALIDITY, TZREF_HIDE=f"{cls}.{entry}").check().stdout.splitlines()
    message = binding_error(cls, entry)
    expected = {"ok": "ok", "own": f"| {message} | None | True", "chained": f"| {NOT_INITIALIZED} | {message} | True"}
    assert out == [f"{name} {expected[outcome]}" for name, outcome in [
        ("Document", document), ("Document._type_of", document),
        ("DocumentBase._is_assignable", document_base), ("Node._type_of", node)]]
