"""The root enumerations: members, aliases, kinds, the nine helper methods,
their host's validity, and the converters on bound members."""
import enum

import pytest

from conftest import run_python

HELPERS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
           "_is_assignable", "get_type", "_velqoru_asserttp"]


@pytest.mark.parametrize("name, size, first, last", [
    ("ContentDisposition", 2, ("ATTACHMENT", 0), ("INLINE", 1)),
    ("NodeType", 39, ("ANY", 0), ("NULL", 38)),
    ("PageVerticalAlignment", 4, ("BOTTOM", 3), ("TOP", 0)),
    ("ProtectionType", 5, ("ALLOW_ONLY_COMMENTS", 1), ("NO_PROTECTION", -1)),
    ("BorderType", 9, ("NONE", -1), ("DIAGONAL_UP", 7)),
    ("TextureIndex", 54, ("TEXTURE_10_PERCENT", 3), ("TEXTURE_NIL", 65535)),
    ("StyleIdentifier", 378, ("BOOK_TITLE", 264), ("NIL", 12287)),
    ("NumberStyle", 62, ("ARABIC", 0), ("CUSTOM", 65280)),
    ("WarningType", 11, ("DATA_LOSS_CATEGORY", 255), ("HINT", 268435456)),
])
def test_members_in_definition_order(mirvo, name, size, first, last):
    e = getattr(mirvo, name)
    members = list(e.__members__.items())
    assert len(members) == size
    assert (members[0][0], members[0][1].value) == first
    assert (members[-1][0], members[-1][1].value) == last


def test_kinds_and_aliases(mirvo):
    flags = {"HtmlInsertOptions", "WarningType"}
    enums = [v for v in vars(mirvo).values() if isinstance(v, type) and issubclass(v, enum.Enum)]
    assert len(enums) == 53
    for e in enums:
        assert issubclass(e, enum.IntFlag if e.__name__ in flags else enum.IntEnum), e
        assert all(h in vars(e) for h in HELPERS) and not any(h in e.__members__ for h in HELPERS)
    E = mirvo.EditorType
    assert E.DEFAULT is E.UNSPECIFIED and E(0) is E.UNSPECIFIED
    assert len(list(E)) == 8 and len(E.__members__) == 9
    combined = mirvo.HtmlInsertOptions.USE_BUILDER_FORMATTING | mirvo.HtmlInsertOptions.PRESERVE_BLOCKS
    assert type(combined) is mirvo.HtmlInsertOptions and combined == 5
    assert mirvo.StyleIdentifier.__members__["NORMAL"] == 0
    assert list(mirvo.StyleIdentifier).index(mirvo.StyleIdentifier.NORMAL) == 104
    with pytest.raises(ValueError):
        mirvo.NodeType(39)


def test_helpers_that_need_no_managed_call(mirvo, tzref):
    C = mirvo.ContentDisposition
    assert C._velqoru_asserttp() is Ellipsis and C.INLINE._velqoru_asserttp() is Ellipsis
    empty = C.INLINE._cast_from(object())
    assert (empty.status, empty.value) == (0, None)
    tzref.log_enable(True)
    assert C._cast_as(None).status == 0 and C._is_assignable(None) is False
    assert C._cast_to(5).status == 0 and C._is_assignable(C.INLINE) is False
    assert tzref.log() == []
    with pytest.raises(TypeError, match="_reinterpret_obj\\(\\) expects a .Net Object argument, got a int object"):
        C._reinterpret_obj(5)
    with pytest.raises(TypeError):
        C.get_type()  # a method descriptor needs its member
    with pytest.raises(TypeError):
        C.get_type(5)


def test_helpers_that_call_the_managed_side(mirvo, tzref, no_leaks):
    C = mirvo.ContentDisposition
    tzref.log_enable(True)
    t = C._type_of()
    boxed = C.INLINE._as_uni_enum()
    assert type(boxed).__name__ == "Enum" and type(C.INLINE.get_type()).__name__ == "Type"
    assert type(t).__name__ == "Type"
    # a cast through the managed boxed value gives the member back
    cast = C._cast_to(boxed)
    assert cast.status == 1 and cast.value is C.INLINE
    assert C._cast_as(boxed).value is C.INLINE
    assert C._reinterpret_obj(None) is C.ATTACHMENT  # no value written: 0
    assert C._cast_to(None).status == 0
    called = [e.split(".")[-1].split("(")[0] for e in tzref.log()]
    assert called[:4] == ["btp_TypeOf", "btp_AsUniEnum", "btp_GetType", "btp_CastTo"]
    del t, boxed, cast


def test_unbindable_host_refuses_the_seven_helpers():
    run_python("""
        import tazvel.mirvo as m
        C = m.ContentDisposition
        assert C._velqoru_asserttp() is Ellipsis and C.INLINE._cast_from(1).status == 0
        for call in (C._type_of, lambda: C._cast_to(None), lambda: C._reinterpret_obj(None),
                     C.INLINE._as_uni_enum, lambda: C._cast_as(None), lambda: C._is_assignable(None),
                     C.INLINE.get_type):
            try:
                call()
            except TypeError as e:
                assert "Method 'btp_AsUniEnum' not found" in str(e), e
                assert e.__cause__ is None
            else:
                raise AssertionError("no error")
        # the converters keep working: members still cross bound members
        assert m.NodeType.SECTION == 2
    """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_ContentD_837FA4DE.btp_AsUniEnum").check()


def test_classes_name_their_module_and_members_pickle(mirvo):
    import pickle
    for cls in (mirvo.NodeType, mirvo.HtmlInsertOptions):
        assert (cls.__module__, cls.__qualname__) == ("tazvel.mirvo", cls.__name__)
        kind = "flag" if issubclass(cls, enum.IntFlag) else "enum"
        assert repr(cls) == "<%s '%s'>" % (kind, cls.__name__)
    assert mirvo.drawing.ImageType.__module__ == "tazvel.mirvo.drawing"
    combined = mirvo.HtmlInsertOptions.USE_BUILDER_FORMATTING | mirvo.HtmlInsertOptions.PRESERVE_BLOCKS
    for member in (mirvo.NodeType.PARAGRAPH, mirvo.EditorType.DEFAULT, combined):
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            assert pickle.loads(pickle.dumps(member, protocol)) is type(member)(member.value)
