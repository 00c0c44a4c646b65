#!/usr/bin/env python3
"""Writes the three factory banks into resources/banks/ from the recipes in bank1.py, bank2.py and bank3.py.

    python3 tools/patchbank/build.py                 # write the banks
    python3 tools/patchbank/build.py --check         # only verify that the written banks are up to date
    python3 tools/patchbank/build.py --trim FILE     # fold measured peaks into trims.json, then write

Every sound stores the full key set of its bank (93, 91 or 107 patchable parameters), the values it does not set
written as their defaults. Switches and choices are stored as their texts, the rest as numbers in their units.
The order inside a bank interleaves the categories evenly, so browsing a bank moves between kinds of sound.

trims.json holds per-sound level corrections in dB found by rendering every sound through the engine (the
factory-bank measurement test writes the peaks it sees when TORVIK_PATCH_REPORT names a file).
"""

import argparse
import json
import math
import pathlib
import sys

import bank1
import bank2
import bank3
import params

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
BANKS = ROOT / "resources" / "banks"
TRIMS = HERE / "trims.json"

# (file, module, expected category counts, key set for ordinary sounds)
LAYOUT = [
    ("factory.json", bank1, {"KY": 20, "PD": 19, "SO": 14, "BS": 6, "BR": 4, "OR": 1}, params.KEYS_93),
    ("factory-2.json", bank2, {"PD": 22, "SO": 16, "KY": 12, "LD": 7, "OR": 3, "BS": 2, "BR": 1}, params.KEYS_91),
    ("factory-3.json", bank3, {"PD": 21, "SO": 18, "KY": 13, "OR": 3, "LD": 2, "BR": 2, "BS": 1}, params.KEYS_93),
]
FULL_IN_BANK_3 = 9

# The loudest sample a sound may reach with the measurement's chord; trims only ever lower a sound to get there.
PEAK_TARGET = 0.7


def interleave(categories, first=None):
    """Smooth weighted round robin over the categories: each appears spread evenly in proportion to its size."""
    queues = {code: list(sounds) for code, sounds in categories}
    weights = {code: len(sounds) for code, sounds in categories}
    total = sum(weights.values())
    credit = {code: 0 for code in weights}
    if first is not None:
        credit[first] = total
    order = []
    for _ in range(total):
        for code in credit:
            credit[code] += weights[code]
        code = max((c for c in credit if queues[c]), key=lambda c: credit[c])
        credit[code] -= total
        order.append((code,) + queues[code].pop(0))
    return order


def stored(pid, value):
    if pid == "transitSet" and isinstance(value, str):
        # Older sounds kept the wave set as text; both forms read back the same.
        if str(int(value)) != value or not 0 <= int(value) <= 511:
            raise ValueError(f"transitSet: {value!r} is not a wave set")
        return value
    return params.checked(pid, value)


def patch_object(name, category, settings, key_set, trims):
    settings = dict(settings)
    is_full = settings.pop("_full", False)
    keys = params.KEYS_107 if is_full else key_set
    unknown = [pid for pid in settings if pid not in params.ROWS]
    if unknown:
        raise ValueError(f"{name}: unknown parameters {unknown}")
    outside = [pid for pid in settings if pid not in keys]
    if outside:
        raise ValueError(f"{name}: {outside} are not stored by this bank's sounds")

    if name in trims:
        settings["level"] = round(settings.get("level", params.default("level")) + trims[name], 1)

    values = {}
    for pid in keys:
        try:
            values[pid] = stored(pid, settings.get(pid, params.default(pid)))
        except ValueError as error:
            raise ValueError(f"{name}: {error}") from None
    return {
        "format": "sorvane-patch",
        "version": 1,
        "name": name,
        "parameters": values,
        "category": category,
    }, is_full


def build(trims):
    texts = {}
    names = set()
    for file_name, module, counts, key_set in LAYOUT:
        categories = module.CATEGORIES
        found = {code: len(sounds) for code, sounds in categories}
        if found != counts:
            raise ValueError(f"{file_name}: category counts {found}, expected {counts}")

        first = "BS" if file_name == "factory.json" else None
        patches = []
        full = 0
        for category, name, settings in interleave(categories, first):
            if name.lower() in names:
                raise ValueError(f"{name}: the name is used twice")
            names.add(name.lower())
            patch, is_full = patch_object(name, category, settings, key_set, trims)
            full += is_full
            patches.append(patch)

        if full != (FULL_IN_BANK_3 if file_name == "factory-3.json" else 0):
            raise ValueError(f"{file_name}: {full} sounds store all 107 parameters")

        bank = {"format": "sorvane-bank", "version": 1, "patches": patches}
        texts[file_name] = json.dumps(bank, indent=2, ensure_ascii=False) + "\n"
    if len(names) != 187:
        raise ValueError(f"{len(names)} sounds, expected 187")
    return texts


def load_trims():
    return json.loads(TRIMS.read_text()) if TRIMS.exists() else {}


def fold_report(report_path, trims):
    """Lowers every sound whose measured peak passed the target; a sound is never raised."""
    report = json.loads(pathlib.Path(report_path).read_text())
    for name, peak in report.items():
        if peak > PEAK_TARGET:
            trims[name] = round(trims.get(name, 0.0) - 20.0 * math.log10(peak / PEAK_TARGET) - 0.05, 1)
    TRIMS.write_text(json.dumps(dict(sorted(trims.items())), indent=2) + "\n")
    return trims


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="fail when the written banks differ from the recipes")
    parser.add_argument("--trim", metavar="FILE", help="a JSON report of measured peaks by sound name")
    args = parser.parse_args()

    trims = load_trims()
    if args.trim:
        trims = fold_report(args.trim, trims)

    texts = build(trims)
    stale = []
    for file_name, text in texts.items():
        path = BANKS / file_name
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(file_name)
        else:
            BANKS.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
