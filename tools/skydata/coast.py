"""A coarse world coastline from Natural Earth 1:110m land (TopoJSON, as the world-atlas package ships it)."""

import json
import math


def decode_arcs(topo):
    """Arcs as lists of (lon, lat), undoing the quantisation and delta coding."""
    tf = topo.get("transform")
    arcs = []
    for arc in topo["arcs"]:
        pts, x, y = [], 0, 0
        for p in arc:
            if tf:
                x += p[0]
                y += p[1]
                pts.append((x * tf["scale"][0] + tf["translate"][0], y * tf["scale"][1] + tf["translate"][1]))
            else:
                pts.append((p[0], p[1]))
        arcs.append(pts)
    return arcs


def ring_points(ring, arcs):
    pts = []
    for index in ring:
        seg = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        pts.extend(seg if not pts else seg[1:])
    return pts


def land_rings(topo, object_name="land"):
    arcs = decode_arcs(topo)
    rings = []

    def polygons(geom):
        if geom["type"] == "Polygon":
            yield geom["arcs"]
        elif geom["type"] == "MultiPolygon":
            yield from geom["arcs"]
        elif geom["type"] == "GeometryCollection":
            for g in geom["geometries"]:
                yield from polygons(g)

    for poly in polygons(topo["objects"][object_name]):
        for ring in poly[:1]:  # outer ring only: lakes and holes are not coast
            rings.append(ring_points(ring, arcs))
    return rings


def ring_area(pts):
    """Planar area in square degrees, scaled by cos(latitude) so polar rings do not dominate."""
    s = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        s += (x0 * y1 - x1 * y0) * math.cos(math.radians(0.5 * (y0 + y1)))
    return abs(s) * 0.5


def douglas_peucker(pts, tolerance):
    if len(pts) < 3:
        return list(pts)
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1)]
    while stack:
        i0, i1 = stack.pop()
        (x0, y0), (x1, y1) = pts[i0], pts[i1]
        dx, dy = x1 - x0, y1 - y0
        norm = math.hypot(dx, dy)
        worst, at = -1.0, -1
        for k in range(i0 + 1, i1):
            px, py = pts[k]
            d = abs(dy * (px - x0) - dx * (py - y0)) / norm if norm > 0 else math.hypot(px - x0, py - y0)
            if d > worst:
                worst, at = d, k
        if at >= 0 and worst > tolerance:
            keep[at] = True
            stack.append((i0, at))
            stack.append((at, i1))
    return [p for p, k in zip(pts, keep) if k]


def coastline(topojson_path, rings_kept=44, tolerance_deg=0.6):
    """The largest land rings, simplified, as closed polylines of [lon, lat] rounded to 0.1 degree."""
    with open(topojson_path, encoding="utf-8") as f:
        topo = json.load(f)
    rings = sorted(land_rings(topo), key=ring_area, reverse=True)[:rings_kept]
    out = []
    for ring in rings:
        if ring[0] != ring[-1]:
            ring = ring + [ring[0]]
        # Split the closed ring in two so the simplification keeps its far side.
        mid = len(ring) // 2
        simple = douglas_peucker(ring[:mid + 1], tolerance_deg)[:-1] + douglas_peucker(ring[mid:], tolerance_deg)
        line = [[round(x, 1), round(y, 1)] for x, y in simple]
        dedup = [line[0]] + [p for prev, p in zip(line, line[1:]) if p != prev]
        if len(dedup) >= 4:
            out.append(dedup)
    return out
