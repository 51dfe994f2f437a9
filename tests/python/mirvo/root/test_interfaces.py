"""The root interfaces Python classes implement, and the managed side
calling a Python implementation back (callbacks held on a document or on
Hyphenation, plug-ins passed in): each family of reverse call delivers its
arguments and brings back its result or the Python exception, and releases
whatever it took over on every path."""
import ctypes
import decimal
import gc
import io
import threading

import pytest

from conftest import clearing_ints, reverse_outcome as outcome, run_python
from vistrel.capsules import TO_MANAGED, table

ROOT = ["IDocumentConverterPlugin", "IDocumentMergerPlugin", "IDocumentProcessorPlugin", "IDocumentReaderPlugin",
        "IHyphenationCallback", "IIndexFilter", "INodeChangingCallback", "IRevisionCriteria", "IWarningCallback"]


@pytest.fixture
def document(mirvo, tzref):
    """A document and the managed handle it wraps (valid while it lives)."""
    import _wrapprobe

    handle = tzref.new_object("Tazvel.Mirvo.Document")
    return _wrapprobe.wrap_sealed(handle, mirvo.Document), handle


@pytest.fixture
def calls(tzref):
    tzref.log_enable(True)
    return tzref


# ----------------------------------------------------------- the types

@pytest.mark.parametrize("name", ROOT)
def test_root_interfaces_are_abstract_and_subclassable(mirvo, name):
    interface = getattr(mirvo, name)
    with pytest.raises(TypeError, match=rf"^Can't directly instantiate the 'tazvel.mirvo.{name}' abstract class\. "
                                        rf"'tazvel.mirvo.{name}' must be subclassed\.$"):
        interface()
    implementation = type("Py" + name, (interface,), {})()
    assert interface._velqoru_asserttp() is True and type(implementation)._velqoru_asserttp() is False
    cast = interface._cast_to(implementation)
    assert (cast.status, cast.value) == (0, None)
    assert interface._is_assignable(implementation) is False


def test_a_python_implementation_without_the_method_reaches_the_stub(mirvo):
    class Plugin(mirvo.IDocumentProcessorPlugin):
        pass

    with pytest.raises(NotImplementedError, match=r"^'to_document' abstract method should be implemented in subclasses$"):
        Plugin().to_document()
    with pytest.raises(NotImplementedError, match=r"^'save' abstract method should be implemented in subclasses$"):
        Plugin().save(io.BytesIO(), None)


def test_interface_properties_are_stubs_a_subclass_replaces(mirvo):
    charts = mirvo.drawing.charts

    class Bare(charts.IChartDataPoint):
        pass

    class Point(charts.IChartDataPoint):
        explosion = 3

    with pytest.raises(NotImplementedError, match=r"^'explosion' abstract property should be implemented in subclasses$"):
        Bare().explosion
    with pytest.raises(NotImplementedError, match=r"^'marker' abstract property should be implemented in subclasses$"):
        Bare().marker
    with pytest.raises(AttributeError, match=r"does not support deletion of 'explosion' property"):
        del Bare().explosion
    assert Point().explosion == 3


