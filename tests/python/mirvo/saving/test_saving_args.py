"""The argument objects of the saving callbacks: each reverse call hands its
Python implementation a new object of its argument class, through which the
callback redirects the output (file names, streams given back as the very
Python objects set, keep-open flags)."""
import io

import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
PAGE_ARGS = NS + "WrpCs_PageSavi_B5DE9900"
RESOURCE_ARGS = NS + "WrpCs_Resource_C43F8B64"

# position, interface, method, argument class, its stream, keep-open flag and file-name properties
CALLBACKS = [
    (77, "ICssSavingCallback", "css_saving", "CssSavingArgs", "css_stream", "keep_css_stream_open", None),
    (78, "IDocumentPartSavingCallback", "document_part_saving", "DocumentPartSavingArgs", "document_part_stream",
     "keep_document_part_stream_open", "document_part_file_name"),
    (80, "IFontSavingCallback", "font_saving", "FontSavingArgs", "font_stream", "keep_font_stream_open",
     "font_file_name"),
    (81, "IImageSavingCallback", "image_saving", "ImageSavingArgs", "image_stream", "keep_image_stream_open",
     "image_file_name"),
    (82, "IPageSavingCallback", "page_saving", "PageSavingArgs", "page_stream", "keep_page_stream_open",
     "page_file_name"),
    (83, "IResourceSavingCallback", "resource_saving", "ResourceSavingArgs", "resource_stream",
     "keep_resource_stream_open", "resource_file_name"),
]


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


@pytest.mark.parametrize("position, interface, method, args_class, stream, keep_open, file_name", CALLBACKS)
def test_a_callback_redirects_its_output(saving, tzref, position, interface, method, args_class, stream,
                                         keep_open, file_name, no_leaks):
    seen = []

    def redirect(self, args):
        target = io.BytesIO()
        setattr(args, stream, target)
        setattr(args, keep_open, True)
        if file_name:
            setattr(args, file_name, "part")
            setattr(args, file_name, None)
        seen.append((type(args), getattr(args, stream) is target, getattr(args, keep_open)))

    callback = type("Callback", (getattr(saving, interface),), {method: redirect})()
    tzref.log_enable(True)
    assert tzref.reverse_call(position, callback, ("fresh",)) == 1
    assert seen == [(getattr(saving, args_class), True, True)]
    managed = lambda prop: "".join(word.capitalize() for word in prop.split("_"))
    expected = ["set_%s(<python>)" % managed(stream), "set_%s(true)" % managed(keep_open)]
    if file_name:
        expected += ["set_%s('part')" % managed(file_name), "set_%s(null)" % managed(file_name)]
    setters = [e.split(".")[-1] for e in tzref.log() if e.startswith(NS) and ".set_" in e]
    assert setters == expected
    del callback, seen[:]


def test_the_progress_arguments(saving, tzref, no_leaks):
    seen = []

    class Progress(saving.IDocumentSavingCallback):
        def notify(self, args):
            seen.append(args.estimated_progress)
            with pytest.raises(AttributeError):
                args.estimated_progress = 1.0

    assert tzref.reverse_call(79, Progress(), ("fresh",)) == 1
    assert len(seen) == 1 and type(seen[0]) is float
    del seen[:]


def test_font_arguments_describe_the_font(saving, tzref, no_leaks):
    seen = {}

    class Fonts(saving.IFontSavingCallback):
        def font_saving(self, args):
            for prop in ("document", "font_family_name", "bold", "italic", "original_file_name",
                         "original_file_size"):
                seen[prop] = getattr(args, prop)
            with pytest.raises(AttributeError):
                args.bold = True
            args.is_subsetting_needed = True
            args.is_export_needed = False

    assert tzref.reverse_call(80, Fonts(), ("fresh",)) == 1
    assert {k: type(v).__name__ for k, v in seen.items()} == {
        "document": "Document", "font_family_name": "str", "bold": "bool", "italic": "bool",
        "original_file_name": "str", "original_file_size": "int"}
    seen.clear()


def test_image_arguments_wrap_in_the_declared_types(mirvo, saving, tzref, no_leaks):
    seen = []

    class Images(saving.IImageSavingCallback):
        def image_saving(self, args):
            seen.extend([args.document, args.document, args.current_shape, args.is_image_available])

    assert tzref.reverse_call(81, Images(), ("fresh",)) == 1
    first, second, shape, available = seen
    assert type(first) is mirvo.Document and first is not second and first == second
    assert type(shape) is mirvo.drawing.ShapeBase and type(available) is bool
    del seen[:], first, second, shape


def test_page_arguments_can_be_made_from_python(saving, tzref, no_leaks):
    import tazvel.halvex as halvex

    tzref.log_enable(True)
    args = saving.PageSavingArgs()
    with pytest.raises(TypeError):
        saving.PageSavingArgs(1)
    target = halvex.BytesAsStream(bytearray(16))
    args.page_stream = target
    assert args.page_stream is target and type(args.page_index) is int
    with pytest.raises(AttributeError):
        args.page_index = 1
    assert logged_calls(tzref, PAGE_ARGS)[0] == "ctor_000_PageSavingArgs()"
    del args, target


@pytest.mark.parametrize("name", ["CssSavingArgs", "DocumentPartSavingArgs", "DocumentSavingArgs",
                                  "FontSavingArgs", "ImageSavingArgs", "ResourceSavingArgs"])
def test_the_other_arguments_cannot_be_made_from_python(saving, name):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(saving, name)()


def test_an_unusable_argument_class_fails_its_reverse_call():
    run_python("""
        import tazvel.mirvo as m, tzref
        s = m.saving
        class Resources(s.IResourceSavingCallback):
            def resource_saving(self, args):
                raise AssertionError("reached")
        tzref.log_enable(True)
        assert tzref.reverse_call(83, Resources(), ("fresh",)) == 0
        assert any("Method 'set_ResourceStream' not found" in e for e in tzref.log()), tzref.log()
        s.HtmlFixedSaveOptions().resource_saving_callback = Resources()
    """, TZREF_HIDE=RESOURCE_ARGS + ".set_ResourceStream").check()
