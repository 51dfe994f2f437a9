"""The enumerations of the one-call operations."""
import enum

import pytest


@pytest.mark.parametrize("name, members", [
    ("MergeFormatMode", ["MERGE_FORMATTING", "KEEP_SOURCE_FORMATTING", "KEEP_SOURCE_LAYOUT"]),
    ("SplitCriteria", ["PAGE", "SECTION_BREAK", "STYLE"]),
])
def test_members_count_up_from_zero(mirvo, name, members):
    cls = getattr(mirvo.lowcode, name)
    assert issubclass(cls, enum.IntEnum) and cls.__name__ == name
    assert [(m.name, m.value) for m in cls] == [(n, i) for i, n in enumerate(members)]
    assert cls._velqoru_asserttp() is Ellipsis
    with pytest.raises(ValueError):
        cls(3)
