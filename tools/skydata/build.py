#!/usr/bin/env python3
"""Builds TORVIK's embedded sky data: the thirty built-in weeks, provenance.json and the fonts.

    python3 tools/skydata/build.py --data ../shared/data --out resources
    python3 tools/skydata/build.py --data ../shared/data --out resources --check   # check only

Needs only the Python 3 standard library. The coastline and the Inter fonts come from npm
packages, fetched with `npm pack` into a temporary folder (or read from --npm-dir); JetBrains
Mono and the JPL records come from Debian packages (fonts-jetbrains-mono, python3-astroquery).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import check  # noqa: E402
import coast  # noqa: E402
import provenance  # noqa: E402
import weeks  # noqa: E402
from weektable import WEEKS  # noqa: E402

NPM_PACKAGES = {"world-atlas": "world-atlas@2.0.2", "inter": "@expo-google-fonts/inter@0.4.2"}
JETBRAINS_MONO = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"
JETBRAINS_COPYRIGHT = "Copyright 2020 The JetBrains Mono Project Authors (https://github.com/JetBrains/JetBrainsMono)"


def log(text):
    print(text, flush=True)


def write_json(path, doc, compact=True):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        if compact:
            json.dump(doc, f, ensure_ascii=False, separators=(",", ":"))
        else:
            json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")
    os.replace(tmp, path)


# --------------------------------------------------------------------------------------------


def build_weeks(data_dir, out_dir):
    log("reading the catalogue and the CNEOS table")
    bodies = catalogue.load_catalogue(data_dir)
    by_des, by_num = catalogue.index_bodies(bodies)
    cneos = catalogue.load_cneos(data_dir)
    os.makedirs(os.path.join(out_dir, "weeks"), exist_ok=True)
    summary = []
    for ident, first_day, count, must in WEEKS:
        chosen, days, report = weeks.build_week(first_day, count, must, bodies, by_des, by_num, cneos, log)
        write_json(os.path.join(out_dir, "weeks", ident + ".json"), weeks.feed_json(chosen, days))
        report["id"] = ident
        report["count"] = count
        summary.append(report)
    return bodies, summary


def compare_with_cad(data_dir, out_dir):
    """How the two-body fill of the 2020 week compares with JPL's own close-approach list for 2020."""
    with open(os.path.join(data_dir, "cad-2020-within-0.5au.json"), encoding="utf-8") as f:
        cad = json.load(f)
    fields = cad["fields"]
    rows = [dict(zip(fields, r)) for r in cad["data"]]
    ident = [w for w in WEEKS if w[1].startswith("2020-")][0][0]
    with open(os.path.join(out_dir, "weeks", ident + ".json"), encoding="utf-8") as f:
        feed = json.load(f)
    dt_hours, rel_err, matched, total = [], [], 0, 0
    for objects in feed["near_earth_objects"].values():
        for obj in objects:
            if "(" not in obj["name"]:
                continue
            des = catalogue.designation_of(obj["name"])
            e = obj["close_approach_data"][0]
            au = float(e["miss_distance"]["astronomical"])
            if au < 0.05:
                continue  # from the CNEOS table, not computed
            total += 1
            t = e["epoch_date_close_approach"] / 86400000.0 + catalogue.UNIX_EPOCH_JD
            hits = [r for r in rows if r["des"] == des and abs(float(r["jd"]) - t) < 3.0]
            if hits:
                matched += 1
                r = hits[0]
                dt_hours.append(abs(float(r["jd"]) - t) * 24.0)
                rel_err.append(abs(au - float(r["dist"])) / float(r["dist"]))
    dt_hours.sort()
    rel_err.sort()
    result = {"week": ident, "computed": total, "found_in_jpl_list": matched,
              "median_time_error_hours": round(dt_hours[len(dt_hours) // 2], 2) if dt_hours else None,
              "max_time_error_hours": round(dt_hours[-1], 2) if dt_hours else None,
              "median_distance_error": round(rel_err[len(rel_err) // 2], 4) if rel_err else None,
              "max_distance_error": round(rel_err[-1], 4) if rel_err else None}
    log("two-body check against JPL's 2020 list: %s" % result)
    return result


def npm_package_dir(npm_dir, key, workdir):
    """The unpacked 'package' folder of one npm package, fetched with npm pack when not given."""
    if npm_dir:
        for name in os.listdir(npm_dir):
            full = os.path.join(npm_dir, name)
            if key in name and os.path.isdir(os.path.join(full, "package")):
                return os.path.join(full, "package")
    target = os.path.join(workdir, key)
    os.makedirs(target, exist_ok=True)
    out = subprocess.run(["npm", "pack", NPM_PACKAGES[key], "--silent"], cwd=target, check=True,
                         capture_output=True, text=True).stdout.strip().splitlines()[-1]
    with tarfile.open(os.path.join(target, out)) as tar:
        try:
            tar.extractall(target, filter="data")
        except TypeError:  # Python without extraction filters
            tar.extractall(target)
    return os.path.join(target, "package")


def build_fonts(inter_dir, out_dir):
    fonts = os.path.join(out_dir, "fonts")
    os.makedirs(fonts, exist_ok=True)
    shutil.copyfile(os.path.join(inter_dir, "400Regular", "Inter_400Regular.ttf"), os.path.join(fonts, "Inter-Regular.ttf"))
    shutil.copyfile(os.path.join(inter_dir, "600SemiBold", "Inter_600SemiBold.ttf"), os.path.join(fonts, "Inter-SemiBold.ttf"))
    shutil.copyfile(JETBRAINS_MONO, os.path.join(fonts, "JetBrainsMono-Regular.ttf"))
    with open(os.path.join(inter_dir, "LICENSE_FONT"), encoding="utf-8") as f:
        inter_licence = f.read()
    with open(os.path.join(fonts, "OFL-Inter.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(inter_licence)
    # The same SIL OFL 1.1 text under JetBrains Mono's own copyright line (as its name table states).
    body = inter_licence[inter_licence.index("This Font Software is licensed"):]
    with open(os.path.join(fonts, "OFL-JetBrainsMono.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(JETBRAINS_COPYRIGHT + "\n\n" + body)
    log("fonts written")


# --------------------------------------------------------------------------------------------


def run_checks(out_dir, bodies=None, data_dir=None):
    """Checks every week file and provenance.json; returns the number of problems."""
    if bodies is None:
        bodies = catalogue.load_catalogue(data_dir)
    by_des, _ = catalogue.index_bodies(bodies)
    failures = 0
    for ident, first_day, count, must in WEEKS:
        path = os.path.join(out_dir, "weeks", ident + ".json")
        _, days, _, _ = weeks.week_window(first_day)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        problems = check.check_week_file(text, days, count, [by_des[d].id for d in must])
        size = os.path.getsize(path)
        status = "ok" if not problems else "FAILED"
        log("  %s %s %s..%s %3d objects %6d bytes  %s" % (ident, status, days[0], days[-1], count, size, ""))
        for p in problems[:20]:
            log("      " + p)
        failures += len(problems)

    path = os.path.join(out_dir, "provenance.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    problems = []
    orbital = doc.get("orbital_sites", [])
    for ident, rec in doc.get("objects", {}).items():
        if not ident.isdigit():
            problems.append("object id %s is not a small-body id" % ident)
        if rec.get("site") not in doc["sites"] and rec.get("site") not in orbital:
            problems.append("object %s: site %s has no coordinates" % (ident, rec.get("site")))
        if not check.FULL_DATE.match(rec.get("date", "") + " 00:00"):
            problems.append("object %s: date %r is not in 1948-Jul-17 form" % (ident, rec.get("date")))
        for pair in rec.get("radar", []):
            if len(pair) != 2 or not isinstance(pair[1], int):
                problems.append("object %s: radar entry %r" % (ident, pair))
    for line in doc.get("coast", []):
        if len(line) < 2 or any(len(p) != 2 or not (-180 <= p[0] <= 180 and -90 <= p[1] <= 90) for p in line):
            problems.append("a coastline polyline is malformed")
    for ident, o in doc.get("orbits", {}).items():
        if not (isinstance(o.get("obs"), int) and isinstance(o.get("arc"), int)):
            problems.append("orbit %s has non-integer counts" % ident)
    # Every object with a published discovery record must be found under its small-body id.
    for d in provenance.PUBLISHED_DISCOVERIES:
        if by_des[d].id not in doc["objects"]:
            problems.append("%s has no discovery record" % by_des[d].full_name)
    log("  provenance.json: %d sites, %d coastline polylines, %d objects (%d with radar), %d orbits, %d orbital sites"
        % (len(doc["sites"]), len(doc["coast"]), len(doc["objects"]),
           sum(1 for r in doc["objects"].values() if r.get("radar")), len(doc["orbits"]), len(orbital)))
    for p in problems:
        log("      " + p)
    return failures + len(problems)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--data", required=True, help="folder of the source data (shared/data)")
    ap.add_argument("--out", required=True, help="resources folder to write")
    ap.add_argument("--npm-dir", help="folder holding already unpacked npm packs (skips npm pack)")
    ap.add_argument("--astroquery-dir", default=provenance.ASTROQUERY_DATA)
    ap.add_argument("--check", action="store_true", help="only check the files already written")
    ap.add_argument("--report", help="write the build report (JSON) here")
    args = ap.parse_args()

    if args.check:
        bad = run_checks(args.out, data_dir=args.data)
        log("all checks passed" if bad == 0 else "%d problems" % bad)
        return 0 if bad == 0 else 1

    bodies, summary = build_weeks(args.data, args.out)
    with tempfile.TemporaryDirectory() as work:
        atlas = npm_package_dir(args.npm_dir, "world-atlas", work)
        inter = npm_package_dir(args.npm_dir, "inter", work)
        lines = coast.coastline(os.path.join(atlas, "land-110m.json"))
        doc = provenance.build_provenance(args.data, bodies, args.astroquery_dir, lines, log)
        write_json(os.path.join(args.out, "provenance.json"), doc)
        build_fonts(inter, args.out)
    validation = compare_with_cad(args.data, args.out)
    if args.report:
        write_json(args.report, {"weeks": summary, "two_body_check_2020": validation}, compact=False)
    log("checking")
    bad = run_checks(args.out, bodies)
    log("all checks passed" if bad == 0 else "%d problems" % bad)
    return 0 if bad == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
