"""The geometric value types: construction by overload trial, text, value
equality and hashing, in-place changes, EMPTY, mixed methods and helpers."""
import pytest

from conftest import run_python

INT32 = "value '%d' is out of the INT32 range"


@pytest.mark.parametrize("name, args, kwargs, text", [
    ("Point", (), {}, "{X=0,Y=0}"),
    ("Point", (5,), {}, "{X=5,Y=0}"),
    ("Point", (0x20003,), {}, "{X=3,Y=2}"),
    ("Point", (1, 2), {}, "{X=1,Y=2}"),
    ("Point", (), {"x": 1, "y": -2}, "{X=1,Y=-2}"),
    ("Point", ("Size(2, 5)",), {}, "{X=2,Y=5}"),
    ("Size", ("Point(2, 5)",), {}, "{Width=2, Height=5}"),
    ("Size", (3, 4), {}, "{Width=3, Height=4}"),
    ("Size", (), {}, "{Width=0, Height=0}"),
    ("PointF", (1, 2), {}, "{X=1, Y=2}"),
    ("PointF", (0.1, 2.5), {}, "{X=0.1, Y=2.5}"),
    ("SizeF", ("SizeF(1.5, 2.5)",), {}, "{Width=1.5, Height=2.5}"),
    ("SizeF", ("PointF(1.5, 2.5)",), {}, "{Width=1.5, Height=2.5}"),
    ("SizeF", (1.5, 2), {}, "{Width=1.5, Height=2}"),
    ("Rectangle", (1, 2, 3, 4), {}, "{X=1,Y=2,Width=3,Height=4}"),
    ("Rectangle", (), {"x": 1, "y": 2, "width": 3, "height": 4}, "{X=1,Y=2,Width=3,Height=4}"),
    ("Rectangle", ("Point(1, 2)", "Size(3, 4)"), {}, "{X=1,Y=2,Width=3,Height=4}"),
    ("Rectangle", (), {}, "{X=0,Y=0,Width=0,Height=0}"),
    ("RectangleF", (1.5, 2, 3, 4), {}, "{X=1.5,Y=2,Width=3,Height=4}"),
    ("RectangleF", ("PointF(1, 2)", "SizeF(3, 4)"), {}, "{X=1,Y=2,Width=3,Height=4}"),
    ("CharacterRange", (1, 2), {}, "{First=1, Length=2}"),
    ("CharacterRange", (), {"first": 3, "length": 4}, "{First=3, Length=4}"),
])
def test_constructors(vistrel, no_leaks, name, args, kwargs, text):
    args = [eval(a, vars(vistrel)) if isinstance(a, str) else a for a in args]
    value = getattr(vistrel, name)(*args, **kwargs)
    assert repr(value) == str(value) == text


@pytest.mark.parametrize("name, args, kwargs, count, first", [
    ("Point", (), {"x": 1}, 4, "function missing required argument 'y' (pos 2)"),
    ("Point", (2 ** 31, 0), {}, 4, INT32 % 2 ** 31),
    ("Point", (1.5, 2), {}, 4, "integer argument expected, got 'float'"),
    ("Point", (True, 2), {}, 4, "integer argument expected, got 'bool'"),
    ("Size", (2,), {}, 3, "can't build Point value from 'int'"),
    ("PointF", (True, 2), {}, 2, "numeric argument expected, got 'bool'"),
    ("SizeF", (1.5,), {}, 4, "can't build SizeF value from 'float'"),
    ("Rectangle", (1, 2), {}, 3, None),
    ("CharacterRange", (1,), {}, 2, None),
    ("Color", (1, 2), {}, 3, None),
])
def test_no_matching_constructor_lists_every_overloads_message(vistrel, name, args, kwargs, count, first):
    with pytest.raises(TypeError) as raised:
        getattr(vistrel, name)(*args, **kwargs)
    messages = raised.value.args[0]
    assert type(messages) is list and len(messages) == count and all(type(m) is str for m in messages)
    if first is not None:
        assert messages[0] == first