def test_a_bound_instance_reaches_the_managed_members(mirvo, managed, tzref, no_leaks):
    tzref.define_type("Tazvel.Test.DataPoint", "System.Object", 0, "Tazvel.Mirvo.Drawing.Charts.IChartDataPoint")
    tzref.define_type("Tazvel.Test.Formatter", "System.Object", 0, "Tazvel.Mirvo.Fields.IFieldResultFormatter")
    import _wrapprobe

    charts, fields = mirvo.drawing.charts, mirvo.fields
    point = charts.IChartDataPoint._cast_to(_wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.DataPoint"),
                                                                    mirvo.Style)).value
    formatter = fields.IFieldResultFormatter._cast_to(
        _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.Formatter"), mirvo.Style)).value
    assert type(point) is charts.IChartDataPoint and type(formatter) is fields.IFieldResultFormatter
    tzref.log_enable(True)
    point.explosion = 12
    point.bubble_3d = True
    assert (point.explosion, point.bubble_3d, point.invert_if_negative) == (12, True, False)
    assert formatter.format("x", fields.GeneralFormat.CAPS) == ""
    assert formatter.format(1.5, fields.GeneralFormat.CAPS) == ""
    with pytest.raises(TypeError):
        formatter.format(None, None)
    logged = [e[e.index(".", e.index("WrpCs_")) + 1:] for e in tzref.log() if "IFieldRe_" in e or "IChartDa_" in e]
    assert logged == ["set_Explosion(12)", "set_Bubble3D(true)", "get_Explosion", "get_Bubble3D",
                      "get_InvertIfNegative", "call_000_Format('x', 49)", "call_001_Format(1.500000, 49)"]
    del point, formatter


def _bound_pair(mirvo, tzref):
    """A managed data point and formatter, each as the sealed object that keeps
    it (a fresh bound interface instance per cast)."""
    import _wrapprobe

    tzref.define_type("Tazvel.Test.DataPoint", "System.Object", 0, "Tazvel.Mirvo.Drawing.Charts.IChartDataPoint")
    tzref.define_type("Tazvel.Test.Formatter", "System.Object", 0, "Tazvel.Mirvo.Fields.IFieldResultFormatter")
    return (_wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.DataPoint"), mirvo.Style),
            _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.Formatter"), mirvo.Style))


def _fresh_handle(interface, source):
    """A safe handle of a new cast of source, which nothing else keeps."""
    return interface._cast_to(source).value._velqoru_handle


def _property_body(make):
    """A class body whose _velqoru_handle property gives make() at each lookup."""
    return {"_velqoru_handle": property(lambda self: make())}


def _getattr_body(make):
    """A class body whose __getattr__ gives make() for _velqoru_handle."""
    def __getattr__(self, name):
        if name == "_velqoru_handle":
            return make()
        raise AttributeError(name)
    return {"__getattr__": __getattr__}


def _property_form(interface, source):
    return _property_body(lambda: _fresh_handle(interface, source))


def _getattr_form(interface, source):
    return _getattr_body(lambda: _fresh_handle(interface, source))


def _raising(self):
    raise ValueError("no handle here")


def _set_other(self):
    self.other = 1


def _kept_form(interface, source):
    def __init__(self):
        self._velqoru_handle = _fresh_handle(interface, source)
    return {"__init__": __init__}


def _other_object_handle():
    """A safe handle of a new managed object of a type of its own, which an
    entry's line names: Tazvel.Test.ClassAttribute."""
    import _probe_a
    import tzref

    _probe_a.import_tolmu()
    tzref.define_type("Tazvel.Test.ClassAttribute", "System.Object", 0)
    return _probe_a.safe_handle(tzref.new_object("Tazvel.Test.ClassAttribute"))


def _kept_over_class_attribute_form(interface, source):
    # the instance's own wins: a safe handle is no data descriptor
    return dict(_kept_form(interface, source), _velqoru_handle=_other_object_handle())


# How a Python subclass may answer _velqoru_handle, and whether its instance
# then stands for the managed object.
HANDLE_FORMS = [
    ("property making a fresh safe handle", _property_form, True),
    ("__getattr__ making a fresh safe handle", _getattr_form, True),
    ("an attribute that is not a safe handle", lambda interface, source: {"_velqoru_handle": 5}, False),
    ("a property that raises", lambda interface, source: {"_velqoru_handle": property(_raising)}, False),
    ("a safe handle kept in its own dictionary", _kept_form, True),
    ("its own safe handle over a class attribute", _kept_over_class_attribute_form, True),
    ("no attribute and no dictionary yet", lambda interface, source: {}, False),
    ("another attribute in its dictionary", lambda interface, source: {"__init__": _set_other}, False),
]


@pytest.mark.parametrize("form, bound", [case[1:] for case in HANDLE_FORMS], ids=[case[0] for case in HANDLE_FORMS])
def test_a_handle_the_lookup_makes_lives_through_the_call(mirvo, managed, tzref, no_leaks, form, bound):
    charts, fields = mirvo.drawing.charts, mirvo.fields
    point_source, formatter_source = _bound_pair(mirvo, tzref)
    point = type("Point", (charts.IChartDataPoint,), form(charts.IChartDataPoint, point_source))()
    formatter = type("Formatter", (fields.IFieldResultFormatter,), form(fields.IFieldResultFormatter,
                                                                        formatter_source))()
    tzref.log_enable(True)
    tzref.log_clear()
    if bound:
        point.explosion = 12  # a setter, a getter and an overloaded method, each on a live handle
        assert (point.explosion, point.bubble_3d) == (12, False)
        assert formatter.format("x", fields.GeneralFormat.CAPS) == ""
        assert formatter.format(1.5, fields.GeneralFormat.CAPS) == ""
        logged = [e[e.index(".", e.index("WrpCs_")) + 1:] for e in tzref.log()
                  if ("IFieldRe_" in e or "IChartDa_" in e) and ".btp_" not in e]
        assert logged == ["set_Explosion(12)", "get_Explosion", "get_Bubble3D", "call_000_Format('x', 49)",
                          "call_001_Format(1.500000, 49)"]
        # the managed object the instance stands for took the value
        assert charts.IChartDataPoint._cast_to(point_source).value.explosion == 12
    else:
        calls = [(lambda: setattr(point, "explosion", 12), "'explosion' abstract property"),
                 (lambda: point.explosion, "'explosion' abstract property"),
                 (lambda: formatter.format("x", fields.GeneralFormat.CAPS), "'format' abstract method")]
        for call, message in calls:
            with pytest.raises(NotImplementedError, match="^" + message):
                call()
        assert tzref.log() == []
    assert tzref.take_pending() is None
    del point, formatter, point_source, formatter_source


def test_a_bound_instance_whose_handle_is_made_afresh_crosses_by_that_handle(mirvo, document, tzref, no_leaks):
    doc, _ = document
    source, _ = _bound_pair(mirvo, tzref)
    tzref.define_type("Tazvel.Test.Warnings", "System.Object", 0, "Tazvel.Mirvo.IWarningCallback")
    import _wrapprobe

    warnings = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.Warnings"), mirvo.Style)
    bound = mirvo.IWarningCallback._cast_to(warnings).value
    for form, _name in [(_property_form, "property"), (_getattr_form, "__getattr__")]:
        made = type("Warnings", (mirvo.IWarningCallback,), form(mirvo.IWarningCallback, warnings))()
        doc.warning_callback = made  # the handle is held for the call: the managed side gets the managed object
        kept = doc.warning_callback
        assert type(kept) is mirvo.IWarningCallback and kept is not made
        assert mirvo.IWarningCallback._cast_to(warnings).value == kept
    doc.warning_callback = bound  # the handle the instance keeps reaches the managed side
    kept = doc.warning_callback
    assert type(kept) is mirvo.IWarningCallback and kept is not bound
    doc.warning_callback = None
    assert tzref.take_pending() is None
    del made, bound, kept, warnings, source


@pytest.mark.parametrize("form", [_property_form, _getattr_form], ids=["property", "__getattr__"])
def test_the_cast_helpers_take_a_handle_the_lookup_makes(mirvo, tzref, no_leaks, form):
    charts = mirvo.drawing.charts
    source, _ = _bound_pair(mirvo, tzref)
    bound = charts.IChartDataPoint._cast_to(source).value
    made = type("Point", (charts.IChartDataPoint,), form(charts.IChartDataPoint, source))()
    assert charts.IChartDataPoint._is_assignable(bound) is True
    assert type(charts.IChartDataPoint._cast_as(bound).value) is charts.IChartDataPoint
    assert charts.IChartDataPoint._is_assignable(made) is True
    cast, cast_as = charts.IChartDataPoint._cast_to(made), charts.IChartDataPoint._cast_as(made)
    assert cast.status != 0 and type(cast.value) is type(cast_as.value) is charts.IChartDataPoint
    assert cast.value == bound and tzref.take_pending() is None
    del bound, made, source, cast, cast_as


class _RemovingFirst:
    """An object whose handle lookup first removes the target's safe handle
    (remove()), then gives the safe handle it keeps itself."""

    def __init__(self, target, kept):
        self.target = target
        self.__dict__["_velqoru_handle"] = kept

    @property
    def _velqoru_handle(self):
        self.remove()
        return self.__dict__["_velqoru_handle"]


class _Dropping(_RemovingFirst):
    """Deletes the handle the target instance keeps in its dictionary."""

    def remove(self):
        self.target.__dict__.pop("_velqoru_handle", None)


def test_the_handle_is_held_while_the_call_runs_python_code(mirvo, tzref, no_leaks):
    charts = mirvo.drawing.charts
    point_source, _ = _bound_pair(mirvo, tzref)
    point = charts.IChartDataPoint._cast_to(point_source).value
    tzref.log_enable(True)
    tzref.log_clear()
    # converting the other side drops the instance's own safe handle
    assert (point == _Dropping(point, _fresh_handle(charts.IChartDataPoint, point_source))) is True
    assert "_velqoru_handle" not in vars(point)
    assert any("Equals" in e for e in tzref.log()) and tzref.take_pending() is None
    with pytest.raises(NotImplementedError, match="^the property cannot be get/set on an object that is not bound"):
        point.explosion
    del point, point_source


class _InDict:
    """A Python object standing for a managed one by the safe handle it keeps."""


class _InSlot:
    __slots__ = ("_velqoru_handle",)


class _Deleting(_RemovingFirst):
    """An argument that deletes the safe handle another argument keeps (the
    last reference to it)."""

    def remove(self):
        del self.target._velqoru_handle
        gc.collect()


def _by_property(base, make):
    return type("ByProperty", (base,), _property_body(make))()


def _by_getattr(base, make):
    return type("ByGetattr", (base,), _getattr_body(make))()


def _by_class_attribute(base, make):
    return type("ByClassAttribute", (base,), {"_velqoru_handle": make()})()


def _by_own_over_class_attribute(base, make):
    holder = type("ByOwnOverClassAttribute", (base,), {"_velqoru_handle": _other_object_handle()})()
    holder._velqoru_handle = make()
    return holder


# Where ordinary attribute lookup finds a safe handle, and whether it makes
# it afresh at each lookup (then only the lookup holds it): a class
# attribute is the only one its class keeps, and the instance's own one wins
# over a class attribute, which is no data descriptor.
LOOKUP_FORMS = [("property", _by_property, True), ("__getattr__", _by_getattr, True),
                ("class attribute", _by_class_attribute, False),
                ("its own over a class attribute", _by_own_over_class_attribute, False)]


class _Forgetting(_RemovingFirst):
    """A later argument that deletes the class attribute of an earlier one
    (when it has one) and collects."""

    def remove(self):
        if vars(type(self.target)).get("_velqoru_handle") is not None:
            delattr(type(self.target), "_velqoru_handle")
        gc.collect()


def _as_class_argument(mirvo, tzref, probe, make_holder):
    holder = make_holder(object, lambda: probe.safe_handle(tzref.new_object("Tazvel.Mirvo.Document")))
    later = _Forgetting(holder, probe.safe_handle(tzref.new_object("Tazvel.Mirvo.ImportFormatOptions")))
    mirvo.Document().append_document(holder, mirvo.ImportFormatMode.KEEP_SOURCE_FORMATTING, later)
    return "call_001_AppendDocument(Tazvel.Mirvo.Document, 1, Tazvel.Mirvo.ImportFormatOptions)"


def _as_object_argument(mirvo, tzref, probe, make_holder):
    lowcode = mirvo.lowcode
    holder = make_holder(object, lambda: probe.safe_handle(tzref.new_object("Tazvel.Mirvo.Document")))
    later = _Forgetting(holder, probe.safe_handle(tzref.new_object("Tazvel.Mirvo.LowCode.ReportBuilderOptions")))
    lowcode.ReportBuilder.build_report("in.docx", "out.docx", holder, later)
    return "call_001_BuildReport('in.docx', 'out.docx', Tazvel.Mirvo.Document, Tazvel.Mirvo.LowCode.ReportBuilderOptions)"


def _as_interface_argument(base):
    def call(mirvo, tzref, probe, make_holder):
        tzref.define_type("Tazvel.Test.Warnings", "System.Object", 0, "Tazvel.Mirvo.IWarningCallback")
        doc = mirvo.Document()
        doc.warning_callback = make_holder(base(mirvo), lambda: probe.safe_handle(tzref.new_object("Tazvel.Test.Warnings")))
        assert type(doc.warning_callback) is mirvo.IWarningCallback
        return "set_WarningCallback(Tazvel.Test.Warnings)"
    return call


def _as_compared(mirvo, tzref, probe, make_holder):
    # the other side of == and != stands for the very managed object
    source, _ = _bound_pair(mirvo, tzref)
    holder = make_holder(object, lambda: _fresh_handle(mirvo.drawing.charts.IChartDataPoint, source))
    assert (source == holder, source != holder) == (True, False)
    return "ObjectHost.IsEqualsOfObj"


def _through_capsule(mirvo, tzref, probe, make_holder):
    # another module's call of the graphics module's class converter, which
    # runs outside that module's holding scopes
    import tazvel.vistrel

    holder = make_holder(object, lambda: probe.safe_handle(tzref.new_object("System.Drawing.Brush")))
    _, slots = table(vars(tazvel.vistrel)["_C_APIT_System.Drawing.Brush"])
    out = ctypes.c_void_p()
    try:
        assert TO_MANAGED(slots[0])(holder, ctypes.addressof(out)) == 1 and out.value is not None
    except TypeError:
        assert out.value is None  # refused: nothing lent
        raise
    return "WrpCs_Brush_7B6438D3.btp_IsAssignable"


def _as_reverse_call_result(mirvo, tzref, probe, make_holder):
    # a Python implementation's interface result, converted outside any
    # holding scope for the managed side to keep: only a safe handle the
    # instance keeps in its own dictionary outlives the conversion, so with
    # any other the instance crosses as a Python implementation
    mm = mirvo.mailmerging
    tzref.define_type("Tazvel.Test.Source", "System.Object", 0, "Tazvel.Mirvo.MailMerging.IMailMergeDataSource")
    holder = make_holder(mm.IMailMergeDataSource, lambda: probe.safe_handle(tzref.new_object("Tazvel.Test.Source")))

    class Root(mm.IMailMergeDataSourceRoot):
        def get_data_source(self, table_name):
            return holder

    assert tzref.reverse_call(49, Root(), "t") == 1
    crossed = "kind 0 Tazvel.Test.Source" if "_velqoru_handle" in vars(holder) else "kind 2 python"
    return "get_data_source(1, %s, kept 2)" % crossed


# Where a converted safe handle is lent, and the refusal of one the lookup
# makes afresh where the conversion runs outside any holding scope (nothing
# would hold it: it dies as the lookup's reference goes); None where a
# holding scope is open, or where nothing is refused (a reverse call's
# result, whose entry line says what crossed).
LENDING_ARGUMENTS = [
    ("class argument", _as_class_argument, None), ("object argument", _as_object_argument, None),
    ("interface argument", _as_interface_argument(lambda m: object), None),
    ("interface argument, a subclass instance", _as_interface_argument(lambda m: m.IWarningCallback), None),
    ("the other side of a comparison", _as_compared, None),
    ("class argument through its capsule", _through_capsule, r"^can't build Brush value from 'By(Property|Getattr)'$"),
    ("interface result of a reverse call", _as_reverse_call_result, None),
]


@pytest.mark.parametrize("form, fresh", [f[1:] for f in LOOKUP_FORMS], ids=[f[0] for f in LOOKUP_FORMS])
@pytest.mark.parametrize("call, refusal", [a[1:] for a in LENDING_ARGUMENTS], ids=[a[0] for a in LENDING_ARGUMENTS])
def test_a_safe_handle_ordinary_lookup_finds_is_held_for_the_call(mirvo, probe, tzref, no_leaks, call, refusal, form,
                                                                  fresh):
    # one the lookup makes afresh, or one whose class a later argument's
    # conversion deletes, reaches the managed side alive; outside a holding
    # scope one made afresh is refused before any entry is called
    probe.import_tolmu()
    tzref.log_enable(True)
    tzref.log_clear()
    if fresh and refusal:
        with pytest.raises(TypeError, match=refusal):
            call(mirvo, tzref, probe, form)
        assert tzref.log() == []
    else:
        entry = call(mirvo, tzref, probe, form)
        assert [line for line in tzref.log() if line.endswith(entry)]
    assert tzref.take_pending() is None


@pytest.mark.parametrize("holder", [_InDict, _InSlot], ids=["kept in its dictionary", "kept in a slot"])
def test_a_lent_handle_outlives_the_conversion_of_later_arguments(mirvo, probe, tzref, no_leaks, holder):
    probe.import_tolmu()
    doc = mirvo.Document()
    source = holder()
    source._velqoru_handle = probe.safe_handle(tzref.new_object("Tazvel.Mirvo.Document"))
    options = _Deleting(source, probe.safe_handle(tzref.new_object("Tazvel.Mirvo.ImportFormatOptions")))
    tzref.log_enable(True)
    tzref.log_clear()
    doc.append_document(source, mirvo.ImportFormatMode.KEEP_SOURCE_FORMATTING, options)
    assert not hasattr(source, "_velqoru_handle")
    # the managed side got the source document, not a handle released on the way
    assert tzref.log()[-1].endswith(
        "call_001_AppendDocument(Tazvel.Mirvo.Document, 1, Tazvel.Mirvo.ImportFormatOptions)")
    assert tzref.take_pending() is None
    del doc, source, options


class _Hooked:
    """Options whose handle lookup first runs hook(), then gives the safe
    handle they keep."""

    def __init__(self, kept, hook):
        self.hook = hook
        self.__dict__["_velqoru_handle"] = kept

    @property
    def _velqoru_handle(self):
        self.hook()
        return self.__dict__["_velqoru_handle"]


def test_a_call_in_another_thread_keeps_what_it_holds_when_an_earlier_call_ends(mirvo, probe, tzref, no_leaks):
    # the first thread's call ends while the second's is converting its
    # arguments, which then drops the last reference to the safe handle
    # of an argument it converted before
    probe.import_tolmu()
    first_waits, second_waits, second_goes = threading.Event(), threading.Event(), threading.Event()

    def holder(type_name):
        h = _InDict()
        h._velqoru_handle = probe.safe_handle(tzref.new_object(type_name))
        return h

    def options(hook):
        return _Hooked(probe.safe_handle(tzref.new_object("Tazvel.Mirvo.ImportFormatOptions")), hook)

    def drop_source():
        second_waits.set()
        second_goes.wait(10)
        del second_source._velqoru_handle
        gc.collect()

    first_source, second_source = holder("Tazvel.Mirvo.Document"), holder("Tazvel.Mirvo.Document")
    first_options = options(lambda: (first_waits.set(), second_waits.wait(10)))
    second_options = options(drop_source)
    outcome = {}

    def append(name, source, opts):
        try:
            mirvo.Document().append_document(source, mirvo.ImportFormatMode.KEEP_SOURCE_FORMATTING, opts)
            outcome[name] = "appended"
        except Exception as error:  # noqa: BLE001 - the outcome is compared below
            outcome[name] = repr(error)

    first = threading.Thread(target=append, args=("first", first_source, first_options))
    second = threading.Thread(target=append, args=("second", second_source, second_options))
    first.start()
    assert first_waits.wait(10)
    second.start()
    first.join(10)
    second_goes.set()
    second.join(10)
    assert outcome == {"first": "appended", "second": "appended"}
    assert tzref.take_pending() is None
    del first_source, second_source, first_options, second_options


# ---------------------------------------------------- callbacks it holds

def test_the_warning_callback_a_document_holds_is_called_back(mirvo, document, calls, no_leaks):
    doc, handle = document
    received = []

    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            received.append(info)

    doc.warning_callback = Warnings()
    assert calls.reverse_call(18, (handle, "WarningCallback"), ("fresh",)) == 1
    assert outcome(calls) == "1, kept 2"
    assert calls.reverse_call(18, (handle, "WarningCallback"), None) == 1
    assert [type(info).__name__ for info in received] == ["WarningInfo", "NoneType"]
    del received[:]
    doc.warning_callback = None
    with pytest.raises(ValueError, match="keeps no Python object"):
        calls.reverse_call(18, (handle, "WarningCallback"), ("fresh",))


def test_node_changes_reach_their_four_methods(mirvo, document, calls, no_leaks):
    doc, handle = document
    seen = []

    class Changes(mirvo.INodeChangingCallback):
        def node_inserting(self, args): seen.append(("inserting", type(args).__name__))
        def node_inserted(self, args): seen.append(("inserted", type(args).__name__))
        def node_removing(self, args): seen.append(("removing", type(args).__name__))
        def node_removed(self, args): seen.append(("removed", type(args).__name__))

    doc.node_changing_callback = Changes()
    for position in (13, 14, 15, 16):
        assert calls.reverse_call(position, (handle, "NodeChangingCallback"), ("fresh",)) == 1
    assert seen == [(name, "NodeChangingArgs") for name in ("inserting", "inserted", "removing", "removed")]
    doc.node_changing_callback = None


def test_the_hyphenation_callback_receives_the_language(mirvo, calls, no_leaks):
    languages = []

    class Dictionaries(mirvo.IHyphenationCallback):
        def request_dictionary(self, language):
            languages.append(language)

    mirvo.Hyphenation.set_callback(Dictionaries())
    try:
        assert calls.reverse_call(11, (None, "Tazvel.Mirvo.Hyphenation.Callback"), "de-CH") == 1
        assert calls.reverse_call(11, (None, "Tazvel.Mirvo.Hyphenation.Callback"), None) == 1
    finally:
        mirvo.Hyphenation.set_callback(None)
    assert languages == ["de-CH", None]


# ----------------------------------------------------- reverse call families

def test_a_raising_method_hands_its_exception_to_the_managed_side(mirvo, calls, no_leaks):
    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            raise ValueError("no warnings today")

    assert calls.reverse_call(18, Warnings(), ("fresh",)) == 0
    assert outcome(calls) == "0, ValueError: no warnings today, kept 1"


def test_a_missing_method_fails_and_releases_the_argument(mirvo, calls, no_leaks):
    class Bare(mirvo.IWarningCallback):
        pass

    assert calls.reverse_call(18, Bare(), ("fresh",)) == 0
    # the WarningInfo wrapper is in the record, the result cell stays empty
    assert outcome(calls) == "0, NotImplementedError: 'warning' abstract method should be implemented in subclasses, kept 1"


@pytest.mark.parametrize("returned, expected", [
    (True, "1, True, kept 2"),
    (False, "1, False, kept 2"),
    (1, "0, TypeError: can't build bool from 'int', kept 2"),
    (None, "0, TypeError: can't build bool from 'NoneType', kept 2"),
])
def test_bool_results_must_be_bools(mirvo, calls, returned, expected):
    class Filter(mirvo.IIndexFilter):
        def should_skip_index(self, index):
            self.index = index
            return returned

    class Criteria(mirvo.IRevisionCriteria):
        def is_match(self, revision):
            assert type(revision) is mirvo.Revision
            return returned

    index_filter = Filter()
    assert calls.reverse_call(12, index_filter, -4) == (1 if "1," in expected[:2] else 0)
    assert outcome(calls) == expected and index_filter.index == -4
    calls.reverse_call(17, Criteria(), ("fresh",))
    assert outcome(calls) == expected


def test_enumeration_results_arrive_as_their_value(mirvo, calls, no_leaks):
    loading, replacing = mirvo.loading, mirvo.replacing

    class Resources(loading.IResourceLoadingCallback):
        def resource_loading(self, args):
            return self.answer

    class Replacer(replacing.IReplacingCallback):
        def replacing(self, args):
            assert type(args) is replacing.ReplacingArgs
            return replacing.ReplaceAction.STOP

    resources = Resources()
    for answer, expected in [(loading.ResourceLoadingAction.SKIP, "1, 1, kept 2"),
                             (loading.ResourceLoadingAction.USER_PROVIDED, "1, 2, kept 2"),
                             (1, "0, TypeError: can't build ResourceLoadingAction value from 'int', kept 2"),
                             (None, "0, TypeError: can't build ResourceLoadingAction value from 'NoneType', kept 2"),
                             (replacing.ReplaceAction.SKIP,
                              "0, TypeError: can't build ResourceLoadingAction value from 'ReplaceAction', kept 2")]:
        resources.answer = answer
        calls.reverse_call(41, resources, ("fresh",))
        assert outcome(calls) == expected
    assert calls.reverse_call(76, Replacer(), ("fresh",)) == 1
    assert outcome(calls) == "1, 2, kept 2"


def test_a_class_result_lends_the_wrappers_handle(mirvo, managed, calls, no_leaks):
    class Plugin(mirvo.IDocumentProcessorPlugin):
        def to_document(self):
            return self.answer

    plugin = Plugin()
    for answer, expected in [(managed(mirvo.Document), "1, Tazvel.Mirvo.Document, kept 1"),
                             (None, "1, null, kept 1"),
                             ("doc", "0, TypeError: can't build Document value from 'str', kept 1")]:
        plugin.answer = answer
        calls.reverse_call(9, plugin, )
        assert outcome(calls) == expected
    del plugin


def test_stream_and_string_arguments(mirvo, calls, no_leaks):
    received = []

    class Plugin(mirvo.IDocumentProcessorPlugin):
        def load(self, stream, options):
            received.append((stream, options))

        def set_text_watermark(self, text, options):
            received.append((text, options))

    source = io.BytesIO(b"doc")
    assert calls.reverse_call(3, Plugin(), ("python", source), ("fresh",)) == 1
    assert calls.reverse_call(3, Plugin(), ("fresh",), None) == 1
    assert calls.reverse_call(7, Plugin(), "DRAFT", ("fresh",)) == 1
    (same, options), (managed_stream, none), (text, watermark) = received
    assert same is source and type(options) is mirvo.loading.LoadOptions
    assert managed_stream is not None and managed_stream is not source and none is None
    assert text == "DRAFT" and type(watermark) is mirvo.TextWatermarkOptions
    del received[:], same, options, managed_stream, watermark


def test_a_text_that_cannot_be_built_releases_the_options(mirvo, calls, no_leaks):
    class Plugin(mirvo.IDocumentProcessorPlugin):
        def set_text_watermark(self, text, options):
            raise AssertionError("not reached")

    assert calls.reverse_call(7, Plugin(), ("bad-str",), ("fresh",)) == 0
    assert outcome(calls).startswith("0, UnicodeDecodeError: ") and outcome(calls).endswith("kept 0")


@pytest.mark.parametrize("returned, expected", [
    (lambda: [io.BytesIO()], "1, kind 2 python, kept 2"),
    (lambda: (io.BytesIO(),), "1, kind 3 python, kept 2"),
    (lambda: None, "1, kind 0 null, kept 2"),
    (lambda: 7, "0, TypeError: can't build Array value from 'int', kept 2"),
])
def test_a_list_of_streams_result(mirvo, calls, returned, expected, no_leaks):
    class Plugin(mirvo.IDocumentProcessorPlugin):
        def to_pages(self, options):
            assert type(options) is mirvo.saving.FixedPageSaveOptions
            return returned()

    calls.reverse_call(6, Plugin(), ("fresh",))
    assert outcome(calls) == expected


def test_property_reads_and_writes(mirvo, calls, no_leaks):
    charts, mailmerging = mirvo.drawing.charts, mirvo.mailmerging

    class Point(charts.IChartDataPoint):
        explosion = 4
        invert_if_negative = False
        bubble_3d = 1  # not a bool

    class Source(mailmerging.IMailMergeDataSource):
        table_name = None

    point = Point()
    assert calls.reverse_call(19, point) == 1 and outcome(calls) == "1, 4, kept 1"
    assert calls.reverse_call(20, point, 9) == 1 and point.explosion == 9
    assert calls.reverse_call(22, point, 5) == 1 and point.invert_if_negative is True
    assert calls.reverse_call(24, point) == 0
    assert outcome(calls) == "0, TypeError: can't build bool from 'int', kept 1"
    source = Source()
    assert calls.reverse_call(48, source) == 1 and outcome(calls) == "1, None, kept 1"
    source.table_name = 3
    assert calls.reverse_call(48, source) == 0
    assert outcome(calls) == "0, TypeError: can't build String from 'int', kept 1"


def test_a_by_reference_value_comes_back_from_the_list(mirvo, calls, no_leaks):
    class Source(mirvo.mailmerging.IMailMergeDataSource):
        def get_value(self, name, value):
            if name == "empty":
                value.clear()
                return True
            value[0] = name.upper()
            return name != "missing"

    assert calls.reverse_call(46, Source(), "city") == 1 and outcome(calls) == "1, kind 2 'CITY', True, kept 3"
    assert calls.reverse_call(46, Source(), "missing") == 1 and outcome(calls) == "1, kind 2 'MISSING', False, kept 3"
    assert calls.reverse_call(46, Source(), "empty") == 0
    assert outcome(calls) == "0, IndexError: list index out of range, kept 3"

    class Clearing(mirvo.mailmerging.IMailMergeDataSource):
        def get_value(self, name, value):
            clearing_ints(value, 7)  # its conversion clears the list again
            return True

    assert calls.reverse_call(46, Clearing(), "city") == 0
    assert outcome(calls) == "0, RuntimeError: the list changed while its item 0 was converted, kept 3"


# what a Python get_value puts in the list, and the out value as the
# managed side reads it from the record: by the object conversion's kind,
# a str through the string reader, an int through the integer reader with
# its width, anything else kept as the Python object
@pytest.mark.parametrize("given, read", [
    ("text", "kind 2 'text'"),
    (2**63 + 1, "kind 5 9223372036854775809"),
    (-2**63, "kind 5 -9223372036854775808"),
    (2**64 - 1, "kind 5 18446744073709551615"),
    (2.5, "kind 6 2.500000"),
    (None, "kind 0 null"),
    (b"raw", "kind 3 <python>"),
    (decimal.Decimal("1.5"), "kind 7 <python>"),
])
def test_a_by_reference_value_is_read_as_the_managed_side_reads_it(mirvo, calls, given, read, no_leaks):
    class Source(mirvo.mailmerging.IMailMergeDataSource):
        def get_value(self, name, value):
            value[0] = given
            return True

    assert calls.reverse_call(46, Source(), "x") == 1 and outcome(calls) == "1, %s, True, kept 3" % read


# an out value the managed side cannot read fails the call, the reader's
# error kept as the cause
@pytest.mark.parametrize("given, error", [
    ("\ud800", r"not a string \(caused by UnicodeEncodeError: 'utf-16' codec can't encode character '\\ud800'"),
    (2**64, r"not an integer \(caused by TypeError: can't build integer value from 'int'\)$"),
])
def test_a_by_reference_value_the_managed_side_cannot_read_fails_the_call(mirvo, calls, given, error, no_leaks):
    class Source(mirvo.mailmerging.IMailMergeDataSource):
        def get_value(self, name, value):
            value[0] = given
            return True

    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.InvalidCastException\): " + error):
        calls.reverse_call(46, Source(), "x")
    logged = outcome(calls)
    assert logged.startswith("1, System.InvalidCastException: not a") and logged.endswith(", kept 3"), logged


def test_an_argument_that_cannot_be_wrapped_releases_the_others():
    # LoadOptions cannot bind: its wrapper for convert's second argument
    # cannot be made, and the output stream and save options behind it are
    # released, none twice.
    run_python("""
        import gc, io, tzref, tazvel.mirvo as m
        tzref.hide("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Loading.WrpCs_LoadOpti_DB1688B5", "btp_TypeOf")
        class Converter(m.IDocumentConverterPlugin):
            def convert(self, *args):
                raise AssertionError("not reached")
        gc.collect()
        start, bad = tzref.live_handles(), tzref.counter("bad_frees")
        tzref.log_enable(True)
        assert tzref.reverse_call(0, Converter(), ("python", io.BytesIO()), ("fresh",), ("fresh",), ("fresh",)) == 0
        entry = tzref.log()[-1]
        assert "0, TypeError: " in entry and entry.endswith("kept 1)"), entry
        gc.collect()
        assert (tzref.live_handles(), tzref.counter("bad_frees")) == (start, bad)
    """).check()


# ------------------------------------------- the document's own call backs

def test_tree_changes_call_the_documents_node_changing_callback(mirvo, calls, no_leaks):
    heard = []

    class Changes(mirvo.INodeChangingCallback):
        def node_inserting(self, args): heard.append(("inserting", args.action, args.old_parent, args.new_parent))
        def node_inserted(self, args): heard.append(("inserted", args.action, args.old_parent, args.new_parent))
        def node_removing(self, args): heard.append(("removing", args.action, args.old_parent, args.new_parent))
        def node_removed(self, args): heard.append(("removed", args.action, args.old_parent, args.new_parent))

    doc = mirvo.Document()
    section = mirvo.Section(doc)
    doc.append_child(section)  # no callback yet: nothing is called back
    assert not [e for e in calls.log() if "ReverseCall" in e]
    doc.node_changing_callback = Changes()
    paragraph = mirvo.Paragraph(doc)
    section.append_child(paragraph)
    section.remove_child(paragraph)
    insert, remove = mirvo.NodeChangingAction.INSERT, mirvo.NodeChangingAction.REMOVE
    assert [(name, action, old is None, new is None) for name, action, old, new in heard] == [
        ("inserting", insert, True, False), ("inserted", insert, True, False),
        ("removing", remove, False, True), ("removed", remove, False, True)]
    assert [e.split("(")[0].rsplit("_000_", 1)[1] for e in calls.log() if "ReverseCall" in e] == [
        "node_inserting", "node_inserted", "node_removing", "node_removed"]
    doc.node_changing_callback = None
    del heard[:], doc, section, paragraph


def test_a_refusing_callback_fails_the_change(mirvo, calls, no_leaks):
    class Refuses(mirvo.INodeChangingCallback):
        def node_inserting(self, args):
            raise PermissionError("read-only document")

    doc = mirvo.Document()
    doc.node_changing_callback = Refuses()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(Tazvel\.Braxil\.Interop\.PythonException\): "
                                           r"PermissionError: read-only document$"):
        doc.append_child(mirvo.Section(doc))
    assert doc.first_child is None
    doc.node_changing_callback = None
    del doc


