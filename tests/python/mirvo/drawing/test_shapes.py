"""Shapes and group shapes: construction, a place in the document tree and
the way back to it, iteration over the children, the members bound on the
shape classes themselves, the shape base's single-precision and graphics
values in both directions, and validity running down from the base."""
import pytest

from conftest import logged_calls as calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing."
SHAPE = NS + "WrpCs_Shape_6AE2979B"
GROUP = NS + "WrpCs_GroupSha_F5F253B7"
BASE = NS + "WrpCs_ShapeBas_4F75AC52"


@pytest.mark.parametrize("make, entry", [
    ("Shape(doc, ShapeType.RECTANGLE)", (SHAPE, "ctor_000_Shape(Tazvel.Mirvo.Document, 1)")),
    ("Shape(shape_type=ShapeType.TEXT_BOX, doc=doc)", (SHAPE, "ctor_000_Shape(Tazvel.Mirvo.Document, 202)")),
    ("Shape(None, ShapeType.OLE_OBJECT)", (SHAPE, "ctor_000_Shape(null, -2)")),
    ("GroupShape(doc)", (GROUP, "ctor_000_GroupShape(Tazvel.Mirvo.Document)")),
    ("GroupShape(doc=doc)", (GROUP, "ctor_000_GroupShape(Tazvel.Mirvo.Document)")),
])
def test_construction_reaches_the_constructor(drawing, doc, tzref, make, entry, no_leaks):
    tzref.log_enable(True)
    try:
        made = eval(make, {**vars(drawing), "doc": doc})
    except RuntimeError as error:  # a shape without a document: the managed side decides
        assert str(error).startswith("Proxy error(")
        made = None
    assert calls(tzref, entry[0]) == [entry[1]]
    assert made is None or type(made) is getattr(drawing, make.split("(")[0])
    del made


@pytest.mark.parametrize("make, error, message", [
    ("Shape(doc, 1)", TypeError, "can't build ShapeType value from 'int'"),
    ("Shape('doc', ShapeType.LINE)", TypeError, "can't build DocumentBase value from 'str'"),
    ("Shape(doc)", TypeError, None),
    ("GroupShape()", TypeError, None),
    ("ShapeBase()", TypeError, "type has no available constructor"),
])
def test_construction_refuses_wrong_arguments(drawing, doc, tzref, make, error, message):
    tzref.log_enable(True)
    with pytest.raises(error) as raised:
        eval(make, {**vars(drawing), "doc": doc})
    assert message is None or str(raised.value) == message
    assert not [e for e in tzref.log() if ".ctor_" in e]


def test_a_shape_is_found_again_in_the_tree(mirvo, drawing, doc, no_leaks):
    d = drawing
    paragraph = mirvo.Paragraph(doc)
    shape = d.Shape(doc, d.ShapeType.ELLIPSE)
    group = d.GroupShape(doc)
    paragraph.append_child(group)
    group.append_child(shape)
    # back from the tree as nodes, narrowed to what they are
    found = paragraph.first_child
    assert type(found) is mirvo.Node and found == group
    assert d.GroupShape._cast_to(found).value == group and found.as_group_shape() == group
    children = list(group)
    assert [type(c) for c in children] == [mirvo.Node] and children[0] == shape
    narrowed = d.Shape._cast_to(children[0]).value
    assert type(narrowed) is d.Shape and narrowed == shape and d.Shape._cast_to(paragraph).status == 0
    assert group.parent_paragraph == paragraph and shape.parent_node == group
    assert paragraph.get_child_nodes(mirvo.NodeType.ANY, True).count == 2
    # a shape made for another document is refused by the tree
    other = mirvo.Document()
    stranger = d.Shape(other, d.ShapeType.ELLIPSE)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\)"):
        group.append_child(stranger)
    group.remove_child(shape)
    assert list(group) == [] and shape.parent_node is None
    del paragraph, shape, group, found, children, narrowed, stranger, other


