"""The field kinds: each a Field made with no arguments, with its kind's own
properties and methods beside everything a Field has."""
import pathlib
import re
import sys

import pytest

from conftest import assert_assignment_refused, assert_guarded, guard_outcomes, logged_calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
AUTHOR = NS + "WrpCs_FieldAut_6A886AB7"
ASK = NS + "WrpCs_FieldAsk_F6548B7E"

# the kinds that have a method of their own, with its result
OWN_METHODS = [
    ("FieldAddressBlock", "get_field_names", "_ArrayWrapper_B3A70401"),
    ("FieldGreetingLine", "get_field_names", "_ArrayWrapper_B3A70401"),
    ("FieldIf", "evaluate_condition", "FieldIfComparisonResult"),
    ("FieldEQ", "as_office_math", "OfficeMath"),
    ("FieldListNum", "remove", "Node"),
    ("FieldToc", "update_page_numbers", "bool"),
]


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


def constructible(fields):
    """The kinds whose members are bound: the ones a call makes."""
    kinds = []
    for cls in vars(fields).values():
        if isinstance(cls, type) and issubclass(cls, fields.Field):
            try:
                cls()
            except TypeError as error:
                assert str(error) == "type has no available constructor"
                continue
            kinds.append(cls)
    return kinds


def test_every_kind_is_made_without_arguments(fields, tzref, no_leaks):
    kinds = constructible(fields)
    assert len(kinds) == 93
    unmade = {cls for cls in vars(fields).values() if isinstance(cls, type) and issubclass(cls, fields.Field)}
    assert unmade - set(kinds) == {fields.Field, fields.FieldMergeField}
    for args, kwargs in (((), {}), ((1,), {}), ((), {"field_name": "x"})):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            fields.FieldMergeField(*args, **kwargs)
    for cls in kinds:
        made = cls()
        assert type(made) is cls and isinstance(made, fields.Field) and cls.__base__ is fields.Field
        assert made.get_field_code() == ""
        for args, kwargs in (((1,), {}), ((None,), {}), ((), {"result": "x"})):
            live = tzref.live_handles()
            with pytest.raises(TypeError):
                cls(*args, **kwargs)
            assert tzref.live_handles() == live, cls
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
    del made


def test_a_failing_constructor_releases_what_it_made(fields, tzref, no_leaks):
    tzref.throw_on(AUTHOR, "ctor_000_FieldAuthor", "System.InvalidOperationException", "no document", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.InvalidOperationException\): no document$"):
        fields.FieldAuthor()
    assert type(fields.FieldAuthor()) is fields.FieldAuthor


def test_kind_properties(fields, logged, no_leaks):
    author, ask = fields.FieldAuthor(), fields.FieldAsk()
    author.author_name = None
    author.author_name = "Ann"
    ask.prompt_once_on_mail_merge = False
    assert logged_calls(logged, AUTHOR)[1:] == ["set_AuthorName(null)", "set_AuthorName('Ann')"]
    assert logged_calls(logged, ASK)[1:] == ["set_PromptOnceOnMailMerge(false)"]
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        author.author_name = 5
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        ask.prompt_once_on_mail_merge = 1
    with pytest.raises(AttributeError, match=r"^'tazvel\.mirvo\.fields\.FieldAuthor' object does not support "
                                             r"deletion of 'author_name' property$"):
        del author.author_name
    assert author.result == "" and type(author.start) is fields.FieldStart
    del author, ask


@pytest.mark.parametrize("kind, method, result", OWN_METHODS)
def test_own_methods(fields, mirvo, kind, method, result, no_leaks):
    made = getattr(fields, kind)()
    got = getattr(made, method)()
    assert got is None or type(got).__name__ == result
    with pytest.raises(TypeError, match="takes no arguments"):
        getattr(made, method)(1)
    del made, got


def test_a_kind_goes_where_a_field_is_expected(fields, managed, tzref, no_leaks):
    collection = managed(fields.FieldCollection, "Tazvel.Mirvo.Fields.FieldCollection")
    tzref.log_enable(True)
    collection.remove(fields.FieldIf())
    assert not [entry for entry in tzref.log() if "btp_IsAssignable" in entry]
    cast = fields.FieldIf._cast_to(fields.FieldIf())
    assert cast.status != 0 and type(cast.value) is fields.FieldIf
    del collection, cast


