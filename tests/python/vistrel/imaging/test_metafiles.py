"""Metafile, its header and the metafile record headers: files and streams,
the header read on the class or on an instance, records played, and the
fixed-width fields of the record headers."""
import io

import pytest

import _wrapprobe
from conftest import logged_calls, resizable, run_python
from vistrel.capsules import handle_of
from vistrel.imaging.conftest import IMAGING

METAFILE = IMAGING + "WrpCs_Metafile_AEB2DBC8"
HEADER = IMAGING + "WrpCs_Metafile_992C1176"
META_HEADER = IMAGING + "WrpCs_MetaHead_DF7410EE"
PLACEABLE = IMAGING + "WrpCs_WmfPlace_696FEC4F"


def managed_stream():
    """A bound managed memory stream (of the probe module)."""
    return _wrapprobe.stream_result(0, _wrapprobe.new_stream(b"", 0, 0))


@pytest.fixture
def metafile(vistrel, logged):
    made = vistrel.imaging.Metafile("picture.emf")
    logged.log_clear()
    return made


@pytest.mark.parametrize("args, kwargs, entry", [
    (("picture.emf",), {}, "ctor_000_Metafile('picture.emf')"),
    ((), {"filename": "picture.emf"}, "ctor_000_Metafile('picture.emf')"),
    ((None,), {}, "ctor_000_Metafile(null)"),
    ((io.BytesIO(b"data"),), {}, "ctor_001_Metafile(<python>)"),
    ((), {"stream": io.BytesIO()}, "ctor_001_Metafile(<python>)"),
])
def test_a_metafile_opens_a_file_or_a_stream(vistrel, logged, no_leaks, args, kwargs, entry):
    vistrel.imaging.Metafile(*args, **kwargs)
    assert logged_calls(logged, METAFILE) == [entry]


def test_a_managed_stream_passes_its_handle(vistrel, logged, no_leaks):
    stream = managed_stream()
    metafile = vistrel.imaging.Metafile(stream)
    header = vistrel.imaging.Metafile.get_metafile_header(stream)
    assert logged_calls(logged, METAFILE) == ["ctor_001_Metafile(System.IO.MemoryStream)",
                                              "call_001_GetMetafileHeader(System.IO.MemoryStream)"]
    del stream, metafile, header


@pytest.mark.parametrize("call, messages", [
    (lambda im: im.Metafile(), ["function missing required argument 'filename' (pos 1)",
                                "function missing required argument 'stream' (pos 1)"]),
    (lambda im: im.Metafile(file_name="x"), ["function missing required argument 'filename' (pos 1)",
                                             "function missing required argument 'stream' (pos 1)"]),
    (lambda im: im.Metafile(5), ["can't build String from 'int'", "can't build Stream from 'int'"]),
    (lambda im: im.Metafile.get_metafile_header(), ["function missing required argument 'stream' (pos 1)",
                                                    "function missing required argument 'file_name' (pos 1)"]),
    (lambda im: im.Metafile.get_metafile_header(filename="x"), [
        "function missing required argument 'stream' (pos 1)",
        "function missing required argument 'file_name' (pos 1)"]),
    (lambda im: im.Metafile.get_metafile_header(im.Metafile("x")), [
        "can't build Stream from 'tazvel.vistrel.imaging.Metafile'",
        "can't build String from 'tazvel.vistrel.imaging.Metafile'"]),
])
def test_what_fits_neither_form_lists_both(vistrel, logged, call, messages):
    with pytest.raises(TypeError) as caught:
        call(vistrel.imaging)
    assert caught.value.args[0] == messages
    assert [e for e in logged_calls(logged, METAFILE) if not e.startswith("ctor_")] == []


def test_the_header_on_the_class_reads_a_stream_or_a_file(vistrel, logged, no_leaks, tmp_path):
    imaging = vistrel.imaging
    path = tmp_path / "picture.emf"
    path.write_bytes(b"records")
    with open(path, "rb") as opened:
        headers = [imaging.Metafile.get_metafile_header(str(path)),
                   imaging.Metafile.get_metafile_header(file_name="other.emf"),
                   imaging.Metafile.get_metafile_header(opened),
                   imaging.Metafile.get_metafile_header(None)]
    assert all(type(h) is imaging.MetafileHeader for h in headers)
    assert logged_calls(logged, METAFILE) == [
        "call_002_GetMetafileHeader('%s')" % path, "call_002_GetMetafileHeader('other.emf')",
        "call_001_GetMetafileHeader(<python>)", "call_001_GetMetafileHeader(null)"]
    del headers


