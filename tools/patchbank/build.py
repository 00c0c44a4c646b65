#!/usr/bin/env python3
"""Writes the three factory banks into resources/banks/ from the recipes in bank1.py, bank2.py and bank3.py.

    python3 tools/patchbank/build.py                 # write the banks
    python3 tools/patchbank/build.py --check         # only verify that the written banks are up to date
    python3 tools/patchbank/build.py --trim FILE     # fold a measurement report into trims.json, then write

Every sound stores the full key set of its bank (93, 91 or 107 patchable parameters), the values it does not set
written as their defaults. Switches and choices are stored as their texts, the rest as numbers in their units.
The order inside a bank interleaves the categories evenly, so browsing a bank moves between kinds of sound.

trims.json holds per-sound level corrections in dB found by rendering every sound through the engine: the
factory-bank measurement test writes what it measured when TORVIK_PATCH_REPORT names a file,

    TORVIK_PATCH_REPORT=report.json build/tests/torvik_tests --gtest_filter='FactorySounds*'
    python3 tools/patchbank/build.py --trim build/report.json

and --trim moves every sound's held chord to its category's loudness (LOUDNESS below), never letting the chord's or
the single note's peak pass PEAK_TARGET nor "level" leave its range. Sounds that only their loudness tells apart
are kept at least LIKENESS_MARGIN apart by nudging one of them by up to NUDGE_LIMIT dB. The level is the last gain
of the output chain, so a trim moves every level the report holds by the same dB and the result can be predicted;
--trim prints that prediction. A report measured after a --trim gives trims within 0.1 dB of the ones it has.
An older report holding only a peak per sound only lowers the sounds whose peak passed the target.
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

# The loudest sample a sound may reach with the measurement's chord or single note (about -3 dBFS).
PEAK_TARGET = 0.55

# The held chord's RMS in dB each category is trimmed to. Basses, leads and brass sit above the pads: their energy
# is low, narrow or a single voice, and they must not sound quieter than the pads beside them. Most basses and
# leads are mono and already need the top of the level range to come near their target, so the rest of the set
# sits a dB below where it could, keeping them level with it.
LOUDNESS = {"PD": -21.0, "KY": -21.0, "SO": -21.0, "OR": -20.0, "BR": -19.0, "LD": -19.0, "BS": -19.0}

# The likeness distance (the measurement test's) every pair of sounds keeps at least, and the most a sound is moved
# away from its category's loudness to keep it.
LIKENESS_MARGIN = 1.5
NUDGE_LIMIT = 2.0

LEVEL_RANGE = (params.ROWS["level"][1], params.ROWS["level"][2])
NUM_BANDS = 6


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


def recipes():
    """Every sound's category and the level its recipe gives it before any trim, by name."""
    found = {}
    for _, module, _, _ in LAYOUT:
        for category, sounds in module.CATEGORIES:
            for name, settings in sounds:
                found[name] = (category, settings.get("level", params.default("level")))
    return found


def likeness(a, b):
    """How far apart two measured sounds are for a listener; at or below 1 they are alike. The test's measure:
    loudness within 1 dB, brightness within a tenth of an octave, tail within 1.5 dB, onset within 20 %, each
    octave band within 1.5 dB."""
    d = max(abs(a["chordDb"] - b["chordDb"]), abs(a["noteDb"] - b["noteDb"])) / 1.0
    d = max(d, abs(a["centroid"] - b["centroid"]) / 0.1)
    d = max(d, abs(a["tailDb"] - b["tailDb"]) / 1.5)
    d = max(d, abs(math.log((a["onsetSeconds"] + 0.01) / (b["onsetSeconds"] + 0.01))) / 0.18)
    for band in range(NUM_BANDS):
        d = max(d, abs(a["bandsDb"][band] - b["bandsDb"][band]) / 1.5)
    return d


PEAKS = ("peak", "chordPeak", "notePeak", "settledPeak")
LEVELS = ("chordDb", "noteDb", "settledDb")


def peak_of(entry):
    """The loudest sample of the chord, the single note and the long-held chord."""
    return max(entry.get(key, 0.0) for key in PEAKS)


def loudness_of(entry):
    """The held chord's loudness: the measurement's chord, or the long-held one where a slow swell is still rising
    when the measurement's chord ends."""
    return max(entry["chordDb"], entry.get("settledDb", entry["chordDb"]))


def shifted(entry, db):
    """The measurements of a sound played db louder: the levels and peaks move, nothing else does."""
    moved = dict(entry)
    gain = 10.0 ** (db / 20.0)
    for key in LEVELS:
        if key in entry:
            moved[key] = entry[key] + db
    for key in PEAKS:
        if key in entry:
            moved[key] = entry[key] * gain
    return moved