# A kind's own property per row: its interop class, a value set and read back,
# and the setter call it makes. The rows cover every kind with writable
# properties and the names several kinds share, each bound from the kind's
# own class.
OWN_PROPERTIES = [
    ("FieldKeywords", "FieldKey_4588E959", "text", "k1", "set_Text('k1')"),
    ("FieldLink", "FieldLin_572A0F1E", "auto_update", True, "set_AutoUpdate(true)"),
    ("FieldLink", "FieldLin_572A0F1E", "format_update_type", "Auto", "set_FormatUpdateType('Auto')"),
    ("FieldListNum", "FieldLis_ABC93537", "starting_number", "3", "set_StartingNumber('3')"),
    ("FieldMacroButton", "FieldMac_CB5BC526", "display_text", "press", "set_DisplayText('press')"),
    ("FieldMergeBarcode", "FieldMer_83125205", "display_text", True, "set_DisplayText(true)"),
    ("FieldMergeBarcode", "FieldMer_83125205", "error_correction_level", "H", "set_ErrorCorrectionLevel('H')"),
    ("FieldMergeField", "FieldMer_45D2B456", "is_vertical_formatting", True, "set_IsVerticalFormatting(true)"),
    ("FieldNextIf", "FieldNex_578E6270", "left_expression", None, "set_LeftExpression(null)"),
    ("FieldNoteRef", "FieldNot_2E474D83", "insert_reference_mark", False, "set_InsertReferenceMark(false)"),
    ("FieldPageRef", "FieldPag_6589F9CF", "insert_hyperlink", True, "set_InsertHyperlink(true)"),
    ("FieldPrint", "FieldPri_36A87F24", "post_script_group", "PAGE", "set_PostScriptGroup('PAGE')"),
    ("FieldPrintDate", "FieldPri_7275C97C", "use_um_al_qura_calendar", True, "set_UseUmAlQuraCalendar(true)"),
    ("FieldQuote", "FieldQuo_1D8741DD", "text", None, "set_Text(null)"),
    ("FieldRD", "FieldRD_218FB194", "file_name", "part.docx", "set_FileName('part.docx')"),
    ("FieldRef", "FieldRef_2E13946E", "insert_paragraph_number_in_full_context", True,
     "set_InsertParagraphNumberInFullContext(true)"),
    ("FieldSaveDate", "FieldSav_12FE159C", "use_lunar_calendar", True, "set_UseLunarCalendar(true)"),
    ("FieldSeq", "FieldSeq_A8D54D9D", "reset_number", "12", "set_ResetNumber('12')"),
    ("FieldSeq", "FieldSeq_A8D54D9D", "bookmark_name", "b", "set_BookmarkName('b')"),
    ("FieldSet", "FieldSet_B5395A5B", "bookmark_text", None, "set_BookmarkText(null)"),
    ("FieldShape", "FieldSha_18065993", "text", "s", "set_Text('s')"),
    ("FieldSkipIf", "FieldSki_6187FE96", "comparison_operator", "=", "set_ComparisonOperator('=')"),
    ("FieldStyleRef", "FieldSty_9161A309", "search_from_bottom", True, "set_SearchFromBottom(true)"),
    ("FieldSubject", "FieldSub_9365E891", "text", "t", "set_Text('t')"),
    ("FieldSymbol", "FieldSym_A967D01A", "font_size", "12", "set_FontSize('12')"),
    ("FieldSymbol", "FieldSym_A967D01A", "dont_affects_line_spacing", True, "set_DontAffectsLineSpacing(true)"),
    ("FieldTA", "FieldTA_BA4B2365", "short_citation", "s.c.", "set_ShortCitation('s.c.')"),
    ("FieldTC", "FieldTC_E8561E19", "omit_page_number", True, "set_OmitPageNumber(true)"),
    ("FieldTemplate", "FieldTem_3F52E093", "include_full_path", True, "set_IncludeFullPath(true)"),
    ("FieldTitle", "FieldTit_07906C04", "text", "title", "set_Text('title')"),
    ("FieldToa", "FieldToa_4D1EC580", "bookmark_name", None, "set_BookmarkName(null)"),
    ("FieldToc", "FieldToc_1F13CACC", "bookmark_name", "toc", "set_BookmarkName('toc')"),
    ("FieldToc", "FieldToc_1F13CACC", "preserve_tabs", True, "set_PreserveTabs(true)"),
    ("FieldUserAddress", "FieldUse_90E4FD67", "user_address", "1 Road", "set_UserAddress('1 Road')"),
    ("FieldUserInitials", "FieldUse_D300CCA2", "user_initials", "AB", "set_UserInitials('AB')"),
    ("FieldUserName", "FieldUse_59D05E81", "user_name", "Ann", "set_UserName('Ann')"),
    ("FieldXE", "FieldXE_E2562C8F", "yomi", "y", "set_Yomi('y')"),
]

