"""The attribute namespace: the short managed names as Python names, the
constructor overloads, results that are the managed side's own objects, and
the enumeration without members."""
import pytest

from conftest import logged_calls

XATTR = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_XAttr.WrpCs_"
IDS = {"BJ": "9D4C27E4", "oCl": "95EFB625", "KCl": "D1629DDB", "WCl": "6D1BFF87", "bJ": "BD2EAFE9", "dJ": "7BD2ECA1",
       "jCl": "88EDD82C", "nJ": "1106C58B", "ICl": "A3E6820D", "qi": "85C56C8E", "J5": "E29C0C44"}


@pytest.fixture
def xattr(mirvo):
    return mirvo.xattr


def interop(name):
    return XATTR + name + "_" + IDS[name]


def test_names_are_the_managed_identifiers(xattr):
    names = ["BJ", "Di", "G5", "ICl", "J5", "JCp", "KCl", "WCl", "XCl", "bCv", "bJ", "cCl", "cJ", "dJ", "eCl", "gCl",
             "jCl", "nJ", "oCl", "qi", "tCl", "tJ", "vCl", "vJ", "uCv"]
    assert all(getattr(xattr, n).__name__ == n for n in names)
    assert xattr.BJ.__module__ == "tazvel.mirvo.xattr" and xattr.uCv.__module__ == "tazvel.mirvo.xattr"
    assert [m for m in dir(xattr.BJ) if not m.startswith("_")] == ["c", "get_type", "v"]
    assert [m for m in dir(xattr.nJ) if not m.startswith("_")] == ["D", "V", "get_type"]


@pytest.mark.parametrize("name, args, kwargs, entry", [
    ("BJ", (), {}, "ctor_000_BJ()"),
    ("BJ", (None,), {}, "ctor_001_BJ(null)"),
    ("BJ", (), {"d": ""}, "ctor_001_BJ('')"),
    ("oCl", (), {}, "ctor_000_oCl()"),
    ("KCl", ("k",), {}, "ctor_000_KCl('k')"),
    ("WCl", (False,), {}, "ctor_000_WCl(false)"),
    ("bJ", (), {"d": None}, "ctor_001_bJ(null)"),
    ("dJ", ("a",), {}, "ctor_000_dJ('a')"),
    ("dJ", ("a", "b"), {}, "ctor_001_dJ('a', 'b')"),
    ("dJ", (), {"c": "c", "v": "b", "d": "a"}, "ctor_002_dJ('a', 'b', 'c')"),
    ("nJ", (True,), {}, "ctor_000_nJ(true)"),
    ("nJ", ("s",), {}, "ctor_001_nJ('s')"),
    ("nJ", (None,), {}, "ctor_001_nJ(null)"),
    ("ICl", ("s", True, False), {}, "ctor_000_ICl('s', true, false)"),
    ("jCl", (), {}, "ctor_000_jCl()"),
    ("qi", (None,), {}, "ctor_000_qi(null)"),
    ("J5", (), {}, "ctor_000_J5()"),
])
def test_constructor_overloads(xattr, logged, name, args, kwargs, entry, no_leaks):
    made = getattr(xattr, name)(*args, **kwargs)
    assert type(made) is getattr(xattr, name)
    assert logged_calls(logged, interop(name)) == [entry]
    del made


@pytest.mark.parametrize("name, args, kwargs, messages", [
    ("BJ", (3,), {}, ["function takes at most 0 arguments (1 given)", "can't build String from 'int'"]),
    ("BJ", (), {"e": "x"}, 2),
    ("KCl", (), {}, "function missing required argument 'd' (pos 1)"),
    ("WCl", (1,), {}, "can't build bool from 'int'"),
    ("bJ", (3,), {}, 2),
    ("dJ", (), {}, 3),
    ("dJ", (), {"v": "x"}, 3),
    ("nJ", (1,), {}, ["can't build bool from 'int'", "can't build String from 'int'"]),
    ("jCl", (1,), {}, ["function takes at most 0 arguments (1 given)", "can't build uCv value from 'int'",
                       "can't build uCv value from 'int'"]),
    ("ICl", ("s", 1, 0), {}, "can't build bool from 'int'"),
    ("qi", (3,), {}, "can't build Type value from 'int'"),
    ("J5", ("x",), {}, None),
    ("J5", (), {"d": "x"}, None),
])
def test_constructors_refuse(xattr, logged, name, args, kwargs, messages):
    with pytest.raises(TypeError) as caught:
        getattr(xattr, name)(*args, **kwargs)
    got = caught.value.args[0]
    if isinstance(messages, int):
        assert isinstance(got, list) and len(got) == messages
    elif messages is not None:
        assert got == messages
    assert logged_calls(logged, interop(name)) == []


def test_members(xattr, logged, no_leaks):
    bj, wcl, ncl, dj, icl = xattr.BJ(), xattr.WCl(True), xattr.nJ(True), xattr.dJ("a"), xattr.ICl(None, True, True)
    logged.log_clear()
    assert bj.c() is None and bj.v(None) is None
    assert wcl.c() is False
    assert ncl.D is False and ncl.V is None
    array = dj.v()
    assert type(array).__name__ == "_ArrayWrapper_B3A70401"
    for value in (["x"], ("y",), "ab", None, array):
        dj.c(value)
    assert icl.t() is None
    assert logged_calls(logged, interop("BJ")) == ["call_000_c()", "call_000_v(null)"]
    assert logged_calls(logged, interop("nJ")) == ["get_d", "get_v"]
    assert logged_calls(logged, interop("dJ")) == ["call_000_v()", "call_000_c(['x'])", "call_000_c(['y'])",
                                                   "call_000_c(['a', 'b'])", "call_000_c(null)", "call_000_c([])"]
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        dj.c(3)
    for call in (lambda: bj.c(1), lambda: dj.v(1), lambda: icl.t(1), lambda: bj.v()):
        with pytest.raises(TypeError):
            call()
    for name in ("D", "V"):
        with pytest.raises(AttributeError):
            setattr(ncl, name, 1)
        with pytest.raises(AttributeError):
            delattr(ncl, name)
    del bj, wcl, ncl, dj, icl, array


def test_type_arguments(xattr, logged, no_leaks):
    made = xattr.qi(xattr.J5)
    xattr.qi(xattr.uCv)
    made.v(None)
    assert type(made.c()).__name__ == "Type"
    assert logged_calls(logged, interop("qi")) == ["ctor_000_qi(System.Type)", "ctor_000_qi(System.Type)",
                                                   "call_000_v(null)", "call_000_c()"]
    assert logged_calls(logged, interop("J5")) == ["btp_TypeOf"]
    del made


def test_the_enumeration_without_members(xattr, logged, no_leaks):
    empty = xattr.uCv
    assert len(empty) == 0 and list(empty) == [] and empty._velqoru_asserttp() is Ellipsis
    with pytest.raises(ValueError):
        empty(0)
    given = empty("Given", [("ONE", 1)])
    assert given._velqoru_asserttp() is False
    with pytest.raises(NotImplementedError, match="^get_type method should be implemented in subclasses$"):
        given.ONE.get_type()
    made = xattr.jCl(given.ONE, "a", None)
    xattr.jCl(d=given.ONE)
    assert logged_calls(logged, interop("jCl")) == ["ctor_002_jCl(1, 'a', null)", "ctor_001_jCl(1)"]
    with pytest.raises(ValueError, match="^0 is not a valid uCv$"):
        made.n()
    with pytest.raises(TypeError):
        made.n(1)
    assert empty._cast_to(3).status == 0
    del made, given
