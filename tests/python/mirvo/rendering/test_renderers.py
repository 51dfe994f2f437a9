"""Node renderers: a shape's and an equation's renderer made or asked for,
measured in points and in pixels through the overloads, and saved as an image
or as SVG to a file and to Python streams."""
import io
import pathlib

import pytest

from conftest import logged_calls

RENDERER = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_NodeRend_151966B3"
SHAPE_RENDERER = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_ShapeRen_4FE0282F"
MATH_RENDERER = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_OfficeMa_D8049E81"


@pytest.fixture
def shape(mirvo, doc):
    return mirvo.drawing.Shape(doc, mirvo.drawing.ShapeType.RECTANGLE)


@pytest.fixture
def equation(mirvo, managed):
    return managed(mirvo.math.OfficeMath, "Tazvel.Mirvo.Math.OfficeMath")


@pytest.fixture(params=["shape", "equation"])
def renderer(request, rendering):
    """A shape's or an equation's renderer, made from the node."""
    if request.param == "shape":
        return rendering.ShapeRenderer(shape=request.getfixturevalue("shape"))
    return rendering.OfficeMathRenderer(math=request.getfixturevalue("equation"))


def test_renderers_are_made_and_asked_for(rendering, shape, equation, tzref, no_leaks):
    tzref.log_enable(True)
    made = [rendering.ShapeRenderer(shape), rendering.OfficeMathRenderer(equation), rendering.ShapeRenderer(None)]
    assert logged_calls(tzref, SHAPE_RENDERER) == ["ctor_000_ShapeRenderer(Tazvel.Mirvo.Drawing.Shape)",
                                                   "ctor_000_ShapeRenderer(null)"]
    assert logged_calls(tzref, MATH_RENDERER) == ["ctor_000_OfficeMathRenderer(Tazvel.Mirvo.Math.OfficeMath)"]
    asked = [shape.get_shape_renderer(), equation.get_math_renderer()]
    assert [type(r) for r in made + asked] == [rendering.ShapeRenderer, rendering.OfficeMathRenderer,
                                               rendering.ShapeRenderer, rendering.ShapeRenderer,
                                               rendering.OfficeMathRenderer]
    assert all(isinstance(r, rendering.NodeRendererBase) for r in made + asked)
    del made, asked


@pytest.mark.parametrize("call, error, message", [
    (lambda r, s, e: r.NodeRendererBase(), TypeError, r"^type has no available constructor$"),
    (lambda r, s, e: r.ShapeRenderer(e), TypeError, r"^can't build ShapeBase value from 'tazvel\.mirvo\.math\.OfficeMath'$"),
    (lambda r, s, e: r.OfficeMathRenderer(s), TypeError, r"^can't build OfficeMath value from 'tazvel\.mirvo\.drawing\.Shape'$"),
    (lambda r, s, e: r.OfficeMathRenderer(), TypeError, None),
    (lambda r, s, e: r.ShapeRenderer(node=s), TypeError, None),
])
def test_a_bad_constructor_call_reaches_no_managed_constructor(rendering, shape, equation, tzref, call, error,
                                                                message):
    tzref.log_enable(True)
    with pytest.raises(error, match=message):
        call(rendering, shape, equation)
    assert logged_calls(tzref, SHAPE_RENDERER) + logged_calls(tzref, MATH_RENDERER) == []


@pytest.mark.parametrize("method, result", [
    ("get_size_in_pixels", "Size"), ("get_bounds_in_pixels", "Rectangle"),
    ("get_opaque_bounds_in_pixels", "Rectangle"),
])
def test_measuring_picks_the_form_by_its_arguments(vistrel, renderer, tzref, method, result, no_leaks):
    entry = "".join(w.title() for w in method.split("_"))
    measure = getattr(renderer, method)
    tzref.log_enable(True)
    got = [measure(1.5, 96), measure(scale=2, dpi=72.0), measure(1, 96, 192),
           measure(scale=1, horizontal_dpi=300, vertical_dpi=150)]
    assert [type(g) for g in got] == [getattr(vistrel, result)] * 4
    assert logged_calls(tzref, RENDERER) == [
        "call_000_%s(1.500000, 96.000000)" % entry, "call_000_%s(2.000000, 72.000000)" % entry,
        "call_001_%s(1.000000, 96.000000, 192.000000)" % entry, "call_001_%s(1.000000, 300.000000, 150.000000)" % entry]
    with pytest.raises(TypeError) as caught:
        measure(1)
    assert isinstance(caught.value.args[0], list) and len(caught.value.args[0]) == 2
    with pytest.raises(TypeError) as caught:
        measure(True, 96)
    assert caught.value.args[0][0] == "numeric argument expected, got 'bool'"
    with pytest.raises(TypeError) as caught:
        measure(1, "96")
    assert caught.value.args[0] == ["numeric argument expected, got 'str'"] + caught.value.args[0][1:]
    assert len(logged_calls(tzref, RENDERER)) == 4
    del measure, got, caught


def test_points_are_read_as_new_values(vistrel, renderer):
    sizes = [renderer.size_in_points, renderer.size_in_points]
    assert [type(s) for s in sizes] == [vistrel.SizeF] * 2 and sizes[0] is not sizes[1]
    assert type(renderer.bounds_in_points) is type(renderer.opaque_bounds_in_points) is vistrel.RectangleF
    for prop in ("size_in_points", "bounds_in_points", "opaque_bounds_in_points"):
        with pytest.raises(AttributeError):
            setattr(renderer, prop, sizes[0])
        with pytest.raises(AttributeError):
            delattr(renderer, prop)