# values of another kind, per value kind, with the type name the refusal gives
REFUSED = {str: [(12, "String", "int"), (True, "String", "bool"), (b"x", "String", "bytes"),
                 (pathlib.PurePosixPath("x"), "String", "PurePosixPath")],
           bool: [(1, "bool", "int"), ("True", "bool", "str"), (None, "bool", "NoneType")]}


def made_of(fields, managed, kind):
    """A new field of the kind: called, or downcast for the kind without a constructor."""
    if kind == "FieldMergeField":
        return managed(fields.Field, "Tazvel.Mirvo.Fields." + kind).as_field_merge_field()
    return getattr(fields, kind)()


def test_own_properties_read_and_set(fields, managed, tzref, no_leaks):
    for kind, interop, name, value, call in OWN_PROPERTIES:
        made = made_of(fields, managed, kind)
        tzref.log_enable(True)
        tzref.log_clear()
        setattr(made, name, value)
        assert logged_calls(tzref, NS + "WrpCs_" + interop) == [call], (kind, name)
        assert getattr(made, name) == value, (kind, name)
        assert len(tzref.log()) == 2, (kind, name)
        # a value of another kind is refused before any managed call
        for refused, target, type_name in REFUSED[bool if isinstance(value, bool) else str]:
            assert_assignment_refused(tzref, made, name, refused, TypeError,
                                      "^can't build %s from '%s'$" % (target, type_name))
        assert_assignment_refused(tzref, made, name, "DELETE", AttributeError, re.escape(
            "'tazvel.mirvo.fields.%s' object does not support deletion of '%s' property" % (kind, name)))
    del made


def test_read_only_properties(fields, managed, logged, no_leaks):
    list_num, merge = fields.FieldListNum(), made_of(fields, managed, "FieldMergeField")
    cases = [(list_num, "has_list_name", bool), (merge, "type", fields.FieldType), (merge, "field_name_no_prefix", str)]
    for made, name, kind in cases:
        assert type(getattr(made, name)) is kind
        with pytest.raises(AttributeError, match="not writable|has no setter"):
            setattr(made, name, getattr(made, name))
    assert logged_calls(logged, NS + "WrpCs_FieldLis_ABC93537")[-1] == "get_HasListName"
    del list_num, merge, made


# a field code, the downcast that reaches its kind and the kind
BY_CODE = [
    ("KEYWORDS", "as_field_keywords", "FieldKeywords"),
    ("MERGEFIELD Name \\b x", "as_field_merge_field", "FieldMergeField"),
    ("NOTEREF n1", "as_field_note_ref", "FieldNoteRef"),
    ("RD part.docx", "as_field_rd", "FieldRD"),
    ("SECTIONPAGES", "as_field_section_pages", "FieldSectionPages"),
    ('TOC \\o "1-3" \\h', "as_field_toc", "FieldToc"),
    ('XE "entry"', "as_field_xe", "FieldXE"),
]


