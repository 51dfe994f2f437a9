"""Value kinds: the words of the schema for parameter and result types,
with the C++ kind types of the binding runtime (tzk::, tzb::) and of the
reference runtime (tzrk::) that stand for them."""

# name: (module kind, reference kind, usable as argument, usable as result).
# The value types of a module the schema uses are kinds too (model.py).
SIMPLE = {
    "void": ("tzk::Void", "tzrk::Void", False, True),
    "bool": ("tzk::Bool", "tzrk::Bool", True, True),
    "int": ("tzk::Int32", "tzrk::Int32", True, True),
    "uint": ("tzk::UInt32", "tzrk::UInt32", True, True),
    "int16": ("tzk::Int16", "tzrk::Int16", True, True),
    "uint16": ("tzk::UInt16", "tzrk::UInt16", True, True),
    "int8": ("tzk::Int8", "tzrk::Int8", True, True),
    "uint8": ("tzk::UInt8", "tzrk::UInt8", True, True),
    "int64": ("tzk::Int64", "tzrk::Int64", True, True),
    "uint64": ("tzk::UInt64", "tzrk::UInt64", True, True),
    "float": ("tzk::Double", "tzrk::Double", True, True),
    "single": ("tzk::Float", "tzrk::Single", True, True),
    "char": ("tzk::Char", "tzrk::Char", True, True),
    "str": ("tzk::Str", "tzrk::Str", True, True),
    "path": ("tzk::StrOrPath", "tzrk::Str", True, False),
    "bytes": ("tzk::Bytes", "tzrk::Bytes", True, True),
    "datetime": ("tzk::DateTime", "tzrk::DateTime", True, True),
    "timespan": ("tzk::TimeSpan", "tzrk::TimeSpan", True, True),
    "object": ("tzk::Object", "tzrk::Object", True, True),
    "pyobject": ("tzk::FinishedObject", "tzrk::Finished", False, True),
    # System.Object that crosses as a VariantArg when given (any value the
    # object conversion takes) and comes back as the finished Python object
    # the managed side built
    "pyvalue": ("tzk::ObjectValue", "tzrk::ObjectElement", True, True),
    "stream": ("tzk::Stream", "tzrk::Stream", True, True),
    "type": ("tzk::Type", "tzrk::TypeValue", True, True),
    "guid": ("tzk::Guid", "tzrk::Guid", True, True),
    # a managed enumerator handed back in a record: a new _IterWrapper
    "enumerator": ("tzk::Enumerator", "tzrk::Object", False, True),
}

# Parameterised kinds: enum:<Enum>, class:<Class>, value:<value type>,
# iface:<Interface>, the generic collections array:<element id>,
# list:<element id>, the enumerables iterable:<element id> (parameters, and
# results of an id with a Python type of its own), the indexed collections
# ilist:<element id> (results only) and, for parameters of methods, the by-reference
# forms out:<kind> (a value given back in the caller's list) and, on
# classes, ref:<kind> (the list's item 0 passed in and replaced).
PARAMETERISED = ("enum", "class", "value", "iface", "array", "list", "iterable", "ilist", "out", "ref")
BY_REFERENCE = ("out", "ref")
GENERIC = ("array", "list")


def split(kind):
    if ":" in kind:
        head, ref = kind.split(":", 1)
        return head, ref
    return kind, None


def is_known(kind):
    head, ref = split(kind)
    if ref is None:
        return head in SIMPLE
    return head in PARAMETERISED
