"""Node importers, import format options, plain-text documents and the
wrong-password exception."""
import io
import pathlib

import pytest

import _wrapprobe as w
from conftest import HELPERS, logged_calls, own_attributes

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
IMPORTER = ROOT + "WrpCs_NodeImpo_FF61DF13"
OPTIONS = ROOT + "WrpCs_ImportFo_AB6B8ECA"
PLAIN = ROOT + "WrpCs_PlainTex_AD560785"

calls = logged_calls

FLAGS = ["smart_style_behavior", "keep_source_numbering", "ignore_text_boxes", "ignore_header_footer",
         "merge_pasted_lists", "force_copy_styles", "adjust_sentence_and_word_spacing",
         "append_document_with_new_page", "resolve_theme_colors"]


@pytest.fixture
def doc(managed, mirvo):
    return managed(mirvo.Document)


@pytest.mark.parametrize("call, entry", [
    ("m.NodeImporter(d, d, m.ImportFormatMode(1))",
     "ctor_000_NodeImporter(Tazvel.Mirvo.Document, Tazvel.Mirvo.Document, 1)"),
    ("m.NodeImporter(d, None, m.ImportFormatMode(0), o)",
     "ctor_001_NodeImporter(Tazvel.Mirvo.Document, null, 0, Tazvel.Mirvo.ImportFormatOptions)"),
    ("m.NodeImporter(src_doc=d, dst_doc=d, import_format_mode=m.ImportFormatMode(0), import_format_options=None)",
     "ctor_001_NodeImporter(Tazvel.Mirvo.Document, Tazvel.Mirvo.Document, 0, null)"),
])
def test_importer_constructors(mirvo, doc, tzref, call, entry, no_leaks):
    options = mirvo.ImportFormatOptions()
    tzref.log_enable(True)
    importer = eval(call, {"m": mirvo, "d": doc, "o": options})
    assert type(importer) is mirvo.NodeImporter and calls(tzref, IMPORTER) == [entry]
    del importer, options


def test_importer_constructors_all_refused(mirvo, doc, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        mirvo.NodeImporter(doc, doc, 0)
    assert caught.value.args == (["can't build ImportFormatMode value from 'int'"] * 2,)
    assert not calls(tzref, IMPORTER)


def test_import_node(mirvo, doc, managed, tzref, no_leaks):
    importer = mirvo.NodeImporter(doc, doc, mirvo.ImportFormatMode(0))
    paragraph = managed(mirvo.Paragraph)
    tzref.log_enable(True)
    node = importer.import_node(paragraph, True)
    assert type(node) is mirvo.Node  # the declared type, whatever was imported
    importer.import_node(is_import_children=False, src_node=None)
    assert calls(tzref, IMPORTER) == ["call_000_ImportNode(Tazvel.Mirvo.Paragraph, true)",
                                      "call_000_ImportNode(null, false)"]
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        importer.import_node(paragraph, 1)
    with pytest.raises(TypeError, match=r"^can't build Node value from 'str'$"):
        importer.import_node("p", True)
    del importer, paragraph, node


@pytest.mark.parametrize("name", FLAGS)
def test_import_format_options_flags(mirvo, tzref, name):
    options = mirvo.ImportFormatOptions()
    assert getattr(options, name) is False
    tzref.log_enable(True)
    setattr(options, name, True)
    assert getattr(options, name) is True and calls(tzref, OPTIONS)[0].endswith("(true)")
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        setattr(options, name, 1)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.ImportFormatOptions' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(options, name)


def test_import_format_options_construction(mirvo, doc, tzref):
    with pytest.raises(TypeError):
        mirvo.ImportFormatOptions(True)
    tzref.log_enable(True)
    doc.import_node(None, True, mirvo.ImportFormatMode(0), mirvo.ImportFormatOptions())
    with pytest.raises(TypeError) as caught:
        doc.import_node(None, True, mirvo.ImportFormatMode(0), mirvo.JoinRunsOptions())
    assert caught.value.args[0][-1] == "can't build ImportFormatOptions value from 'tazvel.mirvo.JoinRunsOptions'"


# ------------------------------------------------------- plain-text documents


def test_plain_text_document_overloads(mirvo, managed, tzref, no_leaks):
    load_options = managed(mirvo.loading.LoadOptions, "Tazvel.Mirvo.Loading.LoadOptions")
    tzref.log_enable(True)
    made = [mirvo.PlainTextDocument("in.txt"), mirvo.PlainTextDocument(file_name=None),
            mirvo.PlainTextDocument("in.txt", load_options), mirvo.PlainTextDocument("in.txt", load_options=None),
            mirvo.PlainTextDocument(io.BytesIO(b"text")), mirvo.PlainTextDocument(stream=io.BytesIO(b"t"),
                                                                                  load_options=load_options)]
    logged = calls(tzref, PLAIN)
    assert logged[:4] == ["ctor_000_PlainTextDocument('in.txt')", "ctor_000_PlainTextDocument(null)",
                          "ctor_001_PlainTextDocument('in.txt', Tazvel.Mirvo.Loading.LoadOptions)",
                          "ctor_001_PlainTextDocument('in.txt', null)"]
    assert logged[4].startswith("ctor_002_PlainTextDocument(") and logged[5].startswith("ctor_003_PlainTextDocument(")
    assert all(type(d) is mirvo.PlainTextDocument for d in made)
    doc = made[0]
    assert doc.text == ""
    assert type(doc.built_in_document_properties) is mirvo.properties.BuiltInDocumentProperties
    assert type(doc.custom_document_properties) is mirvo.properties.CustomDocumentProperties
    for name in ("text", "built_in_document_properties", "custom_document_properties"):
        with pytest.raises(AttributeError):
            setattr(doc, name, None)
    del made, doc


@pytest.mark.parametrize("args, kwargs, type_name", [
    ((1,), {}, "int"), ((pathlib.Path("in.txt"),), {}, "PosixPath"), ((), {"file_name": io.BytesIO()}, None),
])
def test_plain_text_document_refused_by_every_overload(mirvo, tzref, args, kwargs, type_name):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        mirvo.PlainTextDocument(*args, **kwargs)
    (messages,) = caught.value.args
    assert len(messages) == 4
    if type_name:
        assert messages == ["can't build String from '%s'" % type_name] * 2 + \
                           ["can't build Stream from '%s'" % type_name] * 2
    assert not calls(tzref, PLAIN)


def test_plain_text_document_managed_failure(mirvo, tzref, no_leaks):
    tzref.throw_on(PLAIN, "ctor_000_PlainTextDocument", "System.IO.FileNotFoundException", "no such file")
    with pytest.raises(RuntimeError, match="no such file"):
        mirvo.PlainTextDocument("missing.txt")


def test_incorrect_password_exception(mirvo, managed):
    cls = mirvo.IncorrectPasswordException
    assert own_attributes(cls) == HELPERS and not issubclass(cls, BaseException)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        cls()
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a .Net Object argument, got a str object$"):
        cls._reinterpret_obj("x")
    assert cls._is_assignable(None) is False and cls._cast_as(None).status == 0
    assert cls._velqoru_asserttp() is not None
