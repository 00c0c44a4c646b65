"""Checks the written week files the way the instrument reads them, plus our own stricter rules.

check_dataset() follows the instrument's week-file check step by step (same order, same
sentences); parse_feed() is the feed reader it relies on. check_week_file() adds what a built-in
week must also satisfy: its seven days, its object count, one approach per object, the NeoWs
field formats, and the objects its title names."""

import datetime
import json
import math
import re

from weeks import diameter_block

MONTH_NAMES = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def day_number(text):
    """Days since 1970-01-01 of a year-month-day text, or None."""
    tokens = text.strip().split("-")
    if len(tokens) != 3 or any(not t or not t.isdigit() or not t.isascii() for t in tokens):
        return None
    y, m, d = (int(t) for t in tokens)
    if not (1900 <= y <= 2200 and 1 <= m <= 12 and 1 <= d <= 31):
        return None
    try:
        return (datetime.date(y, m, d) - datetime.date(1970, 1, 1)).days
    except ValueError:
        return None


def month_label(text):
    tokens = text.strip().split("-")
    if len(tokens) != 3:
        return ""
    try:
        m = int(tokens[1])
    except ValueError:
        m = 0
    return MONTH_NAMES[min(max(m, 1), 12) - 1] + " " + tokens[0]


def _lenient_number(value):
    m = re.match(r"^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", str(value))
    return float(m.group(0)) if m else 0.0


def parse_feed(root):
    """(approaches, error) from an already parsed feed object."""
    neos = root.get("near_earth_objects") if isinstance(root, dict) else None
    if not isinstance(neos, dict):
        return [], "The feed has no near_earth_objects."
    out = []
    for _, objects in neos.items():
        if not isinstance(objects, list):
            continue
        for obj in objects:
            if not isinstance(obj, dict):
                continue
            cad = obj.get("close_approach_data")
            if not isinstance(cad, list) or not cad or not isinstance(cad[0], dict):
                continue
            entry = cad[0]
            rv = entry.get("relative_velocity")
            md = entry.get("miss_distance")
            kps = rv.get("kilometers_per_second") if isinstance(rv, dict) else None
            km = md.get("kilometers") if isinstance(md, dict) else None
            if kps is None or km is None:
                continue
            diameter = 0.0
            ed = obj.get("estimated_diameter")
            if isinstance(ed, dict) and isinstance(ed.get("kilometers"), dict):
                k = ed["kilometers"]
                diameter = (float(k.get("estimated_diameter_max", 0)) + float(k.get("estimated_diameter_min", 0))) * 0.5
            out.append({
                "name": str(obj.get("name", "")),
                "url": str(obj.get("nasa_jpl_url", "")),
                "hazardous": bool(obj.get("is_potentially_hazardous_asteroid", False)),
                "speedKmS": _lenient_number(kps),
                "missKm": _lenient_number(km),
                "time": float(entry.get("epoch_date_close_approach", 0) or 0),
                "diameterKm": diameter,
            })
    out.sort(key=lambda a: a["time"])
    if not out:
        return [], "The feed contained no usable close approaches."
    return out, ""


def check_dataset(text, default_title=""):
    """The instrument's week check: a dict of the result fields, "error" empty when playable."""
    r = {"title": default_title.strip(), "note": "", "monthLabel": "", "firstDay": "", "lastDay": "",
         "dayCount": 0, "objectCount": 0, "usableCount": 0, "schema": 0, "feed": [], "error": ""}
    if not text.strip():
        r["error"] = "That file is empty."
        return r
    try:
        root = json.loads(text)
    except ValueError as e:
        r["error"] = "That is not a readable JSON file: " + str(e).strip()
        return r
    if isinstance(root, dict) and isinstance(root.get("mirrow"), dict):
        header = root["mirrow"]
        r["schema"] = int(header.get("schema", 0) or 0)
        if r["schema"] > 1:
            r["error"] = ("That dataset was published for a newer version of this instrument. It asks for format "
                          "%d and this one reads 1." % r["schema"])
            return r
        for key in ("title", "note"):
            v = str(header.get(key, "")).strip()
            if v:
                r[key] = v
    neos = root.get("near_earth_objects") if isinstance(root, dict) else None
    if not isinstance(neos, dict):
        r["error"] = "That file has no near_earth_objects in it, so it is not a NASA close-approach feed."
        return r
    keys, count = [], 0
    for key, value in neos.items():
        if day_number(key) is None:
            r["error"] = ('"%s" is not a calendar date, so that file is not laid out by day the way a feed is.' % key)
            return r
        if not isinstance(value, list):
            r["error"] = "The entry for " + key + " is not a list of objects."
            return r
        count += len(value)
        keys.append(key)
    if not keys:
        r["error"] = "That file covers no days at all."
        return r
    keys.sort()
    r["firstDay"], r["lastDay"], r["dayCount"] = keys[0], keys[-1], len(keys)
    span = day_number(keys[-1]) - day_number(keys[0]) + 1
    if span > 7:
        r["error"] = ("That file covers %d days, from %s to %s. One week at a time is what the instrument plays."
                      % (span, keys[0], keys[-1]))
        return r
    if "element_count" in root and root["element_count"] is not None:
        if int(root["element_count"]) != count:
            r["error"] = ("That file says it holds %s objects but contains %d. It looks truncated."
                          % (root["element_count"], count))
            return r
    r["objectCount"] = count
    feed, err = parse_feed(root)
    r["feed"] = feed
    if err:
        r["error"] = err
        return r
    r["usableCount"] = sum(1 for a in feed if a["missKm"] > 0 and a["speedKmS"] > 0 and a["time"] != 0)
    if r["usableCount"] == 0:
        r["error"] = ("None of the objects in that file carry a distance, a speed and a time of closest approach, "
                      "so there is nothing in it to play.")
        return r
    if len(feed) >= 2 and not feed[0]["time"] < feed[-1]["time"]:
        r["error"] = "Every object in that file is timed to the same instant, so the week has no length for them to pass through."
        return r
    r["monthLabel"] = month_label(keys[0])
    if not r["title"]:
        r["title"] = "Week of " + keys[0]
    return r


