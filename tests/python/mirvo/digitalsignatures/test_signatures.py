"""Certificates, signing and signatures: the certificate holder's three
forms, the signing options and time-stamp settings, the static signing
utility's overloads over streams and file names, the signatures read back,
and passwords passed through for the one call and never kept."""
import datetime
import io
import pathlib
import sys
import uuid

import pytest

from conftest import assert_assignment_refused, assert_bounded_items, logged_calls as calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_DigitalSignatures."
HOLDER = NS + "WrpCs_Certific_A09B6149"
OPTIONS = NS + "WrpCs_SignOpti_365712C6"
STAMP = NS + "WrpCs_DigitalS_70D1AD5D"
UTIL = NS + "WrpCs_DigitalS_AFA1137A"
HELD = "Tazvel.Mirvo.DigitalSignatures.CertificateHolder"
SIGN_OPTIONS = "Tazvel.Mirvo.DigitalSignatures.SignOptions"


@pytest.fixture(scope="module")
def ds(mirvo):
    return mirvo.digitalsignatures


@pytest.fixture
def holder(ds):
    return ds.CertificateHolder.create(b"cert", "pw")


def test_the_enumerations(ds):
    assert ds.DigitalSignatureType(2) is ds.DigitalSignatureType.XML_DSIG and ds.XmlDsigLevel.X_AD_ES_T == 2
    assert [m.name for m in ds.XmlDsigLevel] == ["XML_D_SIG", "X_AD_ES_EPES", "X_AD_ES_T"]


