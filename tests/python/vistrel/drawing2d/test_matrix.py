"""Matrix: its constructors, the transform methods with their orders, disposal and the read-only properties."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import handle_of
from vistrel.drawing2d.conftest import entries

MATRIX = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Matrix_A642C68D"


def matrix_handle(vistrel, obj):
    return handle_of(vistrel.drawing2d, "System.Drawing.Drawing2D.Matrix", obj)


@pytest.mark.parametrize("args, kwargs, entry", [
    ((), {}, "ctor_000_Matrix()"),
    ((1, 0, 0, 1, 0, 0), {}, "ctor_001_Matrix(1.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000)"),
    ((), dict(m11=1, m12=2, m21=3, m22=4, dx=5.5, dy=6), "ctor_001_Matrix(1.000000, 2.000000, 3.000000, 4.000000, "
                                                         "5.500000, 6.000000)"),
])
def test_constructors(vistrel, logged, args, kwargs, entry):
    matrix = vistrel.drawing2d.Matrix(*args, **kwargs)
    assert type(matrix) is vistrel.drawing2d.Matrix
    assert entries(logged, MATRIX, "ctor") == [entry]


def test_no_fitting_constructor_lists_every_message(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.drawing2d.Matrix(True, 0, 0, 1, 0, 0)
    messages = caught.value.args[0]
    assert messages[:2] == ["function takes at most 0 arguments (6 given)", "numeric argument expected, got 'bool'"]


def test_transform_methods_pass_their_orders(vistrel, logged):
    d2 = vistrel.drawing2d
    order = d2.MatrixOrder
    matrix = d2.Matrix()
    logged.log_clear()
    matrix.multiply(None)
    matrix.multiply(matrix=d2.Matrix(), order=order.APPEND)
    matrix.translate(1, 2)
    matrix.translate(offset_x=1, offset_y=2, order=order.PREPEND)
    matrix.scale(2, 3)
    matrix.scale(2, 3, order.APPEND)
    matrix.rotate(30.0)
    matrix.rotate(30.0, order.APPEND)
    matrix.rotate_at(45, vistrel.PointF(1, 2))
    matrix.rotate_at(angle=45, point=vistrel.PointF(1, 2), order=order.APPEND)
    matrix.shear(0.5, 0)
    matrix.shear(shear_x=0.5, shear_y=0, order=order.APPEND)
    matrix.reset()
    matrix.invert()
    assert entries(logged, MATRIX, "call") == [
        "call_000_Multiply(null)", "call_001_Multiply(System.Drawing.Drawing2D.Matrix, 1)",
        "call_000_Translate(1.000000, 2.000000)", "call_001_Translate(1.000000, 2.000000, 0)",
        "call_000_Scale(2.000000, 3.000000)", "call_001_Scale(2.000000, 3.000000, 1)",
        "call_000_Rotate(30.000000)", "call_001_Rotate(30.000000, 1)",
        "call_000_RotateAt(45.000000, System.Drawing.PointF)", "call_001_RotateAt(45.000000, System.Drawing.PointF, 1)",
        "call_000_Shear(0.500000, 0.000000)", "call_001_Shear(0.500000, 0.000000, 1)",
        "call_000_Reset()", "call_000_Invert()"]


@pytest.mark.parametrize("name, args, messages", [
    ("rotate", (30.0, 1), ["function takes at most 1 argument (2 given)", "can't build MatrixOrder value from 'int'"]),
    ("multiply", ("x",), ["can't build Matrix value from 'str'", "can't build Matrix value from 'str'"]),
    ("rotate_at", (1, (1, 2)), ["can't build PointF value from 'tuple'", "can't build PointF value from 'tuple'"]),
])
def test_overload_refusals_list_one_message_per_overload(vistrel, name, args, messages):
    with pytest.raises(TypeError) as caught:
        getattr(vistrel.drawing2d.Matrix(), name)(*args)
    assert caught.value.args[0] == messages


def test_properties_are_read_only_and_new_at_every_read(vistrel, tzref, no_leaks):
    matrix = vistrel.drawing2d.Matrix()
    first, second = matrix.elements, matrix.elements
    assert type(first).__name__ == "_ArrayWrapper_A4A4219C" and first is not second
    assert type(matrix.offset_x) is float and type(matrix.offset_y) is float
    assert matrix.is_identity is False and matrix.is_invertible is False
    for name in ("elements", "offset_x", "is_identity"):
        with pytest.raises(AttributeError):
            setattr(matrix, name, None)
        with pytest.raises(AttributeError):
            delattr(matrix, name)
    del matrix, first, second


def test_clone_and_disposal(vistrel, tzref, no_leaks):
    matrix = vistrel.drawing2d.Matrix()
    copy = matrix.clone()
    assert type(copy) is vistrel.drawing2d.Matrix and matrix_handle(vistrel, copy) != matrix_handle(vistrel, matrix)
    handle = matrix_handle(vistrel, matrix)
    with matrix as entered:
        assert entered is matrix and tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1 and matrix_handle(vistrel, matrix) == handle
    with pytest.raises(KeyError):
        with copy:
            raise KeyError("propagates")
    del matrix, copy, entered


def test_a_matrix_is_what_the_pens_and_brushes_take(vistrel, logged):
    pen = vistrel.Pen(vistrel.Color.red)
    pen.transform = vistrel.drawing2d.Matrix()
    pen.multiply_transform(vistrel.drawing2d.Matrix(), vistrel.drawing2d.MatrixOrder.APPEND)
    assert [e for e in logged_calls(logged, "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_46CC5D23")
            if "ransform" in e] == ["set_Transform(System.Drawing.Drawing2D.Matrix)",
                                    "call_001_MultiplyTransform(System.Drawing.Drawing2D.Matrix, 1)"]
    with pytest.raises(TypeError, match=r"^can't build Matrix value from 'tazvel.vistrel.Pen'$"):
        matrix_handle(vistrel, pen)


def test_an_unbound_disposable_host_makes_the_matrix_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
            v.drawing2d.Matrix()
        assert "btp_TypeOf" in str(caught.value.__cause__)
    """, TZREF_HIDE="Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf").check()
