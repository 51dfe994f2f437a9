"""Value kinds: the words of the schema for parameter and result types,
each declared once, here, with all that the generator and the tests need
of it. The two converters of a kind stay hand-written and independent: the
binding runtime's (runtime/wrappers/kinds.h, tzk::) and the stand-in's
(reference/interop/bound.h, tzrk::). From these declarations

- the module units name a kind's binding-side converter (emit_module.py),
- the stand-in's kind codes and the switches over them are written into
  the stand-in's kind header (emit_kinds.py),
- the reverse calls of the stand-in take each argument and read each out
  cell in its kind's form (emit_reference.py),
- the pattern test makes a value of each kind, knows what the stand-in
  logs for it and what a wrong value is refused with
  (tests/python/pattern), and the reverse-call test what it hands the
  managed side and gives back (tests/python/mirvo/test_reverse_calls.py).

A new kind is one ValueKind line below (and a StandIn line when the
stand-in reads it with a converter of its own), its two converters, and the
schema and surface lines that use it."""

import datetime
import io
import uuid


class StandIn:
    """A kind of the stand-in's entry rows (reference/interop/entries.h):
    its code (K::<code>), the kind object its switch makes for a row's kind
    `k` (default: the converter of the same name, <code>{}), how an argument
    of it is checked while the call log is off ("none": a number, never
    read; "record": only the address of the record it comes in; "read": by
    its checker) and whether it comes in a vector register. doc: what the
    row's Kind gives it (its type, element and positions)."""

    def __init__(self, code, make=None, check="read", vector=False, doc=None):
        if check not in ("none", "record", "read"):
            raise ValueError("%s: unknown check %r" % (code, check))
        self.code, self.make, self.check, self.vector, self.doc = code, make or code + "{}", check, vector, doc


# The stand-in's kinds in code order: the value kinds' converters, then
# those parameterised by the row's Kind (entries.cpp).
STAND_IN = [
    StandIn("Void"),
    StandIn("Bool", check="none"),
    StandIn("Int32", check="none"),
    StandIn("UInt32", check="none"),
    StandIn("Int16", check="none"),
    StandIn("UInt16", check="none"),
    StandIn("Int8", check="none"),
    StandIn("UInt8", check="none"),
    StandIn("Int64", check="none"),
    StandIn("UInt64", check="none"),
    StandIn("Double", check="none", vector=True),
    StandIn("Single", check="none", vector=True),
    StandIn("Char", check="none"),
    StandIn("Str", check="record"),
    StandIn("Bytes"),
    StandIn("DateTime", check="none"),
    StandIn("TimeSpan", check="none"),
    StandIn("Guid", check="record"),
    StandIn("TypeValue"),
    StandIn("Object"),
    StandIn("Stream"),
    StandIn("Iface"),
    StandIn("Finished"),
    StandIn("ObjectElement"),
    StandIn("Enum", "EnumValue<int32_t>(&k)", check="none", doc="first: the fresh value; int32 cells"),
    StandIn("EnumByte", "EnumValue<uint8_t>(&k)", check="none", doc="the same in one unsigned byte"),
    StandIn("Class", "Declared<Reference>(&k)", doc="type: the declared managed type"),
    StandIn("Foreign", "Declared<ForeignValue>(&k)", doc="type: a value type of another module"),
    StandIn("IfaceClass", "Declared<IfaceRecord>(&k)", doc="type: a managed interface bound as a sealed class"),
    StandIn("Collection", "CollectionValue(&k)",
            doc="type; element; first, second: the list and sequence callback positions"),
    StandIn("Enumerable", "EnumerableValue(&k)", doc="type; element; first: the iterator callback position"),
    StandIn("Ref", "RefValue(&k)", check="record", doc="element: an out cell the entry fills with a fresh value"),
    StandIn("RefOut", "RefValue(&k)", check="record", doc="element: an out cell given back the value passed before it"),
]
STAND_IN_CODES = {s.code: s for s in STAND_IN}