def test_a_kind_inserted_by_its_code_is_reached_by_its_downcast(fields, mirvo, managed, no_leaks):
    doc = managed(mirvo.Document)
    writer = mirvo.DocumentBuilder(doc)
    inserted = [writer.insert_field(code) for code, _, _ in BY_CODE]
    assert all(type(field) is fields.Field for field in inserted)
    found = list(doc.range.fields)
    assert found == inserted
    for field, (code, cast, kind) in zip(found, BY_CODE):
        got = getattr(field, cast)()
        assert type(got) is getattr(fields, kind) and got == field and got is not field, code
        assert isinstance(got, fields.Field) and got.as_field() == field
        # a downcast to another kind gives None, from the base and from the kind alike
        assert field.as_field_section() is None and got.as_field_section() is None, code
        assert fields.Field._is_assignable(got) and not fields.FieldTime._is_assignable(got)
    toc = next(field for field in found if field.as_field_toc() is not None)
    toc.as_field_toc().entry_level_range = "1-3"
    assert toc.as_field_toc().entry_level_range == "1-3"
    del doc, writer, inserted, found, field, got, toc


def test_a_redeclared_member_shadows_the_base(fields, mirvo, managed, logged, no_leaks):
    list_num, merge = fields.FieldListNum(), made_of(fields, managed, "FieldMergeField")
    field_calls = NS + "WrpCs_Field_67D056F0"
    logged.log_clear()
    node, kind = list_num.remove(), merge.type
    assert type(node) is mirvo.Node and type(kind) is fields.FieldType
    assert logged_calls(logged, NS + "WrpCs_FieldLis_ABC93537") == ["call_000_Remove()"]
    assert logged_calls(logged, NS + "WrpCs_FieldMer_45D2B456") == ["get_Type"]
    assert logged_calls(logged, field_calls) == []
    # the base's members stay reachable through the base type
    assert type(fields.Field.remove(list_num)) is mirvo.Node and fields.Field.type.__get__(merge) is kind
    assert logged_calls(logged, field_calls) == ["call_000_Remove()", "get_Type"]
    with pytest.raises(TypeError, match="takes no arguments"):
        list_num.remove(True)
    # the node removed comes back as a Node whatever its own kind
    logged.answer_type(NS + "WrpCs_FieldLis_ABC93537", "call_000_Remove", "Tazvel.Mirvo.Paragraph")
    node = list_num.remove()
    assert type(node) is mirvo.Node and mirvo.Paragraph._is_assignable(node)
    before = sys.getrefcount(kind)
    for _ in range(50):
        assert merge.type is kind
    assert sys.getrefcount(kind) == before
    del list_num, merge, node, kind


def test_update_page_numbers(fields, tzref, no_leaks):
    toc = fields.FieldToc()
    assert toc.update_page_numbers() is False
    with pytest.raises(TypeError, match="takes no arguments"):
        toc.update_page_numbers(True)
    tzref.throw_on(NS + "WrpCs_FieldToc_1F13CACC", "call_000_UpdatePageNumbers", "System.InvalidOperationException",
                   "no layout", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.InvalidOperationException\): no layout$"):
        toc.update_page_numbers()
    assert toc.update_page_numbers() is False
    del toc


# an entry hidden from one kind's class: the kinds it makes unusable, and
# kinds binding an entry of the same name from their own class, which stay usable
HIDDEN = [
    (NS + "WrpCs_FieldToc_1F13CACC.call_000_UpdatePageNumbers", ["FieldToc"], ["FieldToa", "FieldTC"]),
    (NS + "WrpCs_FieldPag_6589F9CF.set_InsertHyperlink", ["FieldPageRef"], ["FieldNoteRef", "FieldRef", "FieldPage"]),
    (NS + "WrpCs_FieldMer_45D2B456.get_Type", ["FieldMergeField"], ["FieldMergeBarcode", "FieldMergeRec"]),
    (NS + "WrpCs_FieldSec_4E593E85.btp_IsAssignable", ["FieldSection"], ["FieldSectionPages"]),
]