@pytest.mark.parametrize("name", ["Point", "Size", "PointF", "SizeF", "Rectangle", "RectangleF", "CharacterRange",
                                  "Color"])
def test_value_types_are_sealed_and_have_no_instance_dict(vistrel, name):
    cls = getattr(vistrel, name)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    with pytest.raises(AttributeError):
        cls().anything = 1


def test_in_place_changes_keep_the_object_and_change_the_hash(vistrel, no_leaks):
    p = vistrel.Point(1, 2)
    before = hash(p)
    p.offset(3, 4)
    assert (p.x, p.y) == (4, 6) and hash(p) != before and hash(p) == hash(vistrel.Point(4, 6))
    p.offset(vistrel.Point(1, 1))
    p.x = -7
    assert p == vistrel.Point(-7, 7)
    with pytest.raises(TypeError) as raised:
        p.offset(1)
    assert len(raised.value.args[0]) == 2


def test_equality_and_ordering(vistrel, tzref):
    p = vistrel.Point(1, 2)
    assert p == vistrel.Point(1, 2) and p != vistrel.Point(2, 1) and p != vistrel.Size(1, 2)
    assert (p == None) is False and (p == 3) is False  # noqa: E711
    with pytest.raises(TypeError):
        p < vistrel.Point(3, 4)
    assert p.equals(vistrel.Point(1, 2)) is True
    with pytest.raises(TypeError, match=r"^can't build Point value from 'int'$"):
        p.equals(3)


@pytest.mark.parametrize("name, zero", [("Point", "{X=0,Y=0}"), ("Size", "{Width=0, Height=0}"),
                                        ("PointF", "{X=0, Y=0}"), ("SizeF", "{Width=0, Height=0}"),
                                        ("Rectangle", "{X=0,Y=0,Width=0,Height=0}"),
                                        ("RectangleF", "{X=0,Y=0,Width=0,Height=0}"), ("Color", "Color [Empty]")])
def test_empty_is_a_new_object_at_every_read(vistrel, name, zero):
    cls = getattr(vistrel, name)
    assert cls.EMPTY is not cls.EMPTY and cls.EMPTY == cls.EMPTY == cls.empty() == cls().EMPTY
    assert str(cls.EMPTY) == zero and cls.EMPTY.is_empty
    with pytest.raises(AttributeError):
        cls().EMPTY = cls()
    if name != "Color":
        e = cls.EMPTY
        setattr(e, "width" if "Size" in name else "x", 5)
        assert cls.EMPTY.is_empty  # changing a read value leaves the static value as it was


def test_character_range_has_no_static_members(vistrel):
    for name in ("EMPTY", "empty", "equals"):
        assert not hasattr(vistrel.CharacterRange, name)
    r = vistrel.CharacterRange(1, 2)
    r.length = 9
    assert r.length == 9
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'float'$"):
        r.length = 1.5
    with pytest.raises(AttributeError, match=r"does not support deletion of 'first' property"):
        del r.first


def test_point_and_size_arithmetic(vistrel, no_leaks):
    v = vistrel
    p = v.Point(1, 2)
    assert v.Point.add(p, v.Size(1, 1)) == v.Point(2, 3) and p == v.Point(1, 2)
    assert v.Point.subtract(pt=p, sz=v.Size(1, 1)) == v.Point(0, 1)
    assert v.Point.ceiling(v.PointF(1.5, 2.5)) == v.Point(2, 3)
    assert v.Point.truncate(v.PointF(1.5, -2.5)) == v.Point(1, -2)
    assert v.Point.round(v.PointF(1.5, 2.5)) == v.Point(2, 2)
    assert v.Size.add(v.Size(1, 2), v.Size(3, 4)) == v.Size(4, 6)
    assert v.Size.round(v.SizeF(2.7, 3.2)) == v.Size(3, 3)
    assert v.SizeF(2.7, 3.2).to_size() == v.Size(2, 3) and v.SizeF(2.5, 1).to_point_f() == v.PointF(2.5, 1)
    assert v.PointF.add(v.PointF(1, 1), v.Size(1, 2)) == v.PointF(2, 3)
    assert v.PointF.add(v.PointF(1, 1), v.SizeF(0.5, 0.5)) == v.PointF(1.5, 1.5)
    assert v.SizeF.subtract(v.SizeF(1, 1), v.SizeF(0.5, 0.5)) == v.SizeF(0.5, 0.5)
    with pytest.raises(TypeError, match=r"^can't build Size value from 'tazvel.vistrel.Point'$"):
        v.Point.add(p, p)
    with pytest.raises(TypeError, match=r"^can't build PointF value from 'float'$"):
        v.Point.ceiling(1.5)
    with pytest.raises(TypeError) as raised:
        v.PointF.add(v.PointF(), v.PointF())
    assert len(raised.value.args[0]) == 2