class Reverse:
    """How the stand-in makes a reverse call's argument of a kind (a tzrv::
    argument form of reference/interop/reverse.h, which hands the module
    what its tzi::In<kind> takes) and reads an out cell of it (a tzrv:: out
    cell of the module's tzi::Out<kind>); None where it has no form, which
    the generator refuses. {type}: the managed type of the kind. For the
    reverse-call test: given, what the test hands tzref.reverse_call for an
    argument; received, the Python type the member receives (None: any
    object); answer, a value the member gives back that the kind's result
    converter takes."""

    def __init__(self, argument=None, out=None, given=None, received=None, answer=None):
        self.argument, self.out = argument, out
        self.given, self.received, self.answer = given, received, answer


NO_REVERSE = Reverse()


class ValueKind:
    """A word of the schema for a value kind.

    module: the binding runtime's converter (tzk::, tzb::); stand_in: the
    code of the stand-in's kind that reads and gives it (STAND_IN);
    argument, result: where the schema may use it; reverse: its forms in a
    reverse call (Reverse).

    For the pattern test: sample(n, bound) gives a value of the kind for
    argument position n (each position its own; bound: a bound class of the
    module, for the kinds that take a type) and the text the stand-in logs
    for it once converted; refusal, the message of a wrong-type argument
    ({got}: the value's type name); accepts, the other kinds whose samples
    an argument of the kind takes (an earlier overload may take the values
    meant for a later one), "*" for every kind but those in accepts_not."""

    def __init__(self, name, module, stand_in, argument=True, result=True, reverse=NO_REVERSE, sample=None,
                 refusal=None, accepts=(), accepts_not=()):
        if stand_in not in STAND_IN_CODES:
            raise ValueError("%s: no stand-in kind %r" % (name, stand_in))
        self.name, self.module, self.stand_in = name, module, stand_in
        self.argument, self.result, self.reverse = argument, result, reverse
        self.sample, self.refusal = sample, refusal
        self.accepts, self.accepts_not = accepts, accepts_not

    def takes(self, given):
        """Whether an argument of the kind takes the sample of the kind given."""
        if self.accepts == "*":
            return given not in self.accepts_not
        return given == self.name or given in self.accepts


def integer_sample(n, bound):
    return 7 + n, str(7 + n)


def real_sample(n, bound):
    return 0.5 + n, "%.6f" % (0.5 + n)


def text_sample(n, bound):
    return "s%d" % n, "'s%d'" % n


def guid_sample(n, bound):
    value = uuid.UUID(int=0x0123456789ABCDEF0123456789ABCDE0 + n)
    return value, "'%s'" % value