@pytest.mark.parametrize("args, kwargs, entry", [
    ((b"cert", "pw"), {}, "call_000_Create(<bytes>, 'pw')"),
    ((bytearray(b"cert"), None), {}, "call_000_Create(<bytes>, null)"),
    ((None, "pw"), {}, "call_000_Create(null, 'pw')"),
    (("cert.pfx", "pw"), {}, "call_001_Create('cert.pfx', 'pw')"),
    ((), {"file_name": "cert.pfx", "password": "pw", "alias": "me"}, "call_002_Create('cert.pfx', 'pw', 'me')"),
])
def test_a_certificate_holder_takes_bytes_or_a_file(ds, tzref, args, kwargs, entry, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    made = ds.CertificateHolder.create(*args, **kwargs)
    assert type(made) is ds.CertificateHolder and calls(tzref, HOLDER) == [entry]
    del made


def test_no_certificate_form_fits_a_path(ds, tzref):
    with pytest.raises(TypeError) as error:
        ds.CertificateHolder.create(pathlib.Path("cert.pfx"), "pw")
    assert error.value.args[0] == ["can't build byte[] from 'PosixPath'", "can't build String from 'PosixPath'",
                                   "can't build String from 'PosixPath'"]
    for cls in ("CertificateHolder", "DigitalSignature", "DigitalSignatureUtil"):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            getattr(ds, cls)()


def test_passwords_pass_through_and_are_not_kept(ds, tzref, no_leaks):
    password = "".join(["p4", "ss"])  # a string of its own, counted alone
    before = sys.getrefcount(password)
    holder = ds.CertificateHolder.create(b"cert", password)
    options = ds.SignOptions()
    options.decryption_password = password
    stamp = ds.DigitalSignatureTimestampSettings("https://tsa", "me", password)
    stamp.password = password
    assert sys.getrefcount(password) == before
    for obj in (holder, options, stamp):
        assert password not in repr(obj) and password not in str(obj)
    del holder, options, stamp


def test_the_signing_options(ds, tzref, no_leaks):
    options = ds.SignOptions()
    with pytest.raises(TypeError):
        ds.SignOptions(None)
    tzref.log_enable(True)
    tzref.log_clear()
    options.xml_dsig_level = ds.XmlDsigLevel.X_AD_ES_T
    options.signature_line_id = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    options.signature_line_image = b"\x89PNG"
    options.sign_time = datetime.datetime(2024, 1, 2)
    options.timestamp_settings = None
    options.color_depth = 24
    assert calls(tzref, OPTIONS) == ["set_XmlDsigLevel(2)",
                                     "set_SignatureLineId('00112233-4455-6677-8899-aabbccddeeff')",
                                     "set_SignatureLineImage(<bytes>)", "set_SignTime(638397504000000000)",
                                     "set_TimestampSettings(null)", "set_ColorDepth(24)"]
    assert options.xml_dsig_level is ds.XmlDsigLevel.X_AD_ES_T and options.color_depth == 24
    del options


@pytest.mark.parametrize("prop, value, error, message", [
    ("xml_dsig_level", 2, TypeError, "^can't build XmlDsigLevel value from 'int'$"),
    ("signature_line_id", "00112233-4455-6677-8899-aabbccddeeff", TypeError, "^can't build Guid from 'str'$"),
    ("timestamp_settings", "OPTIONS", TypeError,
     "^can't build DigitalSignatureTimestampSettings value from 'tazvel.mirvo.digitalsignatures.SignOptions'$"),
    ("decryption_password", b"pw", TypeError, "^can't build String from 'bytes'$"),
    ("timestamp_settings", "DELETE", AttributeError,
     "^'tazvel.mirvo.digitalsignatures.SignOptions' object does not support deletion of 'timestamp_settings' "
     "property$"),
])
def test_wrong_option_values_are_refused(ds, tzref, prop, value, error, message):
    options = ds.SignOptions()
    value = ds.SignOptions() if value == "OPTIONS" else value
    assert_assignment_refused(tzref, options, prop, value, error, message)


def test_the_time_stamp_settings_have_three_forms(ds, tzref, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    made = [ds.DigitalSignatureTimestampSettings(), ds.DigitalSignatureTimestampSettings("u", "n", None),
            ds.DigitalSignatureTimestampSettings(server_url="u", user_name="n", password="p",
                                                 timeout=datetime.timedelta(seconds=5))]
    assert [e.split("(")[0] for e in calls(tzref, STAMP)] == [
        "ctor_000_DigitalSignatureTimestampSettings", "ctor_001_DigitalSignatureTimestampSettings",
        "ctor_002_DigitalSignatureTimestampSettings"]
    assert calls(tzref, STAMP)[2].endswith("'u', 'n', 'p', 50000000)")
    with pytest.raises(TypeError) as error:
        ds.DigitalSignatureTimestampSettings("u", "n", "p", 5)
    assert len(error.value.args[0]) == 3 and error.value.args[0][2] == "can't build TimeSpan from 'int'"
    del made


@pytest.mark.parametrize("args, kwargs, entry", [
    (("SRC", "DST", "HOLDER", "OPTIONS"), {}, "call_000_Sign(<python>, <python>, %s, %s)" % (HELD, SIGN_OPTIONS)),
    (("in.docx", "out.docx", "HOLDER", None), {}, "call_001_Sign('in.docx', 'out.docx', %s, null)" % HELD),
    (("SRC", "DST", "HOLDER"), {}, "call_002_Sign(<python>, <python>, %s)" % HELD),
    (("in.docx", "out.docx", "HOLDER"), {}, "call_003_Sign('in.docx', 'out.docx', %s)" % HELD),
    ((), {"src_stream": "SRC", "dst_stream": "DST", "cert_holder": None}, "call_002_Sign(<python>, <python>, null)"),
])
def test_sign_picks_its_form(ds, tzref, holder, args, kwargs, entry, no_leaks):
    values = {"SRC": io.BytesIO(b"doc"), "DST": io.BytesIO(), "HOLDER": holder, "OPTIONS": ds.SignOptions()}
    def value(v):
        return values[v] if isinstance(v, str) and v in values else v
    tzref.log_enable(True)
    tzref.log_clear()
    assert ds.DigitalSignatureUtil.sign(*map(value, args), **{k: value(v) for k, v in kwargs.items()}) is None
    assert calls(tzref, UTIL) == [entry]
    del values


@pytest.mark.parametrize("call, args, messages", [
    ("sign", ("PATH", "out.docx", "HOLDER"), ["can't build Stream from 'PosixPath'",
                                             "can't build String from 'PosixPath'",
                                             "can't build Stream from 'PosixPath'",
                                             "can't build String from 'PosixPath'"]),
    ("sign", ("TEXT", "TEXT", "HOLDER"), ["can't build Stream from '_io.StringIO'",
                                         "can't build String from '_io.StringIO'",
                                         "can't build Stream from '_io.StringIO'",
                                         "can't build String from '_io.StringIO'"]),
    ("load_signatures", (5,), ["can't build String from 'int'", "can't build Stream from 'int'"]),
    ("remove_all_signatures", ("a",), None),
])
def test_no_form_fits(ds, holder, call, args, messages):
    values = {"PATH": pathlib.Path("in.docx"), "TEXT": io.StringIO(), "HOLDER": holder}
    with pytest.raises(TypeError) as error:
        getattr(ds.DigitalSignatureUtil, call)(*(values.get(a, a) if isinstance(a, str) else a for a in args))
    if messages is None:
        assert len(error.value.args[0]) == 2
    else:
        assert error.value.args[0] == messages


def test_signatures_are_removed_and_loaded(ds, tzref, no_leaks):
    util = ds.DigitalSignatureUtil
    tzref.log_enable(True)
    tzref.log_clear()
    util.remove_all_signatures("in.docx", "out.docx")
    util.remove_all_signatures(src_stream=io.BytesIO(b"doc"), dst_stream=io.BytesIO())
    loaded = [util.load_signatures("in.docx"), util.load_signatures(io.BytesIO(b"doc"))]
    assert [e.split("(")[0] for e in calls(tzref, UTIL)] == [
        "call_000_RemoveAllSignatures", "call_001_RemoveAllSignatures", "call_000_LoadSignatures",
        "call_001_LoadSignatures"]
    assert [type(c) for c in loaded] == [ds.DigitalSignatureCollection] * 2
    del loaded


def test_a_signature_made_with_options_and_read_back(ds, tzref, holder, no_leaks):
    options = ds.SignOptions()
    options.comments = "approved"
    signed = io.BytesIO()
    ds.DigitalSignatureUtil.sign(io.BytesIO(b"doc"), signed, holder, options)
    signatures = ds.DigitalSignatureUtil.load_signatures(signed)
    # the stand-in signs nothing: the signature the file carries is given here
    push_objects(tzref, signatures, "Tazvel.Mirvo.DigitalSignatures.DigitalSignature", ["approved"])
    assert signatures.count == 1 and [type(s) for s in signatures] == [ds.DigitalSignature]
    signature = signatures[0]
    assert signature is not signatures[0] and signature.certificate_holder is not signature.certificate_holder
    assert type(signature.certificate_holder) is ds.CertificateHolder
    assert isinstance(signature.signature_type, ds.DigitalSignatureType)
    assert isinstance(signature.sign_time, datetime.datetime) and signature.is_valid in (True, False)
    assert_bounded_items(signatures, 1)
    with pytest.raises(TypeError):
        signatures[0] = signature
    with pytest.raises(AttributeError):
        signature.comments = "changed"
    del options, signatures, signature


def test_the_static_utility_s_helpers(ds, holder):
    util = ds.DigitalSignatureUtil
    assert util._is_assignable(holder) is False and util._cast_to(holder).status == 0
    assert util._cast_as(1).value is None and util._velqoru_asserttp() is True
    with pytest.raises(TypeError, match="^cannot convert from  'int' to "
                                        "'tazvel.mirvo.digitalsignatures.DigitalSignatureUtil'$"):
        util._reinterpret_obj(1)
    assert type(util._type_of()).__name__ == "Type"


def test_a_document_s_signatures(mirvo, ds, no_leaks):
    first, second = mirvo.Document().digital_signatures, mirvo.Document().digital_signatures
    assert type(first) is ds.DigitalSignatureCollection and first is not second
    made = ds.DigitalSignatureCollection()
    with pytest.raises(TypeError):
        ds.DigitalSignatureCollection(first)
    del first, second, made