def test_the_header_on_an_instance_is_its_own(vistrel, logged, metafile):
    imaging = vistrel.imaging
    header = metafile.get_metafile_header()
    assert type(header) is imaging.MetafileHeader
    assert logged_calls(logged, METAFILE) == ["call_000_GetMetafileHeader()"]
    with pytest.raises(TypeError, match=r"^Metafile.get_metafile_header\(\) takes no arguments \(1 given\)$"):
        metafile.get_metafile_header("x")
    # one name, two callables: the class's overload set and the instance's method
    assert metafile.get_metafile_header != imaging.Metafile.get_metafile_header
    assert imaging.Metafile.get_metafile_header is imaging.Metafile.get_metafile_header
    assert metafile.get_metafile_header.__self__ is metafile
    descriptor = vars(imaging.Metafile)["get_metafile_header"]
    with pytest.raises(TypeError, match=r"^descriptor 'get_metafile_header' for 'tazvel.vistrel.imaging.Metafile' "
                                        r"objects doesn't apply to a 'int' object$"):
        descriptor.__get__(5, int)
    with pytest.raises(TypeError, match=r"^descriptor 'get_metafile_header' needs a type, not 'int', as arg 2$"):
        descriptor.__get__(None, 5)
    del header


def test_a_record_is_played_with_its_data(vistrel, logged, metafile):
    record = vistrel.imaging.EmfPlusRecordType
    data = bytearray(b"abc")
    assert metafile.play_record(record.EMF_HEADER, 1, 3, data) is None
    assert resizable(data)
    metafile.play_record(record_type=record.EMF_PLUS_RECORD_BASE, flags=-1, data_size=0, data=None)
    metafile.play_record(record.EMF_HEADER, 0, 2, memoryview(b"xy"))
    assert logged_calls(logged, METAFILE) == [
        "call_000_PlayRecord(1, 1, 3, <bytes>)", "call_000_PlayRecord(16384, -1, 0, null)",
        "call_000_PlayRecord(1, 0, 2, <bytes>)"]


