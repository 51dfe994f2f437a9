"""A document's write protection, view, hyphenation and compatibility
options: handed out anew on every read, the password passed through and
never kept, the view kinds taking only their own members, and each
compatibility switch reaching its own managed member."""
import sys

import pytest

from conftest import assert_assignment_refused, logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Settings."
PROTECTION = NS + "WrpCs_WritePro_4B80E971"
VIEW = NS + "WrpCs_ViewOpti_C00135CB"
COMPAT = NS + "WrpCs_Compatib_3B75D0E0"



@pytest.mark.parametrize("prop, cls", [("write_protection", "WriteProtection"), ("view_options", "ViewOptions"),
                                       ("hyphenation_options", "HyphenationOptions"),
                                       ("compatibility_options", "CompatibilityOptions"),
                                       ("mail_merge_settings", "MailMergeSettings")])
def test_every_read_is_a_new_object(settings, doc, prop, cls, no_leaks):
    first, second = getattr(doc, prop), getattr(doc, prop)
    assert type(first) is getattr(settings, cls) and first is not second
    del first, second


@pytest.mark.parametrize("cls", ["WriteProtection", "ViewOptions", "CompatibilityOptions"])
def test_the_document_s_own_options_are_not_made_from_python(settings, cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(settings, cls)()


def test_hyphenation_options_are_made_without_arguments(settings, tzref, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    options = settings.HyphenationOptions()
    for args, kwargs in (((1,), {}), ((), {"auto_hyphenation": True})):
        with pytest.raises(TypeError):
            settings.HyphenationOptions(*args, **kwargs)
    assert [e for e in tzref.log() if "ctor_" in e] == [NS + "WrpCs_Hyphenat_1270F9D3.ctor_000_HyphenationOptions()"]
    options.consecutive_hyphen_limit = 2
    options.hyphenate_caps = True
    assert options.consecutive_hyphen_limit == 2 and options.hyphenate_caps is True
    del options


def test_the_password_passes_through_and_is_not_kept(doc, tzref, no_leaks):
    protection = doc.write_protection
    password = "".join(["s3", "cret"])  # a string of its own, counted alone
    before = sys.getrefcount(password)
    tzref.log_enable(True)
    tzref.log_clear()
    protection.set_password(password)
    protection.set_password(password=None)
    assert protection.validate_password(password) in (True, False)
    assert sys.getrefcount(password) == before
    assert password not in repr(protection) and password not in str(protection)
    assert calls(tzref, PROTECTION) == ["call_000_SetPassword('s3cret')", "call_000_SetPassword(null)",
                                        "call_000_ValidatePassword('s3cret')"]
    for call in (protection.set_password, protection.validate_password):
        with pytest.raises(TypeError):
            call()
        with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
            call(b"secret")
    del protection


@pytest.mark.parametrize("target, prop, value, error, message", [
    ("write_protection", "read_only_recommended", 1, TypeError, "^can't build bool from 'int'$"),
    ("write_protection", "is_write_protected", True, AttributeError, None),
    ("write_protection", "read_only_recommended", "DELETE", AttributeError,
     "^'tazvel.mirvo.settings.WriteProtection' object does not support deletion of 'read_only_recommended' "
     "property$"),
    ("view_options", "view_type", 1, TypeError, "^can't build ViewType value from 'int'$"),
    ("view_options", "zoom_type", "ViewType.PAGE_LAYOUT", TypeError, "^can't build ZoomType value from 'ViewType'$"),
    ("view_options", "zoom_percent", 2**31, OverflowError, None),
    ("view_options", "zoom_percent", 1.0, TypeError, None),
    ("compatibility_options", "no_leading", 1, TypeError, "^can't build bool from 'int'$"),
    ("compatibility_options", "grow_autofit", "DELETE", AttributeError,
     "^'tazvel.mirvo.settings.CompatibilityOptions' object does not support deletion of 'grow_autofit' property$"),
])
def test_wrong_option_values_are_refused(settings, doc, tzref, target, prop, value, error, message):
    if isinstance(value, str) and value.startswith("ViewType"):
        value = eval(value, vars(settings))
    obj = getattr(doc, target)
    assert_assignment_refused(tzref, obj, prop, value, error, message)


def test_the_view_kinds(settings, doc, tzref, no_leaks):
    view = doc.view_options
    tzref.log_enable(True)
    tzref.log_clear()
    view.view_type = settings.ViewType.READING
    view.zoom_type = settings.ZoomType.FULL_PAGE
    view.zoom_percent = -2**31
    assert view.view_type is settings.ViewType.NONE and view.zoom_type is settings.ZoomType.FULL_PAGE
    assert calls(tzref, VIEW)[:3] == ["set_ViewType(0)", "set_ZoomType(1)", "set_ZoomPercent(-2147483648)"]
    del view


@pytest.mark.parametrize("prop, entry", [
    ("use_single_borderfor_contiguous_cells", "UseSingleBorderforContiguousCells"),
    ("ui_compat_97_to_2003", "UICompat97To2003"), ("space_for_ul", "SpaceForUL"),
    ("do_not_use_html_paragraph_auto_spacing", "DoNotUseHTMLParagraphAutoSpacing"), ("use_fe_layout", "UseFELayout"),
    ("line_wrap_like_word6", "LineWrapLikeWord6"), ("shape_layout_like_ww8", "ShapeLayoutLikeWW8"),
])
def test_a_switch_reaches_its_own_member(doc, tzref, prop, entry, no_leaks):
    compat = doc.compatibility_options
    tzref.log_enable(True)
    tzref.log_clear()
    setattr(compat, prop, True)
    assert getattr(compat, prop) is True
    assert calls(tzref, COMPAT) == ["set_%s(true)" % entry, "get_%s" % entry]
    del compat


def test_the_switches_and_the_optimisation(settings, doc, tzref, no_leaks):
    cls = settings.CompatibilityOptions
    switches = [n for n, v in vars(cls).items() if type(v).__name__ == "getset_descriptor"]
    assert len(switches) == 71 and (switches[0], switches[-1]) == ("no_tab_hang_ind", "ui_compat_97_to_2003")
    compat = doc.compatibility_options
    tzref.log_enable(True)
    tzref.log_clear()
    assert compat.optimize_for(settings.MsWordVersion.WORD2019) is None
    assert compat.optimize_for(version=settings.MsWordVersion.WORD2000) is None
    assert calls(tzref, COMPAT) == ["call_000_OptimizeFor(7)", "call_000_OptimizeFor(0)"]
    with pytest.raises(TypeError, match="^can't build MsWordVersion value from 'int'$"):
        compat.optimize_for(7)
    with pytest.raises(TypeError):
        compat.optimize_for()
    del compat