SAMPLE_DATE = datetime.datetime(2020, 1, 2, 3, 4, 5)
SAMPLE_TICKS = (SAMPLE_DATE - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10

INTEGER = "integer argument expected, got '{got}'"
NUMERIC = "numeric argument expected, got '{got}'"
INTEGERS = ("int", "uint", "int16", "uint16", "int8", "uint8", "int64", "uint64")


def integer(name, module, stand_in):
    reverse = Reverse("tzrv::IntArg", "tzrv::OutInt", 7, int, 5) if name == "int" else NO_REVERSE
    return ValueKind(name, module, stand_in, reverse=reverse, sample=integer_sample, refusal=INTEGER)


# Any value the object conversion takes: a str here; it takes every other
# kind's sample but a Python stream and a type.
def object_sample(n, bound):
    return "o%d" % n, "'o%d'" % n


OBJECT_TAKES = dict(sample=object_sample, refusal="unknown variant type", accepts="*", accepts_not=("stream", "type"))
TEXT_TAKES = ("str", "path", "object", "pyvalue")

VALUE = {k.name: k for k in [
    ValueKind("void", "tzk::Void", "Void", argument=False, reverse=Reverse(answer=None)),
    ValueKind("bool", "tzk::Bool", "Bool", reverse=Reverse("tzrv::IntArg", "tzrv::OutFlag", 1, bool, True),
              sample=lambda n, bound: (n % 2 == 0, "true" if n % 2 == 0 else "false"),
              refusal="can't build bool from '{got}'"),
    integer("int", "tzk::Int32", "Int32"),
    integer("uint", "tzk::UInt32", "UInt32"),
    integer("int16", "tzk::Int16", "Int16"),
    integer("uint16", "tzk::UInt16", "UInt16"),
    integer("int8", "tzk::Int8", "Int8"),
    integer("uint8", "tzk::UInt8", "UInt8"),
    integer("int64", "tzk::Int64", "Int64"),
    integer("uint64", "tzk::UInt64", "UInt64"),
    ValueKind("float", "tzk::Double", "Double", reverse=Reverse("tzrv::FloatArg", None, 1.5, float),
              sample=real_sample, refusal=NUMERIC, accepts=("int",)),
    ValueKind("single", "tzk::Float", "Single", sample=real_sample, refusal=NUMERIC),
    ValueKind("char", "tzk::Char", "Char", sample=lambda n, bound: (chr(ord("a") + n), str(ord("a") + n)),
              refusal="can't build Char from '{got}'"),
    ValueKind("str", "tzk::Str", "Str", reverse=Reverse("tzrv::ReadyArg", "tzrv::OutStr", "text", str, "done"),
              sample=text_sample, refusal="can't build String from '{got}'", accepts=TEXT_TAKES),
    ValueKind("path", "tzk::StrOrPath", "Str", result=False, sample=text_sample,
              refusal="can't build String from '{got}'", accepts=TEXT_TAKES),
    ValueKind("bytes", "tzk::Bytes", "Bytes", reverse=Reverse("tzrv::ReadyArg", None, ("python", b"blob"), bytes),
              sample=lambda n, bound: (b"bytes", "<bytes>"), refusal="can't build byte[] from '{got}'"),
    ValueKind("datetime", "tzk::DateTime", "DateTime",
              reverse=Reverse("tzrv::ReadyArg", None, ("python", datetime.datetime(2024, 5, 6)), datetime.datetime),
              sample=lambda n, bound: (SAMPLE_DATE, str(SAMPLE_TICKS)), refusal="can't build DateTime from '{got}'"),
    ValueKind("timespan", "tzk::TimeSpan", "TimeSpan",
              sample=lambda n, bound: (datetime.timedelta(seconds=1 + n), str((1 + n) * 10**7)),
              refusal="can't build TimeSpan from '{got}'"),
    # System.Object: any value the object conversion takes; results come
    # back as records (an argument crosses as a record too, which no
    # reverse call makes)
    ValueKind("object", "tzk::Object", "Object", reverse=Reverse(out="tzrv::OutObject"), **OBJECT_TAKES),
    # a result the managed side builds as a Python object
    ValueKind("pyobject", "tzk::FinishedObject", "Finished", argument=False),
    # System.Object that crosses as a VariantArg when given (any value the
    # object conversion takes) and comes back as the finished Python object
    # the managed side built
    ValueKind("pyvalue", "tzk::ObjectValue", "ObjectElement",
              reverse=Reverse("tzrv::ReadyArg", "tzrv::OutObject", "text", str), **OBJECT_TAKES),
    ValueKind("stream", "tzk::Stream", "Stream", reverse=Reverse("tzrv::StreamArg", "tzrv::OutRecord", ("fresh",)),
              sample=lambda n, bound: (io.BytesIO(b"x"), "<python>"), refusal="can't build Stream from '{got}'"),
    ValueKind("type", "tzk::Type", "TypeValue", sample=lambda n, bound: (bound, "System.Type"),
              refusal="can't build Type value from '{got}'"),
    ValueKind("guid", "tzk::Guid", "Guid", sample=guid_sample, refusal="can't build Guid from '{got}'"),
    # a managed enumerator handed back in a record: a new _IterWrapper
    ValueKind("enumerator", "tzk::Enumerator", "Object", argument=False, reverse=Reverse(out="tzrv::OutRecord")),
]}


class Parameterised:
    """A kind word parameterised by a type or an element id (<head>:<ref>):
    its reverse-call forms (Reverse, {type} its managed type) and, for the
    pattern test, as a ValueKind: its refusal ({type}: the short name of
    its type), its sample where it needs no module object, what else it
    takes."""

    def __init__(self, head, reverse=NO_REVERSE, refusal="can't build {type} value from '{got}'", sample=None,
                 accepts=()):
        self.head, self.reverse, self.refusal, self.sample, self.accepts = head, reverse, refusal, sample, accepts

    def takes(self, given):
        """Whether an argument of the kind takes the sample of the kind head
        given (another type of the same head: only where accepts says so)."""
        return given in self.accepts


def empty_list(n, bound):  # the managed side reads the items of a Python list
    return [], "[]"


COLLECTIONS = ("array", "list", "iterable")

# Parameterised kinds: enum:<Enum>, class:<Class>, value:<value type>,
# iface:<Interface>, the generic collections array:<element id>,
# list:<element id>, the enumerables iterable:<element id> (parameters, and
# results of an id with a Python type of its own), the indexed collections
# ilist:<element id> (results only) and, for parameters of methods, the by-reference
# forms out:<kind> (a value given back in the caller's list) and, on
# classes, ref:<kind> (the list's item 0 passed in and replaced). The value
# types of a module the schema uses are kinds too (model.py): they cross as
# value: does. "class-record": a class with the interface's operations,
# which crosses as a record.
PARAMETERISED = {p.head: p for p in [
    Parameterised("enum", Reverse("tzrv::IntArg", "tzrv::OutInt")),
    Parameterised("class", Reverse("tzrv::HandleArg<{type}>", "tzrv::OutHandle")),
    Parameterised("class-record", Reverse("tzrv::HandleArg<{type}>", "tzrv::OutRecord")),
    Parameterised("value", Reverse("tzrv::HandleArg<{type}>", "tzrv::OutRecord")),
    # its sample is None, which every interface takes
    Parameterised("iface", Reverse(out="tzrv::OutRecord"), sample=lambda n, bound: (None, "null"), accepts=("iface",)),
    Parameterised("array", Reverse("tzrv::HandleArg<{type}>", "tzrv::OutRecord"), "can't build Array value from '{got}'",
                  empty_list, COLLECTIONS),
    Parameterised("list", Reverse(out="tzrv::OutRecord"), "can't build List value from '{got}'", empty_list, COLLECTIONS),
    Parameterised("iterable", Reverse(out="tzrv::OutRecord"), "can't build IEnumerable value from '{got}'", empty_list,
                  COLLECTIONS),
    Parameterised("ilist"),
    Parameterised("out"),
    Parameterised("ref"),
]}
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
        return head in VALUE
    return head in PARAMETERISED and head != "class-record"


def declared(kind):
    """The declaration of a kind (its ValueKind, or the Parameterised of its
    head), None for a word that is none."""
    head, ref = split(kind)
    if ref is None:
        return VALUE.get(head)
    return PARAMETERISED.get(head)


def reverse_form(head, argument):
    """The stand-in's form of a reverse call's argument (argument) or out
    cell of a kind head (a value kind, or a parameterised head:
    class-record for a class with the interface's operations, value for
    another module's value type), None for none."""
    k = VALUE.get(head) or PARAMETERISED.get(head)
    if k is None:
        return None
    return k.reverse.argument if argument else k.reverse.out


def no_reverse_form(kind, argument):
    """The generator's refusal of a reverse call's value of a kind with no
    form (see reverse_form)."""
    return "a reverse call has no form for %s of kind %r" % ("an argument" if argument else "an out value", kind)
