"""The typed array, list and IList wrappers of both binding modules whose
managed host lacks an entry, each in a fresh interpreter: the type's own
gate raises the host's binding message, and a failed dependency (the
element's enumerable host, the IList's collection host) raises "one or more
refereced type is not initialized" caused by that host's message."""
import pytest

from conftest import guard_outcomes

GENERIC = "Tazvel.Braxil.Generic."
NOT_INITIALIZED = "one or more refereced type is not initialized"
MISSING = ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - Method '%s' not found "
           "(error=-2146233069)")

# (module, wrapper type, hidden host class and entry, whether the type's own host is the one hidden)
CASES = [
    ("tazvel.mirvo", "_ArrayWrapper_1C150A13", "SiApiArray_1C150A13.SqLength", True),
    ("tazvel.mirvo", "_ArrayWrapper_1C150A13", "SiApiEnumerable_1C150A13.GetEnumerator", False),
    ("tazvel.mirvo", "_ListWrapper_1C150A13", "SiApiList_1C150A13.EnsureCapacity", True),
    ("tazvel.mirvo", "_ListWrapper_1C150A13", "SiApiEnumerable_1C150A13.GetEnumerator", False),
    ("tazvel.mirvo", "_IListWrapper_9ADA0D0F", "SiApiCntList_9ADA0D0F.SqGetItem", True),
    ("tazvel.mirvo", "_IListWrapper_9ADA0D0F", "SiApiCntCollection_9ADA0D0F.SqLength", False),
    ("tazvel.vistrel", "_ArrayWrapper_9191706B", "SiApiArray_9191706B.btp_IsAssignable", True),
    ("tazvel.vistrel", "_ArrayWrapper_9191706B", "SiApiEnumerable_9191706B.GetEnumerator", False),
]
ASSEMBLIES = {"tazvel.mirvo": "Selvix.Tazvel.Mirvo", "tazvel.vistrel": "Selvix.Tazvel.Vistrel"}


@pytest.mark.parametrize("module, name, hidden, own", CASES, ids=["%s %s without %s" % c[:3] for c in CASES])
def test_a_generic_wrapper_whose_host_lacks_an_entry_is_refused_by_its_gate(module, name, hidden, own):
    host, entry = hidden.rsplit(".", 1)
    message = MISSING % (GENERIC + host, ASSEMBLIES[module], entry)
    outcomes = guard_outcomes(f"""
        import importlib
        wrapper = getattr(importlib.import_module({module!r})._braxil._generic, {name!r})
        attempts += [wrapper, wrapper._type_of, lambda: wrapper._is_assignable(None)]
        """, GENERIC + hidden)
    # the type's own gate raises the host's message with no cause, a
    # dependency's the chained one
    assert outcomes == [(message, "None") if own else (NOT_INITIALIZED, message)] * 3
