"""Builds one week of close approaches as a NeoWs "feed" response.

A week holds every approach of the CNEOS table (within 0.05 au) dated inside its seven days,
then is filled up to its object count with the nearest two-body approaches of other catalogued
near-Earth asteroids."""

import datetime
import heapq
import math

from catalogue import MONTHS, datetime_of_jd, designation_period, jd_of, match_body, table_period
from kepler import AU_KM, EarthTrack, GAUSS_K

LUNAR_KM = 384400.0
MILES_PER_KM = 0.621371192
FEET_PER_KM = 3280.8398950
SAMPLE_STEP_DAYS = 0.25
CNEOS_LIMIT_AU = 0.05


class Approach:
    """One object's close approach, ready to write."""

    __slots__ = ("id", "name", "hazardous", "h", "when", "au", "v_rel", "source")


# --------------------------------------------------------------------------------------------
# Two-body minima


def _relative(body_state, earth_state):
    x, y, z, vx, vy, vz = body_state
    ex, ey, ez, evx, evy, evz = earth_state
    return x - ex, y - ey, z - ez, vx - evx, vy - evy, vz - evz


def _radial_rate(orbit, earth, jd):
    rx, ry, rz, vx, vy, vz = _relative(orbit.state(jd), earth.state(jd))
    return rx * vx + ry * vy + rz * vz


def true_minimum(orbit, earth, jd0, jd1, earth_grid):
    """Nearest interior minimum of geocentric distance in (jd0, jd1): (jd, au, km/s) or None.

    Samples d(r.r)/dt every six hours, then bisects each sign change from approaching to
    receding to well under a second."""
    best = None
    prev_t, prev_f = None, None
    for t, es in earth_grid:
        rx, ry, rz, vx, vy, vz = _relative(orbit.state(t), es)
        f = rx * vx + ry * vy + rz * vz
        if prev_f is not None and prev_f < 0.0 <= f:
            lo, hi = prev_t, t
            for _ in range(40):
                mid = 0.5 * (lo + hi)
                if _radial_rate(orbit, earth, mid) < 0.0:
                    lo = mid
                else:
                    hi = mid
            tm = 0.5 * (lo + hi)
            if jd0 < tm < jd1:
                rx, ry, rz, vx, vy, vz = _relative(orbit.state(tm), earth.state(tm))
                d = math.sqrt(rx * rx + ry * ry + rz * rz)
                if best is None or d < best[1]:
                    v = math.sqrt(vx * vx + vy * vy + vz * vz) * AU_KM / 86400.0
                    best = (tm, d, v)
        prev_t, prev_f = t, f
    return best


def lower_bound(orbit, earth_mid, jd_mid, half_span):
    """A distance no true minimum inside jd_mid +- half_span can be below (au)."""
    x, y, z, vx, vy, vz = orbit.state(jd_mid)
    rx, ry, rz, rvx, rvy, rvz = _relative((x, y, z, vx, vy, vz), earth_mid)
    v2 = rvx * rvx + rvy * rvy + rvz * rvz
    # Closest point of the straight-line relative motion within the window.
    s = 0.0 if v2 == 0.0 else max(-half_span, min(half_span, -(rx * rvx + ry * rvy + rz * rvz) / v2))
    lx, ly, lz = rx + rvx * s, ry + rvy * s, rz + rvz * s
    linear = math.sqrt(lx * lx + ly * ly + lz * lz)
    # Bound the bending of both paths by the Sun's pull over the half window; the body's
    # heliocentric distance cannot fall below (r - 0.1 au per day of travel).
    r = math.sqrt(x * x + y * y + z * z)
    speed = math.sqrt(vx * vx + vy * vy + vz * vz)
    r_min = max(r - speed * half_span, 0.05)
    accel = GAUSS_K * GAUSS_K * (1.0 / (r_min * r_min) + 1.05)
    return linear - 0.5 * accel * half_span * half_span


# --------------------------------------------------------------------------------------------
# Choosing a week's approaches


def found_after(body, period):
    """True when the object was designated after the CNEOS table was drawn up."""
    p = designation_period(body.designation)
    return p is not None and p > period


def week_window(first_day):
    start = datetime.datetime.fromisoformat(first_day)
    days = [(start + datetime.timedelta(days=k)).date().isoformat() for k in range(7)]
    return start, days, jd_of(start), jd_of(start + datetime.timedelta(days=7))


