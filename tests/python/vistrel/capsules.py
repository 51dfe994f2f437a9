"""Reading the graphics module's capsules as another extension module would."""
import ctypes

_api = ctypes.pythonapi
_api.PyCapsule_GetName.restype = ctypes.c_char_p
_api.PyCapsule_GetName.argtypes = [ctypes.py_object]
_api.PyCapsule_GetPointer.restype = ctypes.c_void_p
_api.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]

TO_MANAGED = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_void_p)
TO_PYTHON = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)
TO_PYTHON_INT = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_int32)

# The records of the by-value converters (docs/SCHEMA.md).
RECORDS = {
    "Color": ctypes.c_uint32 * 3, "Point": ctypes.c_int32 * 2, "PointF": ctypes.c_float * 2,
    "Size": ctypes.c_int32 * 2, "SizeF": ctypes.c_float * 2, "Rectangle": ctypes.c_int32 * 4,
    "RectangleF": ctypes.c_float * 4,
}


def table(capsule):
    """(full name, [slot 0, slot 1, slot 2]) of a capsule."""
    name = _api.PyCapsule_GetName(capsule)
    slots = (ctypes.c_void_p * 3).from_address(_api.PyCapsule_GetPointer(capsule, name))
    return name.decode(), list(slots)


def by_value(module, type_name):
    """The by-value pair of a value type: (to_record(obj) -> record, from_record(record) -> obj)."""
    _, slots = table(getattr(module, "_C_APIT_System.Drawing." + type_name))
    to_managed, to_python = TO_MANAGED(slots[0]), TO_PYTHON(slots[1])
    record_type = RECORDS[type_name]

    def to_record(value):
        record = record_type()
        assert to_managed(value, ctypes.addressof(record)) == 1
        return record

    def from_record(record):
        return to_python(ctypes.addressof(record))

    return to_record, from_record


def from_managed(tzref, module, managed_name):
    """A new managed object of the type wrapped by its capsule's result
    converter, as a member's result hands it out."""
    _, slots = table(vars(module)["_C_APIT_" + managed_name])
    return TO_PYTHON(slots[1])(tzref.new_object(managed_name))


def handle_of(module, managed_name, obj):
    """The handle a class argument converter takes out of obj (raises what it raises)."""
    _, slots = table(vars(module)["_C_APIT_" + managed_name])
    out = ctypes.c_void_p()
    assert TO_MANAGED(slots[0])(obj, ctypes.addressof(out)) == 1
    return out.value
