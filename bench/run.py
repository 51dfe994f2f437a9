"""Benchmarks of the bound members against a plain extension type doing the
same Python-side work without a managed call. Prints ns per operation and
the ratio to the baseline. Not a test: nothing here gates anything.

    ./dev bench [--quick]
"""
import os
import sys
import timeit

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("TAZVEL_BUILD_DIR") or os.path.join(HERE, "..", "build")
sys.path.insert(0, os.path.join(BUILD, "testmods"))

import _benchbase  # noqa: E402
import _wrapprobe  # noqa: E402
import tazvel.mirvo as m  # noqa: E402
import tzref  # noqa: E402


def managed(cls, name=None):
    return _wrapprobe.wrap_sealed(tzref.new_object(name or "Tazvel.Mirvo." + cls.__name__), cls)


def cases():
    plain = _benchbase.Plain()
    plain.name = "x"
    bookmark = managed(m.Bookmark)
    bookmark.name = "x"
    start = managed(m.BookmarkStart)
    collection = managed(m.BookmarkCollection)
    yield "property read", lambda: bookmark.name, lambda: plain.name
    yield "property write", lambda: setattr(bookmark, "name", "x"), lambda: setattr(plain, "name", "x")
    doc = managed(m.Document)
    yield "method, two arguments", lambda: doc.protect(m.ProtectionType.READ_ONLY, "pw"), lambda: plain.two("me", 1)
    yield ("overloads, last one fits", lambda: collection.remove("name"), lambda: plain.overloaded("name"))
    yield "result wrapped and freed", lambda: bookmark.bookmark_start, plain.make
    yield "enumeration result", lambda: start.node_type, lambda: plain.member(m.NodeType)


def measure(fn, quick):
    number = 2000 if quick else 20000
    best = min(timeit.repeat(fn, number=number, repeat=3 if quick else 5))
    return best / number * 1e9


def main():
    quick = "--quick" in sys.argv
    print("%-28s %12s %12s %8s" % ("operation", "bound ns", "baseline ns", "ratio"))
    for label, bound, baseline in cases():
        b = measure(bound, quick)
        p = measure(baseline, quick)
        print("%-28s %12.1f %12.1f %8.2f" % (label, b, p, b / p))


if __name__ == "__main__":
    main()