@pytest.mark.parametrize("entry, helper", [("btp_CastTo", "_cast_to"), ("btp_CastAs", "_cast_as"),
                                           ("btp_IsAssignable", "_is_assignable")])
def test_a_managed_failure_in_a_cast_helper_is_raised(mirvo, managed, tzref, no_leaks, entry, helper):
    style = managed(mirvo.Style)
    tzref.throw_on("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_IWarning_0F7060BE", entry, "System.InvalidCastException", "no")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidCastException\): no$"):
        getattr(mirvo.IWarningCallback, helper)(style)
    del style


def test_a_bound_instance_fills_a_by_reference_list(mirvo, managed, tzref, no_leaks):
    import _wrapprobe

    tzref.define_type("Tazvel.Test.Source", "System.Object", 0, "Tazvel.Mirvo.MailMerging.IMailMergeDataSource")
    source = mirvo.mailmerging.IMailMergeDataSource._cast_to(
        _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.Source"), mirvo.Style)).value
    class Items(list):
        pass

    # the out value replaces item 0 or goes into an empty list; only an exact list is taken
    for given, after in [(["old"], [None]), ([], [None]), (["old", "kept"], [None, "kept"])]:
        assert source.get_value("city", given) is False and given == after
        assert source.get_value(field_name="city", field_value=given) is False and given == after
    for refused in [Items(["old"]), ("old",), None]:
        with pytest.raises(TypeError, match=r"^argument should be empty list, not '%s'$" % type(refused).__name__):
            source.get_value("city", refused)
    with pytest.raises(NotImplementedError, match=r"^'table_name' abstract property should be implemented"):
        type("Source", (mirvo.mailmerging.IMailMergeDataSource,), {})().table_name
    assert source.table_name == ""
    del source