@pytest.mark.parametrize("options, form, written", [
    ("IMAGE", 0, "image"), (None, 0, "image"), ("SVG", 1, "svg"),
])
def test_saving_to_a_file(mirvo, renderer, tmp_path, tzref, options, form, written, no_leaks):
    options = {"IMAGE": lambda: mirvo.saving.ImageSaveOptions(mirvo.SaveFormat.PNG),
               "SVG": lambda: mirvo.saving.SvgSaveOptions()}.get(options, lambda: None)()
    path = tmp_path / "node.out"
    tzref.log_enable(True)
    renderer.save(str(path), options)
    kind = "null" if options is None else type(options).__name__
    assert logged_calls(tzref, RENDERER) == ["call_%03d_Save('%s', %s)" % (
        form, path, "null" if options is None else "Tazvel.Mirvo.Saving." + kind)]
    assert path.read_text() == "rendered %s of %s\n" % (written, "Tazvel.Mirvo.Rendering." + type(renderer).__name__)
    del options


@pytest.mark.parametrize("stream", ["bytes", "file"])
@pytest.mark.parametrize("options, form, written", [("IMAGE", 2, "image"), (None, 2, "image"), ("SVG", 3, "svg")])
def test_saving_to_a_python_stream(mirvo, renderer, tmp_path, tzref, stream, options, form, written, no_leaks):
    options = {"IMAGE": lambda: mirvo.saving.ImageSaveOptions(mirvo.SaveFormat.PNG),
               "SVG": lambda: mirvo.saving.SvgSaveOptions()}.get(options, lambda: None)()
    expected = ("rendered %s of %s\n" % (written, "Tazvel.Mirvo.Rendering." + type(renderer).__name__)).encode()
    tzref.log_enable(True)
    if stream == "file":
        with open(tmp_path / "node.out", "wb") as target:
            renderer.save(target, options)
        assert (tmp_path / "node.out").read_bytes() == expected
    else:
        target = io.BytesIO()
        renderer.save(stream=target, save_options=options)
        assert target.getvalue() == expected
    assert [e.split("(")[0] for e in logged_calls(tzref, RENDERER)] == ["call_%03d_Save" % form]
    del options, target


def test_a_save_no_form_takes_lists_four_messages(renderer, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        renderer.save(1, None)
    assert caught.value.args[0] == ["can't build String from 'int'"] * 2 + ["can't build Stream from 'int'"] * 2
    with pytest.raises(TypeError) as caught:
        renderer.save("out.png", 3)
    assert caught.value.args[0] == [
        "can't build ImageSaveOptions value from 'int'", "can't build SvgSaveOptions value from 'int'",
        "can't build Stream from 'str'", "can't build Stream from 'str'"]
    assert logged_calls(tzref, RENDERER) == []


@pytest.mark.parametrize("target, name", [
    (pathlib.PurePosixPath("/tmp/node.png"), "PurePosixPath"), (b"/tmp/node.png", "bytes"),
    (io.StringIO(), "_io.StringIO"),
])
def test_a_save_takes_neither_a_path_object_nor_a_text_stream(renderer, tzref, target, name):
    # The name is a plain string, and a stream one of bytes.
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        renderer.save(target, None)
    assert caught.value.args[0] == ["can't build String from '%s'" % name] * 2 + [
        "can't build Stream from '%s'" % name] * 2
    assert logged_calls(tzref, RENDERER) == []


@pytest.mark.parametrize("name, failure", [
    (None, "ArgumentNullException"), ("", "ArgumentException"), ("NUL", "ArgumentException"),
    ("MISSING", "IO.IOException"),
])
def test_the_managed_failure_of_a_save_comes_back(renderer, tmp_path, name, failure):
    name = {"NUL": str(tmp_path / "a\x00b"), "MISSING": str(tmp_path / "missing" / "node.out")}.get(name, name)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.%s\): " % failure.replace(".", r"\.")):
        renderer.save(name, None)
    assert list(tmp_path.iterdir()) == []


def test_a_relative_name_is_not_written(renderer, tmp_path, monkeypatch, tzref):
    monkeypatch.chdir(tmp_path)
    tzref.log_enable(True)
    renderer.save("node.png", None)
    assert logged_calls(tzref, RENDERER) == ["call_000_Save('node.png', null)"]
    assert list(tmp_path.iterdir()) == []


def test_saving_to_a_managed_stream(mirvo, renderer, tzref, no_leaks):
    import _wrapprobe

    target = _wrapprobe.stream_result(0, _wrapprobe.new_stream(b"", 0, 0))
    tzref.log_enable(True)
    renderer.save(target, mirvo.saving.SvgSaveOptions())
    assert logged_calls(tzref, RENDERER) == [
        "call_003_Save(System.IO.MemoryStream, Tazvel.Mirvo.Saving.SvgSaveOptions)"]
    target.seek(0)
    assert target.read() == ("rendered svg of Tazvel.Mirvo.Rendering.%s\n" % type(renderer).__name__).encode()
    del target


class Full(io.RawIOBase):
    def writable(self):
        return True

    def write(self, data):
        raise OSError("no space left")


def closed_bytes(path):
    stream = io.BytesIO()
    stream.close()
    return stream


@pytest.mark.parametrize("make, error, message", [
    (closed_bytes, ValueError, r"closed file"),
    (lambda path: open(path, "rb"), io.UnsupportedOperation, r"write"),
    (lambda path: Full(), OSError, r"^no space left$"),
])
def test_a_python_streams_failure_fails_the_save(renderer, tmp_path, make, error, message, no_leaks):
    path = tmp_path / "node.out"
    path.write_bytes(b"")
    target = make(path)
    with pytest.raises(error, match=message):
        renderer.save(target, None)
    target.close()
    del target
