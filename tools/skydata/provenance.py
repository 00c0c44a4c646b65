"""Discovery sites, discovery records, radar tracks and observation arcs of the played objects."""

import csv
import json
import math
import os
import re

from catalogue import designation_of, neows_id

# Discovery facts of the objects the built-in weeks are about, as published by the Minor Planet
# Center's discovery circumstances and JPL's small-body database. Only facts we are sure of are
# listed; radar tracks come solely from JPL records (see JPL_RECORDS).
# designation -> (date, MPC site code, credit)
PUBLISHED_DISCOVERIES = {
    "1937 UB": ("1937-Oct-28", "024", "K. Reinmuth"),                   # 69230 Hermes
    "1989 AC": ("1989-Jan-04", "010", "C. Pollas"),                     # 4179 Toutatis
    "1989 FC": ("1989-Mar-31", "675", "H. E. Holt and N. G. Thomas"),  # 4581 Asclepius
    "1991 BA": ("1991-Jan-18", "691", "J. V. Scotti (Spacewatch)"),
    "1994 XM1": ("1994-Dec-09", "691", "Spacewatch"),
    "1996 GT": ("1996-Apr-11", "691", "J. L. Montani (Spacewatch)"),    # 65803 Didymos
    "1998 QE2": ("1998-Aug-19", "704", "LINEAR"),
    "2001 FO32": ("2001-Mar-23", "704", "LINEAR"),
    "2002 MN": ("2002-Jun-17", "704", "LINEAR"),
    "2004 BL86": ("2004-Jan-30", "704", "LINEAR"),
    "2005 YU55": ("2005-Dec-28", "691", "R. S. McMillan (Spacewatch)"),
    "2010 AL30": ("2010-Jan-10", "704", "LINEAR"),
    "2012 DA14": ("2012-Feb-23", "J75", "La Sagra Sky Survey"),         # 367943 Duende
    "2012 TC4": ("2012-Oct-04", "F51", "Pan-STARRS"),
    "2015 TB145": ("2015-Oct-10", "F51", "Pan-STARRS"),
    "2019 OK": ("2019-Jul-24", "Y00", "SONEAR"),
}

# JPL SBDB API records shipped with Debian's python3-astroquery (test data of its jplsbdb module).
JPL_RECORDS = ["apophis.dat", "phaethon.dat", "67P.dat"]
ASTROQUERY_DATA = "/usr/lib/python3/dist-packages/astroquery/jplsbdb/tests/data"

# Radar dish names in JPL's radar astrometry -> MPC observatory code.
RADAR_DISHES = {"Arecibo": "251", "DSS 13": "252", "DSS 14": "253", "Haystack": "254", "Green Bank": "256", "DSS 25": "257"}

# Space-based discoverers: the site name used for them (they have no place on the map).
ORBITAL_DISCOVERERS = {"IRAS": "IRAS"}

# Sites named only by place in a JPL record -> MPC code of that observatory.
PLACE_CODES = {"Alma-Ata Observatory, Russia": "210"}


def load_mpc_sites(path):
    """MPC observatory code -> (name, east longitude in -180..180, geocentric latitude), in degrees."""
    sites = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if len(line) < 31 or not re.match(r"^[0-9A-Z]\d\d ", line):
                continue
            code, lon, rc, rs, name = line[0:3], line[4:13], line[13:21], line[21:30], line[30:].strip()
            try:
                lon, rc, rs = float(lon), float(rc), float(rs)
            except ValueError:
                continue  # space-based and roving codes carry no position
            if rc == 0.0 and rs == 0.0:
                continue
            if lon > 180.0:
                lon -= 360.0
            sites[code] = (name, lon, math.degrees(math.atan2(rs, rc)))
    return sites


def radar_tracks(record):
    """[(dish, number of observing days)] from a JPL record's radar astrometry."""
    days = {}
    for ob in record.get("radar_obs") or []:
        dish = ob.get("rcvr_name") or ob.get("xmit_name")
        if dish:
            days.setdefault(dish, set()).add(str(ob.get("epoch", ""))[:10])
    return [(dish, len(d)) for dish, d in sorted(days.items())]


