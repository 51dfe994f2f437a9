"""Under Debian's debug interpreter (./dev dbg): repeated calls of every kind
of member leave the interpreter's total reference count where it was, on
their success and on their error paths."""
import gc
import io
import sys

import pytest

import _wrapprobe
from conftest import push_objects

pytestmark = pytest.mark.skipif(not hasattr(sys, "gettotalrefcount"), reason="needs a debug interpreter: ./dev dbg")

REPEAT = 300


def growth(call, measure):
    """What measure grows by over REPEAT calls, after a warm-up (caches,
    interned names and types made on first use): the smaller of two rounds in
    a row, since a container that resizes once (a dict's key table, a free
    list) can add a step of blocks in one round that a leak adds in both."""
    for _ in range(20):
        call()
    rounds = []
    for _ in range(2):
        gc.collect()
        before = measure()
        for _ in range(REPEAT):
            call()
        gc.collect()
        rounds.append(measure() - before)
    return min(rounds)


def refused(error, fn, *args):
    def call():
        try:
            fn(*args)
        except error:
            pass
        else:
            raise AssertionError("no %s from %r" % (error.__name__, fn))

    return call


def cases(m, halvex, tzref):
    """(name, call): a representative of every kind of member."""
    builder = m.DocumentBuilder()
    doc = m.Document()
    node = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Paragraph"), m.Node)
    paragraph = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Paragraph"), m.Paragraph)
    collection = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.NodeCollection"), m.NodeCollection)
    member = list(m.BreakType)[0]
    data = bytearray(b"stream bytes")
    class Callback(m.IHyphenationCallback):
        def request_dictionary(self, language):
            pass

    callback = Callback()

    def set_bold():
        builder.bold = True

    def set_document():
        builder.document = doc

    d = m.drawing
    markup = d.ShapeMarkupLanguage
    beyond = int.__new__(markup, 256)
    shape = d.Shape(doc, d.ShapeType.RECTANGLE)
    line = shape.signature_line
    ident = line.id
    image = shape.image_data
    stops = push_objects(tzref, shape.fill.gradient_stops, "Tazvel.Mirvo.Drawing.GradientStop", ["s0"])
    stop = stops[0]

    def set_guid():
        line.id = ident

    def set_item():
        stops[0] = stop

    def picture():
        image.set_image(io.BytesIO(data))
        return image.to_byte_array()

    # a merge and a replace that call Python back, their values read back
    mm = m.mailmerging
    merge = doc.mail_merge
    tzref.push_items(_wrapprobe.variant(merge)[1], ["TableStart:Rows", "Name", "TableEnd:Rows"])

    class Rows(mm.IMailMergeDataSource):
        table_name = "Rows"
        at = 0

        def move_next(self):
            self.at = (self.at + 1) % 2
            return self.at == 1

        def get_value(self, field_name, value):
            value[0] = field_name * 2
            return True

    class Merged(mm.IFieldMergingCallback):
        def field_merging(self, args):
            args.text = args.field_value

    merge.field_merging_callback = Merged()
    rows = Rows()
    text_doc = m.Document()
    m.DocumentBuilder(text_doc).write("cat")

    class Keep(m.replacing.IReplacingCallback):
        def replacing(self, args):
            args.replacement = "cat"
            return m.replacing.ReplaceAction.REPLACE

    options = m.replacing.FindReplaceOptions(Keep())

    # safe handles ordinary lookup finds, held for the call; a document
    # constructed again while a call is lent its handle
    import _probe_a

    _probe_a.import_tolmu()

    class Fresh:
        @property
        def _velqoru_handle(self):
            return _probe_a.safe_handle(tzref.new_object("Tazvel.Mirvo.Document"))

    class ByClass:
        _velqoru_handle = _probe_a.safe_handle(tzref.new_object("Tazvel.Mirvo.Document"))

    keep = m.ImportFormatMode(0)
    tzref.define_type("Tazvel.Test.Warnings", "System.Object", 0, "Tazvel.Mirvo.IWarningCallback")

    class Warnings(m.IWarningCallback):
        @property
        def _velqoru_handle(self):
            return _probe_a.safe_handle(tzref.new_object("Tazvel.Test.Warnings"))

    warnings = Warnings()
    source = m.Document()

    class Again:
        _velqoru_handle = _probe_a.safe_handle(tzref.new_object("Tazvel.Mirvo.ImportFormatOptions"))

        def __getattribute__(self, name):
            source.__init__()
            return object.__getattribute__(self, name)

    def set_warnings():
        doc.warning_callback = warnings
        doc.warning_callback = None

    return [
        ("property get, simple", lambda: builder.bold),
        ("property get, class", lambda: builder.font),
        ("property set, simple", set_bold),
        ("property set, class", set_document),
        ("property set, wrong type", refused(TypeError, setattr, builder, "bold", 1)),
        ("property delete", refused(AttributeError, delattr, builder, "bold")),
        ("method, no arguments", lambda: builder.writeln()),
        ("method, str", lambda: builder.write("text")),
        ("method, overloads", lambda: builder.insert_html("<b>x</b>", True)),
        ("method, overloads, class result", lambda: builder.insert_image(b"image", 1.0, 2.0)),
        ("method, stream", lambda: doc.save(io.BytesIO(), m.SaveFormat(list(m.SaveFormat)[1]))),
        ("method, wrong type", refused(TypeError, builder.write, 1)),
        ("method, no overload fits", refused(TypeError, builder.insert_image, object(), object())),
        ("constructor", lambda: m.DocumentBuilder()),
        ("constructor, overloads", lambda: m.DocumentBuilder(doc)),
        ("constructor, wrong type", refused(TypeError, m.DocumentBuilder, 1)),
        ("static method", lambda: m.ConvertUtil.point_to_pixel(1.5)),
        ("static method, overloads", lambda: m.ConvertUtil.point_to_pixel(1.5, 96.0)),
        ("static field get", lambda: m.Hyphenation.callback),
        ("static field set, Python object", lambda: m.Hyphenation.set_callback(callback)),
        ("enumeration, by value", lambda: m.BreakType(member.value)),
        ("enumeration, argument", lambda: builder.insert_break(member)),
        ("enumeration, result", lambda: m.FileFormatUtil.load_format_to_extension(m.LoadFormat(0))),
        ("iteration", lambda: list(paragraph)),
        ("items", lambda: [x for x in collection]),
        ("cast API", lambda: halvex.cast(m.Paragraph, node)),
        ("cast API, None", lambda: halvex.cast(m.Document, None)),
        ("cast API, refused", refused(ValueError, halvex.cast, m.Document, node)),
        ("as_of", lambda: halvex.as_of(node, m.Paragraph)),
        ("as_ method", lambda: node.as_paragraph()),
        ("BytesAsStream", lambda: halvex.BytesAsStream(data).read(4)),
        ("BytesAsStream, as argument", lambda: doc.save(halvex.BytesAsStream(data, "rw"), list(m.SaveFormat)[1])),
        ("enumeration, byte wide", lambda: markup._cast_to(markup.VML._as_uni_enum())),
        ("enumeration, beyond its byte", refused(OverflowError, beyond.get_type)),
        ("property get, graphics value", lambda: shape.bounds),
        ("property set, Guid", set_guid),
        ("item assignment", set_item),
        ("stream read back as bytes", picture),
        ("mail merge, Python data source and callback", lambda: merge.execute_with_regions(rows)),
        ("find and replace, Python callback", lambda: text_doc.range.replace("cat", "dog", options)),
        ("class argument, fresh safe handle", lambda: doc.append_document(Fresh(), keep)),
        ("class argument, class attribute safe handle", lambda: doc.append_document(ByClass(), keep)),
        ("interface argument, fresh safe handle", set_warnings),
        ("argument constructed again during the call", lambda: doc.append_document(source, keep, Again())),
    ]