def test_properties(vistrel):
    p = vistrel.PointF()
    p.x = 0.1
    assert p.x != 0.1 and abs(p.x - 0.1) < 1e-7  # single precision
    p.y = 3
    assert p.y == 3.0
    q = vistrel.Point()
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        q.x = True
    with pytest.raises(OverflowError, match=r"^value '2147483648' is out of the INT32 range$"):
        q.x = 2 ** 31
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.Point' object does not support deletion of 'x' property$"):
        del q.x
    with pytest.raises(AttributeError):
        q.is_empty = True
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'str'$"):
        p.x = "1"


def test_rectangle_members(vistrel, no_leaks):
    v = vistrel
    r = v.Rectangle(0, 0, 10, 10)
    assert (r.left, r.top, r.right, r.bottom) == (0, 0, 10, 10)
    assert r.contains(5, 5) and r.contains(v.Point(9, 9)) and not r.contains(v.Rectangle(5, 5, 10, 10))
    with pytest.raises(TypeError) as raised:
        r.contains(1.5, 2)
    assert len(raised.value.args[0]) == 3
    assert v.RectangleF(0, 0, 10, 10).contains(1.5, 2)
    assert r.intersects_with(v.Rectangle(5, 5, 10, 10))
    assert v.Rectangle.union(r, v.Rectangle(20, 20, 1, 1)) == v.Rectangle(0, 0, 21, 21)
    assert v.Rectangle.from_ltrb(1, 2, 4, 6) == v.Rectangle(1, 2, 3, 4)
    assert v.Rectangle.ceiling(v.RectangleF(0.5, 0.5, 1.5, 1.5)) == v.Rectangle(1, 1, 2, 2)
    r.offset(1, 1)
    r.offset(pos=v.Point(1, 1))
    assert r.location == v.Point(2, 2) and r.size == v.Size(10, 10)
    location = r.location
    location.x = 50
    assert r.x == 2  # a read value is a copy
    r.location = location
    assert r.x == 50
    with pytest.raises(AttributeError):
        r.left = 3
    with pytest.raises(AttributeError, match=r"deletion of 'size' property"):
        del r.size


def test_mixed_methods(vistrel, no_leaks):
    v = vistrel
    r = v.Rectangle(0, 0, 10, 10)
    grown = v.Rectangle.inflate(r, 1, 1)
    assert grown == v.Rectangle(-1, -1, 12, 12) and r == v.Rectangle(0, 0, 10, 10)
    assert type(r).inflate(r, 1, 1) == grown
    assert r.inflate(1, 1) is None and r == grown
    r.inflate(size=v.Size(1, 1))
    assert r == v.Rectangle(-2, -2, 14, 14)
    with pytest.raises(TypeError) as raised:
        r.inflate(r, 1, 1)
    assert len(raised.value.args[0]) == 2
    with pytest.raises(TypeError):
        r.inflate(x=1, y=1)
    f = v.RectangleF(0, 0, 1, 1)
    f.inflate(x=1, y=1)
    assert f == v.RectangleF(-1, -1, 3, 3)
    a, b = v.Rectangle(0, 0, 10, 10), v.Rectangle(5, 5, 10, 10)
    assert v.Rectangle.intersect(a, b) == v.Rectangle(5, 5, 5, 5) and a == v.Rectangle(0, 0, 10, 10)
    a.intersect(b)
    assert a == v.Rectangle(5, 5, 5, 5) and b == v.Rectangle(5, 5, 10, 10)
    descriptor = vars(v.Rectangle)["inflate"]
    assert type(descriptor) is v._MixMethodDescrType
    with pytest.raises(TypeError, match=r"doesn't apply to a 'tazvel.vistrel.Point' object"):
        descriptor.__get__(v.Point(), v.Point)
    names = [n for n in vars(v.RectangleF) if not n.startswith("__")]
    assert names[names.index("union") + 1:names.index("union") + 3] == ["empty", "_type_of"]
    assert names[-2:] == ["inflate", "intersect"] and names.index("EMPTY") < names.index("inflate")