def build_provenance(data_dir, bodies, astroquery_dir=ASTROQUERY_DATA, coast=None, log=print):
    mpc = load_mpc_sites(os.path.join(data_dir, "mpc-observatory-codes.html"))
    by_des = {b.designation: b for b in bodies.values() if b.designation}
    sites, objects, used_codes = {}, {}, set()

    def site_name(code):
        used_codes.add(code)
        return mpc[code][0]

    def dish_name(dish):
        return site_name(RADAR_DISHES[dish]) if dish in RADAR_DISHES else dish

    jpl_used = []
    for fname in JPL_RECORDS:
        path = os.path.join(astroquery_dir, fname)
        if not os.path.exists(path):
            log("  (missing %s: install python3-astroquery)" % path)
            continue
        with open(path, encoding="utf-8") as f:
            rec = json.load(f)
        disc, obj = rec.get("discovery") or {}, rec["object"]
        who = disc.get("who") or ""
        m = re.search(r"Discovered .*? by (.+?) at ", disc.get("discovery") or "")
        if m:
            who = m.group(1)
        code = disc.get("site")
        if who in ORBITAL_DISCOVERERS:
            site = ORBITAL_DISCOVERERS[who]
        elif code and code in mpc:
            site = site_name(code)
        elif disc.get("location") in PLACE_CODES:
            site = site_name(PLACE_CODES[disc["location"]])
        else:
            site = disc.get("location") or ""
        entry = {"site": site, "who": who, "date": disc.get("date", "")}
        radar = [[dish_name(d), n] for d, n in radar_tracks(rec)]
        if radar:
            entry["radar"] = radar
        objects[obj["spkid"]] = entry
        jpl_used.append("%s (%s)" % (obj["fullname"], fname))

    published_used = []
    for des, (date, code, who) in PUBLISHED_DISCOVERIES.items():
        body = by_des[des]
        if body.id in objects:
            continue
        objects[body.id] = {"site": site_name(code), "who": who, "date": date}
        published_used.append(body.full_name)

    for dish, code in RADAR_DISHES.items():
        used_codes.add(code)
    for code in sorted(used_codes):
        name, lon, lat = mpc[code]
        sites[name] = {"lon": round(lon, 4), "lat": round(lat, 4), "mpc": code}

    orbits = {}
    with open(os.path.join(data_dir, "sbdb-neos-2020.csv"), newline="") as f:
        for row in csv.DictReader(f):
            des = designation_of(row["full_name"])
            body = by_des.get(des)
            ident = body.id if body else neows_id(row["spkid"])

            def integer(text):
                return int(float(text)) if text.strip() else 0

            orbits[ident] = {"first": row["first_obs"].strip(), "last": row["last_obs"].strip(),
                             "obs": integer(row["n_obs_used"]), "arc": integer(row["data_arc"])}

    doc = {
        "note": ("Discovery sites and records, radar tracks and observation arcs of near-Earth objects, keyed by "
                 "the small-body id that follows sstr= in an approach's web link (JPL's id; numbered asteroids "
                 "as 2000000 + number). Discovery records exist only where a source below gives them."),
        "source": {
            "sites": "Minor Planet Center, list of observatory codes (latitude = atan2(rho sin phi', rho cos phi'))",
            "coast": "Natural Earth 1:110m land (public domain) from the npm package world-atlas 2.0.2, simplified",
            "objects_jpl": "JPL SBDB API records shipped in Debian's python3-astroquery test data: " + "; ".join(jpl_used),
            "objects_published": ("Published discovery circumstances (Minor Planet Center / JPL SBDB) of: "
                                  + "; ".join(published_used)),
            "radar": "JPL radar astrometry in the records above; count = observing days per receiving dish",
            "orbits": "JPL SBDB query of 2020 (first_obs, last_obs, n_obs_used, data_arc)",
        },
        "orbital_sites": sorted(set(ORBITAL_DISCOVERERS.values())),
        "sites": dict(sorted(sites.items())),
        "coast": coast or [],
        "objects": dict(sorted(objects.items(), key=lambda kv: int(kv[0]))),
        "orbits": dict(sorted(orbits.items(), key=lambda kv: int(kv[0]))),
    }
    return doc