def round_minute(dt):
    return (dt + datetime.timedelta(seconds=30)).replace(second=0, microsecond=0)


def build_week(first_day, count, must, bodies, by_des, by_num, cneos, log):
    """The week's approaches (list of Approach) and a report dict."""
    return _build_week(first_day, count, must, bodies, by_des, by_num, cneos, table_period(cneos), log)


def _build_week(first_day, count, must, bodies, by_des, by_num, cneos, period, log):
    start, days, jd0, jd1 = week_window(first_day)
    day_set = set(days)
    chosen, taken = [], set()
    report = {"first_day": first_day, "cneos": 0, "propagated": 0, "named": {},
              "skipped_inside_cneos_limit": 0, "cneos_unmatched": []}

    for a in cneos:
        if a.when.date().isoformat() not in day_set:
            continue
        body = match_body(a, by_des, by_num)
        ap = Approach()
        ap.source = "cneos"
        ap.when = a.when
        ap.au = a.au
        ap.v_rel = a.v_rel
        if body is not None:
            ap.id, ap.name, ap.hazardous = body.id, body.full_name, body.hazardous
            ap.h = a.h if a.h is not None else body.h
            taken.add(body.spkid)
        else:
            ap.id, ap.name, ap.hazardous, ap.h = None, a.object, False, a.h
            report["cneos_unmatched"].append(a.object)
        chosen.append(ap)
    report["cneos"] = len(chosen)
    if len(chosen) > count:
        raise SystemExit("week %s: %d CNEOS approaches exceed its count %d" % (first_day, len(chosen), count))

    half = 0.5 * (jd1 - jd0)
    jd_mid = jd0 + half
    earth = EarthTrack(jd_mid)
    n_steps = int(round((jd1 - jd0) / SAMPLE_STEP_DAYS))
    grid = [(jd0 + k * SAMPLE_STEP_DAYS, earth.state(jd0 + k * SAMPLE_STEP_DAYS)) for k in range(n_steps + 1)]
    earth_mid = earth.state(jd_mid)

    def make(body, found):
        tm, d, v = found
        ap = Approach()
        ap.source = "two-body"
        ap.id, ap.name, ap.hazardous, ap.h = body.id, body.full_name, body.hazardous, body.h
        ap.when = round_minute(datetime_of_jd(tm))
        ap.au, ap.v_rel = d, v
        return ap

    # Named objects the CNEOS table has no approach for in this week (passes beyond 0.05 au).
    for des in must:
        body = by_des.get(des)
        if body is None:
            raise SystemExit("week %s: %s is not in the catalogue" % (first_day, des))
        if body.spkid in taken:
            continue
        found = true_minimum(body.orbit, earth, jd0, jd1, grid)
        if found is None:
            raise SystemExit("week %s: no two-body approach of %s inside the week" % (first_day, des))
        ap = make(body, found)
        if ap.when.date().isoformat() not in day_set:
            raise SystemExit("week %s: %s rounds outside the week" % (first_day, des))
        chosen.append(ap)
        taken.add(body.spkid)
        report["propagated"] += 1

    need = count - len(chosen)
    candidates = []
    for body in bodies.values():
        if body.spkid in taken or body.h is None:
            continue
        candidates.append((lower_bound(body.orbit, earth_mid, jd_mid, half), body.spkid))
    candidates.sort()

    best = []  # max-heap on distance of the nearest `need` found so far: (-au, spkid, found)
    for lb, spk in candidates:
        if len(best) >= need and lb > -best[0][0]:
            break
        body = bodies[spk]
        found = true_minimum(body.orbit, earth, jd0, jd1, grid)
        if found is None:
            continue
        if found[1] < CNEOS_LIMIT_AU and not found_after(body, period):
            # The CNEOS table lists every approach inside 0.05 au of the objects known when it
            # was drawn up; one it does not list here is a two-body artefact, not a real pass.
            report["skipped_inside_cneos_limit"] += 1
            continue
        if round_minute(datetime_of_jd(found[0])).date().isoformat() not in day_set:
            continue
        item = (-found[1], spk, found)
        if len(best) < need:
            heapq.heappush(best, item)
        elif found[1] < -best[0][0]:
            heapq.heapreplace(best, item)
    for _, spk, found in best:
        chosen.append(make(bodies[spk], found))
        report["propagated"] += 1

    if len(chosen) != count:
        raise SystemExit("week %s: found %d approaches, need %d" % (first_day, len(chosen), count))

    report["fill_inside_cneos_limit"] = sum(1 for ap in chosen if ap.source == "two-body" and ap.au < CNEOS_LIMIT_AU)
    for des in must:
        body = by_des[des]
        hit = [ap for ap in chosen if ap.id == body.id]
        report["named"][body.full_name] = {
            "source": hit[0].source, "when": hit[0].when.strftime("%Y-%m-%d %H:%M"),
            "au": hit[0].au, "km_s": hit[0].v_rel}
    chosen.sort(key=lambda ap: (ap.when, ap.au))
    far = max((ap.au for ap in chosen if ap.source == "two-body"), default=0.0)
    report["farthest_fill_au"] = far
    log("  %s: %d CNEOS + %d two-body (fill out to %.3f au)" % (first_day, report["cneos"], report["propagated"], far))
    return chosen, days, report