FULL_DATE = re.compile(r"^(\d{4})-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-(\d{2}) (\d{2}):(\d{2})$")
NUMBER_TEXT = re.compile(r"^\d+\.\d+$")


def _close(a, b, rel=1e-6):
    return abs(a - b) <= rel * max(abs(a), abs(b), 1e-12)


def check_week_file(text, days, count, must_ids):
    """Problems (list of sentences) of one built-in week text; empty when it is good."""
    problems = []
    r = check_dataset(text, "")
    if r["error"]:
        return ["the instrument's check refuses it: " + r["error"]]
    root = json.loads(text)
    if "mirrow" in root:
        problems.append("it carries a mirrow header")
    if not isinstance(root.get("links"), dict):
        problems.append("it has no links object")
    if list(root["near_earth_objects"].keys()) != days:
        problems.append("its day keys are %s, not %s" % (list(root["near_earth_objects"].keys()), days))
    if r["objectCount"] != count or root.get("element_count") != count:
        problems.append("it holds %d objects (element_count %s), not %d" % (r["objectCount"], root.get("element_count"), count))
    if len(r["feed"]) != count or r["usableCount"] != count:
        problems.append("%d approaches parse and %d are usable, not %d" % (len(r["feed"]), r["usableCount"], count))

    seen_ids = []
    for day, objects in root["near_earth_objects"].items():
        for obj in objects:
            label = "%s %s" % (day, obj.get("name"))
            cad = obj.get("close_approach_data")
            if not isinstance(cad, list) or len(cad) != 1:
                problems.append(label + ": close_approach_data is not one entry")
                continue
            if "orbital_data" in obj:
                problems.append(label + ": has orbital_data")
            for key in ("id", "neo_reference_id"):
                if key in obj and not isinstance(obj[key], str):
                    problems.append(label + ": %s is not a string" % key)
            url = obj.get("nasa_jpl_url", "")
            m = re.search(r"sstr=([^&]*)", url)
            if not m or not m.group(1).strip():
                problems.append(label + ": web link has no sstr= id")
            elif "id" in obj and m.group(1) != obj["id"]:
                problems.append(label + ": web link id differs from id")
            seen_ids.append(m.group(1) if m else "")
            if not isinstance(obj.get("is_potentially_hazardous_asteroid"), bool):
                problems.append(label + ": hazard flag is not a boolean")
            h = obj.get("absolute_magnitude_h")
            if h is not None:
                if not isinstance(h, (int, float)) or isinstance(h, bool):
                    problems.append(label + ": absolute_magnitude_h is not a number")
                else:
                    want = diameter_block(h)
                    got = obj.get("estimated_diameter", {})
                    for unit in ("kilometers", "meters", "miles", "feet"):
                        for k in ("estimated_diameter_min", "estimated_diameter_max"):
                            g = got.get(unit, {}).get(k)
                            if not isinstance(g, (int, float)) or not _close(g, want[unit][k], 1e-6):
                                problems.append(label + ": estimated_diameter %s %s is %r" % (unit, k, g))
            e = cad[0]
            if e.get("orbiting_body") != "Earth":
                problems.append(label + ": orbiting_body is not Earth")
            if e.get("close_approach_date") != day:
                problems.append(label + ": close_approach_date differs from its day")
            fm = FULL_DATE.match(str(e.get("close_approach_date_full", "")))
            ms = e.get("epoch_date_close_approach")
            if not fm or not isinstance(ms, int):
                problems.append(label + ": bad close_approach_date_full or epoch")
            else:
                t = datetime.datetime(1970, 1, 1) + datetime.timedelta(milliseconds=ms)
                full = "%04d-%s-%02d %02d:%02d" % (t.year, MONTH_NAMES[t.month - 1], t.day, t.hour, t.minute)
                if full != e["close_approach_date_full"] or t.date().isoformat() != day:
                    problems.append(label + ": epoch %d does not match %s" % (ms, e["close_approach_date_full"]))
            rv, md = e.get("relative_velocity", {}), e.get("miss_distance", {})
            for block, keys in ((rv, ("kilometers_per_second", "kilometers_per_hour", "miles_per_hour")),
                                (md, ("astronomical", "lunar", "kilometers", "miles"))):
                for k in keys:
                    if not isinstance(block.get(k), str) or not NUMBER_TEXT.match(block[k]):
                        problems.append(label + ": %s is not a number text" % k)
            try:
                kps, kph = float(rv["kilometers_per_second"]), float(rv["kilometers_per_hour"])
                au, lunar, km = float(md["astronomical"]), float(md["lunar"]), float(md["kilometers"])
                if not (_close(kph, kps * 3600, 1e-8) and _close(km, au * 149597870.7, 1e-6)
                        and _close(lunar, km / 384400.0, 1e-6)):
                    problems.append(label + ": unit conversions disagree")
                if not (0 < au < 0.5 and 0 < kps < 80 and math.isfinite(km)):
                    problems.append(label + ": distance or speed out of range")
            except (KeyError, ValueError):
                pass
    for ident in must_ids:
        if ident not in seen_ids:
            problems.append("named object %s is missing" % ident)
    dupes = {i for i in seen_ids if seen_ids.count(i) > 1}
    if dupes:
        problems.append("objects listed twice: %s" % sorted(dupes))
    return problems