@pytest.mark.parametrize("args, error, message", [
    ((1, 0, 0, b""), TypeError, r"^can't build EmfPlusRecordType value from 'int'$"),
    (("EMF_HEADER", True, 0, b""), TypeError, r"^integer argument expected, got 'bool'$"),
    (("EMF_HEADER", 0, 2**31, b""), OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    (("EMF_HEADER", 0, 0, 5), TypeError, r"^can't build byte\[\] from 'int'$"),
    (("EMF_HEADER", 0, 0, memoryview(bytearray(8))[::2]), BufferError, r"^buffer is not contiguous$"),
    (("EMF_HEADER", 0, 0), TypeError, r"missing required argument 'data' \(pos 4\)$"),
])
def test_record_refusals_are_raised_as_they_are(vistrel, logged, metafile, args, error, message):
    if args[0] == "EMF_HEADER":
        args = (vistrel.imaging.EmfPlusRecordType.EMF_HEADER,) + args[1:]
    with pytest.raises(error, match=message):
        metafile.play_record(*args)
    assert logged_calls(logged, METAFILE) == []


def test_a_metafile_is_an_image(vistrel, logged, metafile, no_leaks):
    imaging = vistrel.imaging
    assert isinstance(metafile, vistrel.Image) and imaging.Metafile.__base__ is vistrel.Image
    assert (metafile.width, metafile.height) == (0, 0)
    assert [e for e in logged.log() if "Image_F2A51E93" in e] == [
        "WrpNs_System.WrpNs_Drawing.WrpCs_Image_F2A51E93.get_Width",
        "WrpNs_System.WrpNs_Drawing.WrpCs_Image_F2A51E93.get_Height"]
    assert vistrel.Image._is_assignable(metafile) is True
    assert imaging.Metafile._is_assignable(vistrel.Bitmap(1, 1)) is False


def test_with_disposes_the_metafile(vistrel, tzref, no_leaks):
    with vistrel.imaging.Metafile("picture.emf") as metafile:
        handle = handle_of(vistrel.imaging, "System.Drawing.Imaging.Metafile", metafile)
        assert tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1
    del metafile


TESTS = ["is_display", "is_emf", "is_emf_or_emf_plus", "is_emf_plus", "is_emf_plus_dual", "is_emf_plus_only",
         "is_wmf", "is_wmf_placeable"]
HEADER_VALUES = [("bounds", "Rectangle"), ("dpi_x", float), ("dpi_y", float), ("emf_plus_header_size", int),
                 ("logical_dpi_x", int), ("logical_dpi_y", int), ("metafile_size", int), ("type", "MetafileType"),
                 ("version", int), ("wmf_header", "MetaHeader")]


def test_the_header_tells_the_kind_and_reads_its_values(vistrel, logged, metafile, no_leaks):
    imaging = vistrel.imaging
    header = metafile.get_metafile_header()
    logged.log_clear()
    assert [getattr(header, name)() for name in TESTS] == [False] * 8
    expected = {"Rectangle": vistrel.Rectangle, "MetafileType": imaging.MetafileType,
                "MetaHeader": imaging.MetaHeader}
    for name, kind in HEADER_VALUES:
        assert type(getattr(header, name)) is expected.get(kind, kind), name
        with pytest.raises(AttributeError, match="is not writable"):
            setattr(header, name, getattr(header, name))
    assert header.type is imaging.MetafileType.INVALID
    assert logged_calls(logged, HEADER)[:8] == ["call_000_%s()" % "".join(p.capitalize() for p in name.split("_"))
                                                for name in TESTS]
    del header


def test_a_header_comes_only_from_a_metafile(vistrel):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        vistrel.imaging.MetafileHeader()


def test_the_states_of_the_metafile_types():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        im = v.imaging
        for attempt in (lambda: im.Metafile("x"), lambda: im.Metafile.get_metafile_header("x")):
            with pytest.raises(TypeError, match="Method 'call_000_PlayRecord' not found") as caught:
                attempt()
            assert caught.value.__cause__ is None
    """, TZREF_HIDE=METAFILE + ".call_000_PlayRecord").check()
    # the base's state is a dependency
    run_python("""
        import pytest
        import tazvel.vistrel as v
        with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
            v.imaging.Metafile("x")
        assert "Method 'get_Width' not found" in str(caught.value.__cause__)
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Image_F2A51E93.get_Width").check()
    # the header has a state of its own: the metafile opens, its header cannot be made
    run_python("""
        import pytest, tzref
        import tazvel.vistrel as v
        metafile = v.imaging.Metafile("x")
        before = tzref.live_handles()
        with pytest.raises(TypeError, match="Method 'get_WmfHeader' not found"):
            metafile.get_metafile_header()
        assert tzref.live_handles() == before
    """, TZREF_HIDE=HEADER + ".get_WmfHeader").check()


# ------------------------------------------------------------ record headers

META_FIELDS = [("header_size", 16), ("max_record", 32), ("no_objects", 16), ("no_parameters", 16), ("size", 32),
               ("type", 16), ("version", 16)]
PLACEABLE_FIELDS = [("key", 32), ("hmf", 16), ("bbox_left", 16), ("bbox_top", 16), ("bbox_right", 16),
                    ("bbox_bottom", 16), ("inch", 16), ("reserved", 32), ("checksum", 16)]
FIELDS = [("MetaHeader", name, bits) for name, bits in META_FIELDS] + [
    ("WmfPlaceableFileHeader", name, bits) for name, bits in PLACEABLE_FIELDS]


def managed_name(name):
    return "".join(part.capitalize() for part in name.split("_"))


@pytest.mark.parametrize("cls, names", [("MetaHeader", [n for n, _ in META_FIELDS]),
                                        ("WmfPlaceableFileHeader", [n for n, _ in PLACEABLE_FIELDS])])
def test_record_headers_have_their_fields_in_order(vistrel, cls, names):
    assert [n for n in vars(getattr(vistrel.imaging, cls)) if not n.startswith("_") and n != "get_type"] == names


@pytest.mark.parametrize("cls, name, bits", FIELDS)
def test_a_field_keeps_its_signed_width(vistrel, logged, cls, name, bits):
    interop = {"MetaHeader": META_HEADER, "WmfPlaceableFileHeader": PLACEABLE}[cls]
    header = getattr(vistrel.imaging, cls)()
    low, high = -2 ** (bits - 1), 2 ** (bits - 1) - 1
    for value in (low, high, -1):
        setattr(header, name, value)
        assert getattr(header, name) == value
    assert [e for e in logged_calls(logged, interop) if e.startswith("set_")] == [
        "set_%s(%d)" % (managed_name(name), v) for v in (low, high, -1)]
    width = "INT%d" % bits
    for value in (high + 1, low - 1):
        with pytest.raises(OverflowError, match=r"^value '%d' is out of the %s range$" % (value, width)):
            setattr(header, name, value)
    for value in (True, 1440.0, "1", None):
        with pytest.raises(TypeError, match=r"^integer argument expected, got '%s'$" % type(value).__name__):
            setattr(header, name, value)
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.%s' object does not support deletion of "
                                             r"'%s' property$" % (cls, name)):
        delattr(header, name)
    assert getattr(header, name) == -1


@pytest.mark.parametrize("cls", ["MetaHeader", "WmfPlaceableFileHeader"])
@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"key": 1})])
def test_record_headers_take_no_argument(vistrel, logged, cls, args, kwargs):
    with pytest.raises(TypeError, match=r"takes at most 0 (keyword )?arguments \(1 given\)$"):
        getattr(vistrel.imaging, cls)(*args, **kwargs)
    assert [e for e in logged.log() if "MetaHead" in e or "WmfPlace" in e] == []


def test_the_header_of_a_windows_metafile_is_a_meta_header(vistrel, metafile, no_leaks):
    wmf = metafile.get_metafile_header().wmf_header
    assert type(wmf) is vistrel.imaging.MetaHeader
    wmf.size = 2**31 - 1
    assert wmf.size == 2**31 - 1
    assert vistrel.imaging.MetaHeader._is_assignable(wmf) is True
    assert vistrel.imaging.WmfPlaceableFileHeader._is_assignable(wmf) is False
    del wmf
