"""Every registered type of both binding modules, the cast API and
BytesAsStream, called with hostile values (hostile.py): each call returns or
raises an ordinary exception; no SystemError, no unraisable exception, and
every managed handle the calls made is released again. The sweep runs in
shards, each in a fresh interpreter of its own, which together run every
unit of it once. TZ_SWEEP_ROUNDS scales the drawings per member."""
import json
import os
import subprocess
import sys

import pytest

from conftest import BUILD, base_env

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFESTS = [os.path.join(BUILD, "gen", module, "manifest.json") for module in ("mirvo", "vistrel")]
SHARDS = 8


@pytest.mark.first
@pytest.mark.parametrize("shard", range(SHARDS))
def test_every_type_survives_hostile_values(shard):
    completed = subprocess.run([sys.executable, os.path.join(HERE, "hostile.py"), str(shard), str(SHARDS), *MANIFESTS],
                               env=base_env(), capture_output=True, timeout=600)
    stdout, stderr = completed.stdout.decode(errors="replace"), completed.stderr.decode(errors="replace")
    assert completed.returncode == 0, f"exit {completed.returncode}\n{stdout[-2000:]}\n{stderr[-4000:]}"
    report = json.loads(stdout.strip().splitlines()[-1])
    # every shard does its share: the whole sweep makes more than 100000
    # calls and arms more than 100 entries
    assert report["calls"] > 100000 // SHARDS and report["armed"] > 100 // SHARDS, report
    # the sweep reaches its members: most hostile calls are refused, some pass
    assert 0 < report["errors"] < report["calls"], report
    assert report["armed_reached"] > 100 // SHARDS, "the armed managed throws were not reached"
    assert report["system_errors"] == [], "\n".join(report["system_errors"][:40])
    assert report["unraisable"] == [], "\n".join(report["unraisable"][:40])
    assert report["leaked"] == 0, report
    assert report["bad_frees"] == 0, report
