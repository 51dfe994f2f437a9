"""ImageFormat, FrameDimension and Encoder: made from a GUID, with their
predefined values as class attributes."""
import uuid

import pytest

from conftest import logged_calls, run_python
from vistrel.imaging.conftest import IMAGING

GUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
CLASSES = {"ImageFormat": IMAGING + "WrpCs_ImageFor_21748FE7", "FrameDimension": IMAGING + "WrpCs_FrameDim_5008185E",
           "Encoder": IMAGING + "WrpCs_Encoder_79D5F134"}
STATIC = {
    "ImageFormat": [("memory_bmp", "MemoryBmp"), ("bmp", "Bmp"), ("emf", "Emf"), ("wmf", "Wmf"), ("gif", "Gif"),
                    ("jpeg", "Jpeg"), ("png", "Png"), ("tiff", "Tiff"), ("exif", "Exif"), ("icon", "Icon")],
    "FrameDimension": [("time", "Time"), ("resolution", "Resolution"), ("page", "Page")],
    "Encoder": [("COMPRESSION", "Compression"), ("COLOR_DEPTH", "ColorDepth"), ("SCAN_METHOD", "ScanMethod"),
                ("VERSION", "Version"), ("RENDER_METHOD", "RenderMethod"), ("QUALITY", "Quality"),
                ("TRANSFORMATION", "Transformation"), ("LUMINANCE_TABLE", "LuminanceTable"),
                ("CHROMINANCE_TABLE", "ChrominanceTable"), ("SAVE_FLAG", "SaveFlag"), ("COLOR_SPACE", "ColorSpace"),
                ("IMAGE_ITEMS", "ImageItems"), ("SAVE_AS_CMYK", "SaveAsCmyk")],
}


@pytest.mark.parametrize("name", CLASSES)
def test_made_from_a_guid_positionally_or_by_keyword(vistrel, logged, no_leaks, name):
    cls = getattr(vistrel.imaging, name)
    made = [cls(GUID), cls(guid=GUID)]
    guids = [item.guid for item in made]
    assert guids == [GUID, GUID] and all(type(guid) is uuid.UUID for guid in guids)
    assert logged_calls(logged, CLASSES[name]) == ["ctor_000_%s('%s')" % (name, GUID)] * 2 + ["get_Guid"] * 2
    with pytest.raises(AttributeError, match="is not writable"):
        made[0].guid = GUID
    del made


@pytest.mark.parametrize("name", CLASSES)
@pytest.mark.parametrize("args, kwargs, message", [
    ((str(GUID),), {}, r"^can't build Guid from 'str'$"),
    ((None,), {}, r"^can't build Guid from 'NoneType'$"),
    ((GUID.bytes_le,), {}, r"^can't build Guid from 'bytes'$"),
    ((), {}, r"missing required argument 'guid'"),
    ((GUID, GUID), {}, r"takes at most 1 argument \(2 given\)$"),
    ((), {"guid": GUID, "uuid": GUID}, r"takes at most 1 keyword argument \(2 given\)$"),
])
def test_guid_refusals_are_single_messages(vistrel, logged, name, args, kwargs, message):
    with pytest.raises(TypeError, match=message) as caught:
        getattr(vistrel.imaging, name)(*args, **kwargs)
    assert isinstance(caught.value.args[0], str)
    assert [e for e in logged_calls(logged, CLASSES[name]) if e.startswith("ctor")] == []


@pytest.mark.parametrize("name, field, entry", [(n, f, e) for n, fields in STATIC.items() for f, e in fields])
def test_static_attributes_ask_the_managed_side_at_each_read(vistrel, logged, name, field, entry):
    cls = getattr(vistrel.imaging, name)
    first, second = getattr(cls, field), getattr(cls(GUID), field)
    assert type(first) is cls and type(second) is cls and first is not second
    assert [e for e in logged_calls(logged, CLASSES[name]) if e.startswith("getsa_")] == ["getsa_" + entry] * 2
    with pytest.raises(TypeError):
        setattr(cls, field, first)


def test_static_attributes_are_class_attributes_in_their_order(vistrel):
    from conftest import own_attributes

    for name, fields in STATIC.items():
        attributes = own_attributes(getattr(vistrel.imaging, name))
        assert [a for a in attributes if a in dict(fields)] == [f for f, _ in fields]
        assert not any(a.lower() in attributes for a in attributes if a != a.lower())