@pytest.fixture(scope="module")
def every_case(mirvo):
    import tazvel.halvex as halvex
    import tzref

    return dict(cases(mirvo, halvex, tzref))


NAMES = [
    "property get, simple", "property get, class", "property set, simple", "property set, class",
    "property set, wrong type", "property delete", "method, no arguments", "method, str", "method, overloads",
    "method, overloads, class result", "method, stream", "method, wrong type", "method, no overload fits",
    "constructor", "constructor, overloads", "constructor, wrong type", "static method", "static method, overloads",
    "static field get", "static field set, Python object", "enumeration, by value", "enumeration, argument",
    "enumeration, result", "iteration", "items", "cast API", "cast API, None", "cast API, refused", "as_of",
    "as_ method", "BytesAsStream", "BytesAsStream, as argument", "enumeration, byte wide",
    "enumeration, beyond its byte", "property get, graphics value", "property set, Guid", "item assignment",
    "stream read back as bytes", "mail merge, Python data source and callback", "find and replace, Python callback",
    "class argument, fresh safe handle", "class argument, class attribute safe handle",
    "interface argument, fresh safe handle", "argument constructed again during the call",
]


@pytest.mark.parametrize("name", NAMES)
def test_repeated_calls_keep_no_objects(every_case, name):
    assert growth(every_case[name], sys.getallocatedblocks) < REPEAT // 4


@pytest.mark.parametrize("name", NAMES)
def test_repeated_calls_keep_the_total_reference_count(every_case, name):
    assert growth(every_case[name], sys.gettotalrefcount) < REPEAT // 4