# --------------------------------------------------------------------------------------------
# NeoWs feed text


def _num(x, places=10):
    return "%.*f" % (places, x)


def diameter_block(h):
    """NeoWs estimated diameters from H: 1329 / sqrt(albedo) * 10^(-H/5) km, albedo 0.25 and 0.05."""
    dmin = 1329.0 / math.sqrt(0.25) * 10.0 ** (-h / 5.0)
    dmax = 1329.0 / math.sqrt(0.05) * 10.0 ** (-h / 5.0)

    def pair(scale):
        return {"estimated_diameter_min": round(dmin * scale, 10), "estimated_diameter_max": round(dmax * scale, 10)}

    return {"kilometers": pair(1.0), "meters": pair(1000.0), "miles": pair(MILES_PER_KM), "feet": pair(FEET_PER_KM)}


def lookup_url(ident, name):
    key = ident if ident else name.strip("()").replace(" ", "%20")
    return "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=" + key


def neows_object(ap):
    km = ap.au * AU_KM
    epoch_ms = int(round((ap.when - datetime.datetime(1970, 1, 1)).total_seconds() * 1000.0))
    obj = {}
    if ap.id:
        obj["links"] = {"self": "https://api.nasa.gov/neo/rest/v1/neo/%s?api_key=DEMO_KEY" % ap.id}
        obj["id"] = ap.id
        obj["neo_reference_id"] = ap.id
    obj["name"] = ap.name
    obj["nasa_jpl_url"] = lookup_url(ap.id, ap.name)
    if ap.h is not None:
        obj["absolute_magnitude_h"] = ap.h
        obj["estimated_diameter"] = diameter_block(ap.h)
    obj["is_potentially_hazardous_asteroid"] = bool(ap.hazardous)
    obj["close_approach_data"] = [{
        "close_approach_date": ap.when.date().isoformat(),
        "close_approach_date_full": "%04d-%s-%02d %02d:%02d" % (
            ap.when.year, MONTHS[ap.when.month - 1], ap.when.day, ap.when.hour, ap.when.minute),
        "epoch_date_close_approach": epoch_ms,
        "relative_velocity": {
            "kilometers_per_second": _num(ap.v_rel),
            "kilometers_per_hour": _num(ap.v_rel * 3600.0),
            "miles_per_hour": _num(ap.v_rel * 3600.0 * MILES_PER_KM),
        },
        "miss_distance": {
            "astronomical": _num(ap.au),
            "lunar": _num(km / LUNAR_KM),
            "kilometers": _num(km, 6),
            "miles": _num(km * MILES_PER_KM, 6),
        },
        "orbiting_body": "Earth",
    }]
    return obj


def feed_json(approaches, days):
    by_day = {d: [] for d in days}
    for ap in approaches:
        by_day[ap.when.date().isoformat()].append(neows_object(ap))
    base = "https://api.nasa.gov/neo/rest/v1/feed?start_date=%s&end_date=%s&detailed=false&api_key=DEMO_KEY"
    first = datetime.date.fromisoformat(days[0])
    week = datetime.timedelta(days=7)
    return {
        "links": {
            "next": base % ((first + week).isoformat(), (first + week + datetime.timedelta(days=6)).isoformat()),
            "previous": base % ((first - week).isoformat(), (first - datetime.timedelta(days=1)).isoformat()),
            "self": base % (days[0], days[-1]),
        },
        "element_count": len(approaches),
        "near_earth_objects": by_day,
    }