@pytest.mark.parametrize("name", CLASSES)
def test_converters_refuse_other_bound_objects(vistrel, name):
    from vistrel.capsules import TO_MANAGED, table

    import ctypes

    _, slots = table(vars(vistrel.imaging)["_C_APIT_System.Drawing.Imaging." + name])
    out = ctypes.c_void_p(0)
    assert TO_MANAGED(slots[0])(None, ctypes.addressof(out)) == 1 and not out.value
    with pytest.raises(TypeError, match=r"^can't build %s value from 'tazvel.vistrel.imaging.ColorMap'$" % name):
        TO_MANAGED(slots[0])(vistrel.imaging.ColorMap(), ctypes.addressof(out))


def test_a_missing_static_entry_shows_at_first_use():
    run_python("""
        import uuid
        import pytest
        import tazvel.vistrel as v
        for attempt in (lambda: v.imaging.ImageFormat.png, lambda: v.imaging.ImageFormat(uuid.uuid4())):
            with pytest.raises(TypeError, match="Method 'getsa_Png' not found"):
                attempt()
        assert v.imaging.FrameDimension.page is not None
    """, TZREF_HIDE=CLASSES["ImageFormat"] + ".getsa_Png").check()


CODEC = IMAGING + "WrpCs_ImageCod_3A0188B9"


@pytest.fixture
def codec(vistrel, tzref):
    """A codec description handed out by the managed side."""
    from vistrel.capsules import from_managed

    return from_managed(tzref, vistrel.imaging, "System.Drawing.Imaging.ImageCodecInfo")


@pytest.mark.parametrize("method, entry", [("get_image_decoders", "GetImageDecoders"),
                                           ("get_image_encoders", "GetImageEncoders")])
def test_codec_lists_are_typed_arrays(vistrel, logged, method, entry):
    codecs = getattr(vistrel.imaging.ImageCodecInfo, method)()
    assert type(codecs).__name__ == "_ArrayWrapper_A7DFF705"
    for args, kwargs in (((1,), {}), ((), {"x": 1})):
        with pytest.raises(TypeError, match=r"^ImageCodecInfo.%s\(\) takes no (keyword )?arguments" % method):
            getattr(vistrel.imaging.ImageCodecInfo, method)(*args, **kwargs)
    assert logged_calls(logged, CODEC) == ["call_000_%s()" % entry]


def test_codec_cannot_be_made(vistrel):
    for args in ((), (1,)):
        with pytest.raises(TypeError, match=r"^type has no available constructor$"):
            vistrel.imaging.ImageCodecInfo(*args)


def test_codec_properties_keep_their_values(vistrel, logged, codec):
    flags = vistrel.imaging.ImageCodecFlags
    codec.clsid, codec.format_id = GUID, uuid.UUID(int=1)
    codec.codec_name, codec.mime_type, codec.dll_name = "c", "image/x", None
    codec.flags = flags.ENCODER | flags.DECODER
    codec.version = -1
    codec.signature_patterns = [b"\x89P", b"GI"]
    codec.signature_masks = None
    assert (codec.clsid, codec.format_id, codec.codec_name, codec.mime_type) == (GUID, uuid.UUID(int=1), "c", "image/x")
    assert codec.flags == 3 and isinstance(codec.flags, flags) and codec.version == -1
    assert type(codec.signature_patterns).__name__ == "_ArrayWrapper_728689B6"
    sets = [e for e in logged_calls(logged, CODEC) if e.startswith("set_")]
    assert sets[5:] == ["set_Flags(3)", "set_Version(-1)", "set_SignaturePatterns([<bytes>, <bytes>])",
                        "set_SignatureMasks(null)"]


@pytest.mark.parametrize("name, value, error, message", [
    ("clsid", str(GUID), TypeError, r"^can't build Guid from 'str'$"),
    ("codec_name", b"c", TypeError, r"^can't build String from 'bytes'$"),
    ("flags", 2, TypeError, r"^can't build ImageCodecFlags value from 'int'$"),
    ("version", True, TypeError, r"^integer argument expected, got 'bool'$"),
    ("version", 2**31, OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    ("signature_masks", 5, TypeError, r"^can't build Array value from 'int'$"),
])
def test_codec_property_refusals(codec, name, value, error, message):
    with pytest.raises(error, match=message):
        setattr(codec, name, value)


@pytest.mark.parametrize("name", ["clsid", "format_id", "codec_name", "dll_name", "format_description",
                                  "filename_extension", "mime_type", "flags", "version", "signature_patterns",
                                  "signature_masks"])
def test_deleting_a_codec_property_names_it(codec, name):
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.ImageCodecInfo' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(codec, name)
