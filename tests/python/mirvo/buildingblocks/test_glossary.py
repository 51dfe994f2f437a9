"""The glossary document and its building blocks: the enumerations with their
DEFAULT aliases, the block's values, the lookup by gallery, category and name,
the collection's items and array, and the validity the blocks share with the
node types they derive from."""
import uuid

import pytest

from conftest import (assert_assignment_refused, assert_bounded_items, assert_guarded, guard_outcomes,
                      logged_calls as calls, push_objects)

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_BuildingBlocks."
BLOCK = NS + "WrpCs_Building_AAFCD752"
GLOSSARY = NS + "WrpCs_Glossary_444EA27A"


@pytest.fixture(scope="module")
def bb(mirvo):
    return mirvo.buildingblocks


@pytest.mark.parametrize("name, size, first, last", [
    ("BuildingBlockBehavior", 3, "CONTENT", "PAGE"),
    ("BuildingBlockGallery", 38, "ALL", "WATERMARKS"),
    ("BuildingBlockType", 8, "NONE", "ALL"),
])
def test_the_enumerations_and_their_default(bb, name, size, first, last):
    e = getattr(bb, name)
    members = list(e)
    assert len(members) == size and [m.value for m in members] == list(range(size))
    assert (members[0].name, members[-1].name) == (first, last)
    assert e.DEFAULT is members[0] and e(0).name == first
    assert (bb.BuildingBlockGallery.NO_GALLERY, bb.BuildingBlockGallery.QUICK_PARTS) == (24, 25)