def test_method_table_order(vistrel):
    helpers = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type",
               "_velqoru_asserttp", "_velqoru_gettpextrabind", "_velqoru_gettpextratie"]
    methods = [n for n, f in vars(vistrel.Point).items() if callable(f) and not n.startswith("__")]
    assert methods == ["offset", "add", "subtract", "ceiling", "truncate", "round", "equals", "empty"] + helpers
    methods = [n for n, f in vars(vistrel.CharacterRange).items() if callable(f) and not n.startswith("__")]
    assert methods == helpers


def test_helpers(vistrel, no_leaks):
    import tazvel.selvane as selvane

    v = vistrel
    p = v.Point(1, 2)
    assert v.Point._is_assignable(None) is False and v.Point._is_assignable(5) is False
    assert v.Point._is_assignable(v.Point()) is True
    assert v.Point._cast_to(5).status == 0
    cast = v.Point._cast_to(p)
    assert cast.status != 0 and type(cast.value) is v.Point and cast.value == p and cast.value is not p
    assert v.Point._cast_as(None).status == 0
    assert type(v.Point._type_of()) is selvane.Type and type(p.get_type()) is selvane.Type
    assert v.Point._velqoru_asserttp() is True
    assert v.Point._velqoru_gettpextrabind() is not None and v.Point._velqoru_gettpextratie() is not None
    with pytest.raises(TypeError, match=r"^_cast_from\(\) expects a .Net Type argument, got a int object$"):
        p._cast_from(5)
    cast = p._cast_from(None)
    assert cast.status != 0 and type(cast.value) is selvane.Object
    for value in (v.PointF(), v.Rectangle(), v.Color.red):
        assert value._cast_from(None).status == 0 and value._cast_from(5).value is None
    with pytest.raises(TypeError, match=r"expects a .Net Object argument, got a int object"):
        v.Point._reinterpret_obj(5)
    assert v.Point._reinterpret_obj(None) is None


def test_a_value_argument_refuses_none_and_an_unconstructed_value(vistrel):
    with pytest.raises(TypeError, match=r"^can't build Size value from 'NoneType'$"):
        vistrel.Point.add(vistrel.Point(), None)
    with pytest.raises(TypeError, match=r"^can't build Size value from 'tazvel.vistrel.Size'$"):
        vistrel.Point.add(vistrel.Point(), vistrel.Size.__new__(vistrel.Size))


def test_a_missing_entry_makes_the_type_unusable():
    run_python("""
        import re, pytest, tazvel.vistrel as v
        message = re.escape("While initializing the host for the 'WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C "
                   "(Assembly=Selvix.Tazvel.Vistrel)' type, an error occurred - Method 'getsa_Empty' not found (")
        for use in (v.Point, lambda: v.Point.EMPTY, v.Point.empty, lambda: v.Point.add(None, None), v.Point._type_of,
                    lambda: v.Point._is_assignable(None), lambda: v.Rectangle(v.Size(), v.Size())):
            with pytest.raises(TypeError, match=message):
                use()
        assert v.Size(1, 2).width == 1
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Point_49E9716C.getsa_Empty").check()