def test_members_of_the_shape_classes_themselves(mirvo, drawing, doc, tzref):
    d = drawing
    shape, group = d.Shape(doc, d.ShapeType.RECTANGLE), d.GroupShape(doc)
    tzref.log_enable(True)
    assert shape.node_type is mirvo.NodeType(0) and group.node_type is mirvo.NodeType(0)
    assert shape.accept(None) is False and type(group.accept_start(None)) is mirvo.VisitorAction
    assert shape.update_smart_art_drawing() is None
    with pytest.raises(TypeError, match="takes no arguments"):
        shape.update_smart_art_drawing(1)
    # node_type comes from each class's own entry, ahead of the node's
    assert calls(tzref, SHAPE) == ["get_NodeType", "call_000_Accept(null)", "call_000_UpdateSmartArtDrawing()"]
    assert calls(tzref, GROUP) == ["get_NodeType", "call_000_AcceptStart(null)"]
    assert type(shape.get_shape_renderer()) is mirvo.rendering.ShapeRenderer


def test_single_precision_and_plain_numbers(drawing, doc, tzref):
    shape = drawing.Shape(doc, drawing.ShapeType.RECTANGLE)
    shape.left_relative = 0.1
    assert shape.left_relative == 0.10000000149011612  # the single widened
    shape.width_relative = 3
    shape.left = 2
    assert (shape.width_relative, shape.left) == (3.0, 2.0) and type(shape.left) is float
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        shape.z_order = True
    with pytest.raises(OverflowError, match=r"^value '2147483648' is out of the INT32 range$"):
        shape.z_order = 2**31
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        shape.is_decorative = 1
    tzref.log_enable(True)
    shape.href = None
    assert calls(tzref, BASE) == ["set_HRef(null)"]


def test_graphics_values_both_ways(vistrel, drawing, doc, tzref, no_leaks):
    v = vistrel
    shape = drawing.Shape(doc, drawing.ShapeType.RECTANGLE)
    values = [("bounds", v.RectangleF(1.5, 2.0, 3.0, 4.0)), ("coord_origin", v.Point(3, 4)),
              ("coord_size", v.Size(5, 6)), ("fill_color", v.Color.from_argb(1, 2, 3, 4)),
              ("stroke_color", v.Color.red)]
    for name, value in values:
        setattr(shape, name, value)
        back = getattr(shape, name)
        assert type(back) is type(value) and back == value and back is not value
    for name, kind in (("bounds_in_points", v.RectangleF), ("size_in_points", v.SizeF)):
        assert type(getattr(shape, name)) is kind
    tzref.log_enable(True)
    point = v.PointF(1.0, 2.0)
    assert type(shape.local_to_parent(point)) is v.PointF and type(shape.local_to_parent(value=point)) is v.PointF
    assert type(shape.adjust_with_effects(source=v.RectangleF(0.0, 0.0, 1.0, 1.0))) is v.RectangleF
    assert calls(tzref, BASE) == ["call_000_LocalToParent(System.Drawing.PointF)"] * 2 + [
        "call_000_AdjustWithEffects(System.Drawing.RectangleF)"]
    with pytest.raises(TypeError):
        shape.local_to_parent()
    for name, kind in (("bounds", "RectangleF"), ("coord_origin", "Point"), ("fill_color", "Color")):
        with pytest.raises(TypeError, match=r"^can't build %s value from 'NoneType'$" % kind):
            setattr(shape, name, None)
    del shape, values, back, point


def test_validity_runs_down_from_the_base():
    run_python("""
        import tazvel.mirvo as m
        d = m.drawing
        for make in (lambda: d.Shape(m.Document(), d.ShapeType.LINE), lambda: d.GroupShape._type_of()):
            try:
                make()
            except TypeError as e:
                assert str(e) == "one or more refereced type is not initialized", e
                assert "Method 'get_Hidden' not found" in str(e.__cause__), e.__cause__
            else:
                raise AssertionError("no error")
        assert d.Fill._is_assignable(None) is False  # the other classes keep working
    """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing.WrpCs_ShapeBas_4F75AC52.get_Hidden").check()