def test_a_block_is_made_in_a_glossary_or_without_one(mirvo, bb, tzref, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    glossary = bb.GlossaryDocument()
    blocks = [bb.BuildingBlock(glossary), bb.BuildingBlock(glossary_doc=None)]
    assert calls(tzref, GLOSSARY) == ["ctor_000_GlossaryDocument()"]
    assert calls(tzref, BLOCK) == ["ctor_000_BuildingBlock(Tazvel.Mirvo.BuildingBlocks.GlossaryDocument)",
                                   "ctor_000_BuildingBlock(null)"]
    for bad in ((), (1,), (glossary, glossary)):
        with pytest.raises(TypeError):
            bb.BuildingBlock(*bad)
    with pytest.raises(TypeError):
        bb.GlossaryDocument(glossary)
    assert bb.BuildingBlock.__base__ is mirvo.CompositeNode and bb.GlossaryDocument.__base__ is mirvo.DocumentBase
    assert bb.BuildingBlockCollection.__base__ is mirvo.NodeCollection
    del glossary, blocks


def test_the_values_of_a_block(bb, tzref, no_leaks):
    block = bb.BuildingBlock(None)
    assert block.gallery is bb.BuildingBlockGallery.ALL and block.behavior is bb.BuildingBlockBehavior.CONTENT
    tzref.log_enable(True)
    tzref.log_clear()
    block.behavior = bb.BuildingBlockBehavior.PAGE
    block.gallery = bb.BuildingBlockGallery.WATERMARKS
    block.type = bb.BuildingBlockType.AUTO_TEXT
    block.guid = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    block.category = None
    assert calls(tzref, BLOCK)[:3] == ["set_Behavior(2)", "set_Gallery(37)", "set_Type(6)"]
    assert calls(tzref, BLOCK)[4] == "set_Category(null)"
    assert block.guid == uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    assert block.type is bb.BuildingBlockType.AUTO_TEXT and block.behavior is bb.BuildingBlockBehavior.PAGE
    assert type(block.sections).__name__ == "SectionCollection" and type(block.first_section).__name__ == "Section"
    del block


@pytest.mark.parametrize("prop, value, error, message", [
    ("behavior", 1, TypeError, "^can't build BuildingBlockBehavior value from 'int'$"),
    ("gallery", "BuildingBlockType.ALL", TypeError,
     "^can't build BuildingBlockGallery value from 'BuildingBlockType'$"),
    ("type", None, TypeError, "^can't build BuildingBlockType value from 'NoneType'$"),
    ("guid", "00112233-4455-6677-8899-aabbccddeeff", TypeError, "^can't build Guid from 'str'$"),
    ("name", 5, TypeError, "^can't build String from 'int'$"),
    ("node_type", "DELETE", AttributeError, None),
    ("behavior", "DELETE", AttributeError,
     "^'tazvel.mirvo.buildingblocks.BuildingBlock' object does not support deletion of 'behavior' property$"),
    ("guid", "DELETE", AttributeError,
     "^'tazvel.mirvo.buildingblocks.BuildingBlock' object does not support deletion of 'guid' property$"),
])
def test_wrong_block_values_are_refused(bb, tzref, prop, value, error, message):
    if isinstance(value, str) and value.startswith("BuildingBlockType"):
        value = eval(value, vars(bb))
    block = bb.BuildingBlock(None)
    assert_assignment_refused(tzref, block, prop, value, error, message)


def test_a_block_is_looked_up_by_gallery_category_and_name(bb, tzref, no_leaks):
    glossary = bb.GlossaryDocument()
    tzref.log_enable(True)
    tzref.log_clear()
    found = glossary.get_building_block(bb.BuildingBlockGallery.QUICK_PARTS, None, "sig")
    again = glossary.get_building_block(name="sig", category="General", gallery=bb.BuildingBlockGallery.ALL)
    assert type(found) is bb.BuildingBlock and found is not again
    assert calls(tzref, GLOSSARY) == ["call_000_GetBuildingBlock(25, null, 'sig')",
                                      "call_000_GetBuildingBlock(0, 'General', 'sig')"]
    with pytest.raises(TypeError, match="^can't build BuildingBlockGallery value from 'int'$"):
        glossary.get_building_block(0, "General", "sig")
    with pytest.raises(TypeError):
        glossary.get_building_block(bb.BuildingBlockGallery.ALL, "General")
    del glossary, found, again


def test_the_collection_of_blocks(mirvo, bb, tzref, no_leaks):
    glossary = bb.GlossaryDocument()
    blocks = push_objects(tzref, glossary.building_blocks, "Tazvel.Mirvo.BuildingBlocks.BuildingBlock", "abc")
    assert type(blocks[2]) is bb.BuildingBlock and blocks.count == 3
    assert_bounded_items(blocks, 3)
    assert [type(n) for n in blocks] == [mirvo.Node] * 3  # the walk yields nodes
    with pytest.raises(TypeError):
        blocks[0] = bb.BuildingBlock(None)
    array = blocks.to_array()
    assert type(array).__name__ == "_ArrayWrapper_D2EF066E"
    assert type(glossary.first_building_block) is bb.BuildingBlock
    assert type(mirvo.Document().glossary_document) is bb.GlossaryDocument
    del glossary, blocks, array


def test_a_block_visits_through_the_managed_side(bb, tzref, no_leaks):
    block, glossary = bb.BuildingBlock(None), bb.GlossaryDocument()
    tzref.log_enable(True)
    tzref.log_clear()
    assert block.accept(None) in (True, False) and isinstance(glossary.accept_end(visitor=None), int)
    with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'int'$"):
        block.accept_start(1)
    assert calls(tzref, BLOCK) == ["call_000_Accept(null)"] and calls(tzref, GLOSSARY) == ["call_000_AcceptEnd(null)"]
    del block, glossary


@pytest.mark.parametrize("hidden, chained", [
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Composit_D09FE0DE.btp_TypeOf", True),
    (NS + "WrpCs_Building_AAFCD752.btp_IsAssignable", False),
])
def test_an_unusable_base_or_block_makes_no_block(hidden, chained):
    outcomes = guard_outcomes("""
        bb = m.buildingblocks
        attempts += [lambda: bb.BuildingBlock(None), lambda: bb.BuildingBlock._type_of()]
    """, hidden)
    assert_guarded(outcomes, hidden, chained)