@pytest.mark.parametrize("hidden, unusable, usable", HIDDEN)
def test_a_missing_entry_makes_only_its_kind_unusable(hidden, unusable, usable):
    outcomes = guard_outcomes(f"""
        import tzref, _wrapprobe
        def downcast(kind):
            field = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Fields." + kind), m.fields.Field)
            cast = next(n for n in dir(m.fields.Field) if n.replace("_", "") == "as" + kind.lower())
            return getattr(field, cast)()
        for name in {unusable + usable!r}:
            cls = getattr(m.fields, name)
            attempts += [cls._type_of, lambda cls=cls: cls._cast_as(None), lambda name=name: downcast(name)]
            if name != "FieldMergeField":
                attempts.append(cls)
        """, hidden)
    split = sum(3 + (name != "FieldMergeField") for name in unusable)
    assert_guarded(outcomes[:split], hidden, chained=False)
    assert outcomes[split:] == [None] * (len(outcomes) - split)


def later_kinds(fields):
    """The kinds from FieldKeywords to FieldXE."""
    return sorted(name for name, cls in vars(fields).items()
                  if isinstance(cls, type) and issubclass(cls, fields.Field) and "FieldKeywords" <= name <= "FieldXE")


def test_a_kind_reports_its_own_fault_before_the_fields(fields):
    """With the field's host and one kind's host both broken, that kind tells
    its own missing entry, unchained; every other kind tells the field's,
    under the dependency message, on creation and in each checked helper."""
    broken_field = NS + "WrpCs_Field_67D056F0.get_LocaleId"
    broken_toc = NS + "WrpCs_FieldToc_1F13CACC.call_000_UpdatePageNumbers"
    kinds = later_kinds(fields)
    assert len(kinds) == 47 and "FieldMergeField" in kinds
    outcomes = guard_outcomes(f"""
        for name in {kinds!r}:
            cls = getattr(m.fields, name)
            attempts += [cls, cls._type_of, lambda cls=cls: cls._cast_to(None),
                         lambda cls=cls: cls._reinterpret_obj(None), lambda cls=cls: cls._cast_as(None),
                         lambda cls=cls: cls._is_assignable(None)]
        """, broken_field + ";" + broken_toc)
    assert len(outcomes) == 6 * len(kinds)
    by_kind = {name: outcomes[6 * i:6 * i + 6] for i, name in enumerate(kinds)}
    assert_guarded(by_kind.pop("FieldToc"), broken_toc, chained=False)
    assert_guarded([outcome for rows in by_kind.values() for outcome in rows], broken_field, chained=True)


def test_a_result_of_an_unusable_kind_is_released():
    """A result whose type cannot be used fails with that type's message and
    its handle is released: the node a list number removes (the list number
    stays usable, its check does not take in Node), a downcast to a kind, and
    the merge field the mail-merge types give."""
    hidden = ["WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Node_5537FA29.btp_IsAssignable",
              NS + "WrpCs_FieldXE_E2562C8F.btp_IsAssignable", NS + "WrpCs_FieldMer_45D2B456.get_Type"]
    outcomes = guard_outcomes("""
        import gc, tzref, _wrapprobe
        def new(name, cls):
            return _wrapprobe.wrap_sealed(tzref.new_object(name), cls)
        list_num = m.fields.FieldListNum()
        field = new("Tazvel.Mirvo.Fields.FieldXE", m.fields.Field)
        args = new("Tazvel.Mirvo.MailMerging.FieldMergingArgs", m.mailmerging.FieldMergingArgs)
        region = new("Tazvel.Mirvo.MailMerging.MailMergeRegionInfo", m.mailmerging.MailMergeRegionInfo)
        gc.collect()
        live = tzref.live_handles()
        def handles_back():
            gc.collect()
            assert tzref.live_handles() == live, "a handle was kept"
        attempts += [list_num.remove, field.as_field_xe, lambda: args.field, lambda: region.end_field, handles_back]
        """, ";".join(hidden))
    assert len(outcomes) == 5 and outcomes[-1] is None
    for outcome, entry in zip(outcomes, [hidden[0], hidden[1], hidden[2], hidden[2]]):
        assert_guarded([outcome], entry, chained=False)
        assert outcome[0].startswith("While initializing the host for the '%s " % entry.rsplit(".", 1)[0]), outcome
