"""Where the stand-in must fail as a managed side does, cleanly, instead of hanging or aborting: an insertion that
its node-changing callback turned into a cycle, capacity beyond its memory, and reverse-call arguments that cannot
all be made."""
import pytest

from conftest import Claims, reverse_outcome

ANCESTOR = r"^Proxy error\(System.ArgumentException\): The node is an ancestor of the node it is inserted into.$"
OUT_OF_MEMORY = r"^Proxy error\(System.OutOfMemoryException\): Insufficient memory"


def test_an_insertion_the_callback_made_a_cycle_of_is_refused(mirvo, no_leaks):
    doc = mirvo.Document()
    section = mirvo.Section(doc)
    doc.append_child(section)
    parent, node = mirvo.Paragraph(doc), mirvo.Paragraph(doc)
    section.append_child(parent)

    class Reparents(mirvo.INodeChangingCallback):
        """Before node goes below parent, puts parent below node."""

        def node_inserting(self, args):
            if args.node == node:
                node.append_child(parent)

        def node_inserted(self, args):
            pass

    doc.node_changing_callback = Reparents()
    with pytest.raises(RuntimeError, match=ANCESTOR):
        parent.append_child(node)
    doc.node_changing_callback = None
    assert parent.parent_node == node and node.parent_node is None and list(node) == [parent] and list(parent) == []
    assert list(section) == [] and len(list(node.get_child_nodes(mirvo.NodeType.ANY, True))) == 1  # walks end
    del doc, section, parent, node


def test_reserving_capacity_keeps_to_the_stand_ins_memory(mirvo, no_leaks):
    pages = mirvo.Document().remove_blank_pages()  # a live list of ints
    pages.append(1)
    for length in (2**31 - 1, 2**20):  # with the item there, one beyond the limit
        with pytest.raises(RuntimeError, match=OUT_OF_MEMORY):
            pages.extend(Claims(length))
    with pytest.raises(TypeError, match="^integer argument expected, got 'str'$"):  # reserved, then read
        pages.extend(Claims(2**20 - 1))
    assert list(pages) == [1]
    del pages


def test_reverse_call_arguments_stop_at_the_first_that_fails(mirvo, logged, no_leaks):
    class Formatter(mirvo.fields.IFieldResultFormatter):
        def format_date_time(self, value, text, calendar):
            raise AssertionError("not reached")

    # FormatDateTime(datetime, str, enum): the date cannot be made, the text is not tried after it
    assert logged.reverse_call(32, Formatter(), -1, ("bad-str",), 0) == 0
    assert reverse_outcome(logged) == "0, ValueError: year 14614 is out of range, kept 0"

    class Converter(mirvo.IDocumentConverterPlugin):
        def convert(self, *args):
            raise AssertionError("not reached")

    # Convert(stream, LoadOptions, stream, SaveOptions): the handles made before a stale one are released
    stale = logged.new_object("Tazvel.Mirvo.Loading.LoadOptions")
    logged.free_handle(stale)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.NullReferenceException\)"):
        logged.reverse_call(0, Converter(), ("fresh",), ("fresh",), ("object", stale), ("fresh",))