def level_steps(lo, hi):
    """The stored levels (tenths of a dB) from lo to hi."""
    return [step / 10.0 for step in range(math.ceil(lo * 10.0 - 1e-6), math.floor(hi * 10.0 + 1e-6) + 1)]


def loudness_trims(report, trims):
    """New trims that move every reported sound to its category's loudness within the peak and level limits, and
    the measurements predicted with them."""
    sounds = recipes()
    unknown = sorted(set(report) - set(sounds))
    if unknown:
        raise ValueError(f"the report names sounds the banks do not have: {unknown}")

    placed = {}
    chosen = {}
    # Bank order, so the same report always gives the same trims.
    for name in sounds:
        if name not in report:
            continue
        entry = report[name]
        category, recipe_level = sounds[name]
        level_now = round(recipe_level + trims.get(name, 0.0), 1)
        peak_room = 20.0 * math.log10(PEAK_TARGET / max(peak_of(entry), 1e-9))
        lowest = LEVEL_RANGE[0]
        highest = min(LEVEL_RANGE[1], level_now + peak_room)
        wanted = level_now + LOUDNESS[category] - loudness_of(entry)
        best = min(max(wanted, lowest), highest)
        candidates = [x for x in level_steps(max(lowest, best - NUDGE_LIMIT), min(highest, best + NUDGE_LIMIT))]
        candidates.sort(key=lambda x: (abs(x - best), x))
        if not candidates:
            candidates = [round(best, 1)]

        def apart(level):
            moved = shifted(entry, level - level_now)
            return min((likeness(moved, other) for other in placed.values()), default=math.inf)

        level = next((x for x in candidates if apart(x) >= LIKENESS_MARGIN), None)
        if level is None:
            level = max(candidates, key=apart)
        chosen[name] = level
        placed[name] = shifted(entry, level - level_now)
        trims[name] = round(level - recipe_level, 1)
    return trims, placed, chosen


def summarise(report, predicted, chosen):
    """What --trim did, before and after, for whoever tunes the banks next."""
    sounds = recipes()

    def spread(values):
        return f"{min(values):6.1f} .. {max(values):6.1f}"

    lines = ["category  sounds  loudness dB before   loudness dB after    peak after"]
    for category in sorted(LOUDNESS):
        names = [n for n in predicted if sounds[n][0] == category]
        if names:
            lines.append(f"{category} {LOUDNESS[category]:6.1f}  {len(names):5d}  "
                         f"{spread([loudness_of(report[n]) for n in names])}    "
                         f"{spread([loudness_of(predicted[n]) for n in names])}    "
                         f"{max(peak_of(predicted[n]) for n in names):.3f}")
    off = [n for n in predicted if abs(loudness_of(predicted[n]) - LOUDNESS[sounds[n][0]]) > 0.05 + 1e-9]
    capped = [n for n in off if loudness_of(predicted[n]) < LOUDNESS[sounds[n][0]]
              and peak_of(predicted[n]) >= PEAK_TARGET * 0.985]
    at_top = [n for n in off if n not in capped and chosen[n] >= LEVEL_RANGE[1]]
    nudged = len(off) - len(capped) - len(at_top)
    names = list(predicted)
    closest = min((likeness(predicted[a], predicted[b]), a, b)
                  for i, a in enumerate(names) for b in names[i + 1:])
    lines.append(f"{len(off)} sounds away from their category's loudness: {len(capped)} held down by their peak, "
                 f"{len(at_top)} by the top of the level range, {nudged} nudged apart from a like sound")
    lines.append(f"levels {min(chosen.values()):.1f} .. {max(chosen.values()):.1f} dB; highest peak "
                 f"{max(peak_of(e) for e in predicted.values()):.3f}; closest pair {closest[0]:.2f} "
                 f"({closest[1]} / {closest[2]})")
    return "\n".join(lines)


def fold_report(report_path, trims):
    """Folds a measurement report into the trims. A report of full measurements sets every sound's loudness; a
    report of peaks alone only lowers the sounds whose peak passed the target, never raising one."""
    report = json.loads(pathlib.Path(report_path).read_text())
    if all(isinstance(entry, dict) for entry in report.values()):
        trims, predicted, chosen = loudness_trims(report, trims)
        print(summarise(report, predicted, chosen))
    else:
        for name, peak in report.items():
            peak = peak_of(peak) if isinstance(peak, dict) else peak
            if peak > PEAK_TARGET:
                trims[name] = round(trims.get(name, 0.0) - 20.0 * math.log10(peak / PEAK_TARGET) - 0.05, 1)
    TRIMS.write_text(json.dumps(dict(sorted(trims.items())), indent=2) + "\n")
    return trims


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="fail when the written banks differ from the recipes")
    parser.add_argument("--trim", metavar="FILE", help="a JSON report of the measurements by sound name")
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
