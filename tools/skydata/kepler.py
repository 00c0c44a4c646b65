"""Two-body (Keplerian, heliocentric) positions and velocities.

All positions are heliocentric ecliptic J2000 in astronomical units, velocities in au per day,
times in Julian days (TDB). Earth is the Earth-Moon barycentre from the JPL "Keplerian Elements
for Approximate Positions of the Major Planets" (E. M. Standish), Table 1 (1800 AD - 2050 AD):
mean elements at J2000 plus linear rates per Julian century.
"""

import math

GAUSS_K = 0.01720209895  # Gaussian gravitational constant, rad/day (au^1.5)
AU_KM = 149597870.7
DEG = math.pi / 180.0
J2000 = 2451545.0

# Earth-Moon barycentre: a (au), e, I (deg), L (deg), long. perihelion (deg), long. node (deg);
# value at J2000 and rate per Julian century.
EARTH_ELEMENTS = (
    (1.00000261, 0.00000562),
    (0.01671123, -0.00004392),
    (-0.00001531, -0.01294668),
    (100.46457166, 35999.37244981),
    (102.93768193, 0.32327364),
    (0.0, 0.0),
)


def solve_kepler(mean_anomaly, e):
    """Eccentric anomaly (rad) for a mean anomaly (rad) and eccentricity e < 1."""
    m = math.fmod(mean_anomaly, 2.0 * math.pi)
    if m > math.pi:
        m -= 2.0 * math.pi
    elif m < -math.pi:
        m += 2.0 * math.pi
    ecc = m + e * math.sin(m) if e < 0.8 else (math.pi if m > 0 else -math.pi)
    for _ in range(50):
        f = ecc - e * math.sin(ecc) - m
        d = f / (1.0 - e * math.cos(ecc))
        ecc -= d
        if abs(d) < 1e-12:
            break
    return ecc


class Orbit:
    """Osculating heliocentric elements, kept with the rotation matrix precomputed."""

    __slots__ = ("a", "e", "n", "m0", "epoch", "px", "py", "pz", "qx", "qy", "qz", "b")

    def __init__(self, a, e, i_deg, om_deg, w_deg, ma_deg, epoch, n_rad_per_day=None):
        self.a = a
        self.e = e
        self.n = n_rad_per_day if n_rad_per_day is not None else GAUSS_K / (a ** 1.5)
        self.m0 = ma_deg * DEG
        self.epoch = epoch
        self.b = a * math.sqrt(1.0 - e * e)
        i, om, w = i_deg * DEG, om_deg * DEG, w_deg * DEG
        co, so, ci, si, cw, sw = math.cos(om), math.sin(om), math.cos(i), math.sin(i), math.cos(w), math.sin(w)
        # P: unit vector towards perihelion, Q: 90 degrees ahead in the orbit plane.
        self.px = co * cw - so * sw * ci
        self.py = so * cw + co * sw * ci
        self.pz = sw * si
        self.qx = -co * sw - so * cw * ci
        self.qy = -so * sw + co * cw * ci
        self.qz = cw * si

    def state(self, jd):
        """(x, y, z, vx, vy, vz) at Julian day jd."""
        ecc = solve_kepler(self.m0 + self.n * (jd - self.epoch), self.e)
        ce, se = math.cos(ecc), math.sin(ecc)
        xo = self.a * (ce - self.e)
        yo = self.b * se
        edot = self.n / (1.0 - self.e * ce)
        vxo = -self.a * se * edot
        vyo = self.b * ce * edot
        return (
            xo * self.px + yo * self.qx,
            xo * self.py + yo * self.qy,
            xo * self.pz + yo * self.qz,
            vxo * self.px + vyo * self.qx,
            vxo * self.py + vyo * self.qy,
            vxo * self.pz + vyo * self.qz,
        )


def earth_orbit(jd):
    """Earth-Moon barycentre elements of the date as an Orbit (epoch = jd)."""
    t = (jd - J2000) / 36525.0
    a, e, inc, lon, peri, node = (v + r * t for v, r in EARTH_ELEMENTS)
    n = EARTH_ELEMENTS[3][1] * DEG / 36525.0
    return Orbit(a, e, inc, node, peri - node, lon - peri, jd, n)


def earth_state(jd):
    return earth_orbit(jd).state(jd)


class EarthTrack:
    """Earth states over one window, with elements frozen at the window's middle.

    The mean elements change by parts in a million over a week, so freezing them keeps the
    positions well inside the model's own accuracy and makes each call cheap."""

    def __init__(self, jd_mid):
        self.orbit = earth_orbit(jd_mid)

    def state(self, jd):
        return self.orbit.state(jd)
