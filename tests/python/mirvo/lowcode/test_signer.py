"""The signer context: a context with a certificate and signing settings."""
import pytest

from .onecall import LOWCODE, assert_setter_refuses, lowcode  # noqa: F401

CONTEXT = LOWCODE + "WrpCs_SignerCo_EE4FF0E0"
SIGNING = "Tazvel.Mirvo.DigitalSignatures."


def test_construction(lowcode, tzref):
    tzref.log_enable(True)
    context = lowcode.SignerContext()
    assert type(context) is lowcode.SignerContext and isinstance(context, lowcode.ProcessorContext)
    with pytest.raises(TypeError) as caught:
        lowcode.SignerContext(None)
    assert not isinstance(caught.value.args[0], list)
    assert [c for c in tzref.log() if c.startswith(CONTEXT)] == [CONTEXT + ".ctor_000_SignerContext()"]


def test_properties(mirvo, lowcode, managed, tzref, no_leaks):
    signing = mirvo.digitalsignatures
    context = lowcode.SignerContext()
    holder = managed(signing.CertificateHolder, SIGNING + "CertificateHolder")
    tzref.log_enable(True)
    context.certificate_holder = None
    context.certificate_holder = holder
    context.sign_options = managed(signing.SignOptions, SIGNING + "SignOptions")
    first, second = context.certificate_holder, context.certificate_holder
    assert type(first) is signing.CertificateHolder and first is not second and first == second
    assert type(context.sign_options) is signing.SignOptions
    assert [c[len(CONTEXT) + 1:] for c in tzref.log() if c.startswith(CONTEXT)][:3] == [
        "set_CertificateHolder(null)", f"set_CertificateHolder({SIGNING}CertificateHolder)",
        f"set_SignOptions({SIGNING}SignOptions)"]
    # the inherited settings
    context.font_settings = None
    assert type(context.layout_options) is mirvo.layout.LayoutOptions
    del first, second, holder, context


@pytest.mark.parametrize("name, value, text", [
    ("certificate_holder", "cert.pfx", "can't build CertificateHolder value from 'str'"),
    ("sign_options", "HOLDER", "can't build SignOptions value from 'tazvel.mirvo.digitalsignatures.CertificateHolder'"),
])
def test_refusals(mirvo, lowcode, managed, tzref, name, value, text):
    if value == "HOLDER":
        value = managed(mirvo.digitalsignatures.CertificateHolder, SIGNING + "CertificateHolder")
    assert_setter_refuses(tzref, CONTEXT, lowcode.SignerContext(), name, value, TypeError, text)


@pytest.mark.parametrize("name", ["certificate_holder", "sign_options"])
def test_deletion(lowcode, name):
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.SignerContext' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(lowcode.SignerContext(), name)
