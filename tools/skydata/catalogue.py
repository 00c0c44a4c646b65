"""Readers for the JPL small-body files: the 2024 NEO catalogue and the CNEOS close-approach table."""

import csv
import datetime
import os
import re

from kepler import Orbit

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
MONTH_NUMBER = {m: i + 1 for i, m in enumerate(MONTHS)}
UNIX_EPOCH_JD = 2440587.5


def neows_id(spkid):
    """The small-body id in the form the NeoWs service and JPL's lookup links use.

    The 2024 catalogue writes numbered asteroids as 20000000 + number; NeoWs (and older SBDB
    records) write 2000000 + number. Both resolve at JPL; we keep the NeoWs form so week files
    downloaded from the service and ours find the same provenance records."""
    s = int(spkid)
    if 20000000 <= s < 21000000:
        return str(2000000 + (s - 20000000))
    return str(s)


def designation_of(full_name):
    """Provisional designation inside the parentheses of a full name, or None."""
    m = re.search(r"\(([^)]+)\)", full_name)
    return m.group(1).strip() if m else None


def number_of(full_name):
    m = re.match(r"^\s*(\d+)\b", full_name)
    return int(m.group(1)) if m else None


class Body:
    __slots__ = ("spkid", "id", "full_name", "designation", "number", "hazardous", "h", "orbit")


def load_catalogue(data_dir):
    """Every catalogued near-Earth asteroid with a full name, keyed by the catalogue's spkid."""
    names = {}
    with open(os.path.join(data_dir, "sbdb-neo-names-2024.csv"), newline="") as f:
        for row in csv.DictReader(f, skipinitialspace=True):
            spk = row["spkid"].strip()
            if spk and spk != "0":
                names[spk] = row["full_name"].strip()

    bodies = {}
    with open(os.path.join(data_dir, "sbdb-neo-orbits-2024.csv"), newline="") as f:
        for row in csv.DictReader(f):
            spk = row["spkid"].strip()
            if spk not in names:
                continue  # a handful of the newest entries have no full name to show
            b = Body()
            b.spkid = spk
            b.id = neows_id(spk)
            b.full_name = names[spk]
            b.designation = designation_of(b.full_name)
            b.number = number_of(b.full_name)
            b.hazardous = row["pha"].strip() == "Y"
            b.h = float(row["H"]) if row["H"].strip() else None
            b.orbit = Orbit(float(row["a"]), float(row["e"]), float(row["i"]), float(row["om"]),
                            float(row["w"]), float(row["ma"]), float(row["epoch"]))
            bodies[spk] = b
    return bodies


def index_bodies(bodies):
    """Lookup tables: provisional designation -> body, number -> body."""
    by_des, by_num = {}, {}
    for b in bodies.values():
        if b.designation:
            by_des[b.designation] = b
        if b.number is not None:
            by_num[b.number] = b
    return by_des, by_num


def jd_of(dt):
    return UNIX_EPOCH_JD + (dt - datetime.datetime(1970, 1, 1)).total_seconds() / 86400.0


def datetime_of_jd(jd):
    return datetime.datetime(1970, 1, 1) + datetime.timedelta(days=jd - UNIX_EPOCH_JD)


class CneosApproach:
    __slots__ = ("object", "number", "designation", "when", "au", "v_rel", "h", "comet")


def parse_cneos_time(text):
    """'2029-Apr-13 21:46 ± < 00:01' -> datetime (TDB calendar date and minute)."""
    stamp = text.split("\u00b1")[0].strip()
    day, hm = stamp.split()
    y, mon, d = day.split("-")
    hh, mm = hm.split(":")
    return datetime.datetime(int(y), MONTH_NUMBER[mon], int(d), int(hh), int(mm))


def load_cneos(data_dir):
    out = []
    with open(os.path.join(data_dir, "cneos-close-approaches-1900-2200.csv"), newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        next(reader)
        for row in reader:
            a = CneosApproach()
            a.object = row[0].strip()
            packed = row[8].strip()
            a.comet = packed[:1] in ("c", "d")
            a.number = None if a.comet else number_of(a.object)
            a.designation = None if a.comet else designation_of(a.object)
            a.when = parse_cneos_time(row[1])
            a.au = float(row[2].split("|")[1])
            a.v_rel = float(row[4])
            a.h = float(row[6]) if re.match(r"^-?\d", row[6].strip()) else None
            out.append(a)
    return out


def designation_period(designation):
    """(year, half-month letter) of a provisional designation such as "2021 UP", or None."""
    m = re.match(r"^(\d{4}) ([A-Z])[A-Z]\d*$", designation or "")
    return (int(m.group(1)), m.group(2)) if m else None


def table_period(cneos):
    """The latest designation period in the CNEOS table: when the table was drawn up."""
    return max(p for p in (designation_period(a.designation) for a in cneos) if p)


def match_body(approach, by_des, by_num):
    if approach.number is not None and approach.number in by_num:
        return by_num[approach.number]
    if approach.designation and approach.designation in by_des:
        return by_des[approach.designation]
    return None
