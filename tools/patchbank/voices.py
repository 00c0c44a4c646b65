"""Starting points for each kind of factory sound, built from what the engine does with each parameter.

The seven anchors all have slow envelopes (attacks of 0.8 to 4.5 s, releases of 5 to 9 s); "attack", "decay" and
"release" scale them by 32^x below zero and 4^x above, "sustain" adds to the anchors' 0.6 .. 0.88. "gravity" decides
how much the sky moves the sound, and with Gravity Rest HOLLOW a low gravity settles on Hollow (cutoff 1400 Hz, an
even, mid-bright voicing). The biases push the sky's blend towards an anchor: Glass is crisp and quick (cutoff
3400 Hz), Flare bright and driven, Iron gritty and resonant, Tide dark and slow (420 Hz), Halo airy, Drift soft.
"tone" moves the cutoff by two octaves per unit, "edge" adds drive, ring and noise above 0.35, "frame" tilts the
morph position (negative is brighter for every wave). Wave levels are normalised, so "level" stays a few dB below
zero where many notes or a resonant filter add up.
"""


def _with(base, overrides):
    settings = dict(base)
    settings.update(overrides)
    return settings


def pad(**overrides):
    """Slow, wide, sky-steered sustained sounds; the anchors' own long envelopes do most of the work."""
    return _with(dict(gravity=0.8, attack=0.0, release=0.2, space=0.65, shimmer=0.5, detune=8.0, wander=0.25,
                      width=1.25, edge=0.2, level=-4.0, velocityCurve=-0.2), overrides)


def keys(**overrides):
    """Struck or plucked: the attack cut 32-fold, a decay to a low sustain, a short release, velocity to tone."""
    return _with(dict(gravity=0.35, attack=-1.0, decay=-0.55, sustain=-0.45, release=-0.75, velocityToTone=0.45,
                      velocityCurve=0.1, space=0.35, shimmer=0.3, edge=0.25, tone=0.25, width=0.9, level=-3.0,
                      biasGlass=0.4), overrides)


def scape(**overrides):
    """Textures the week plays: full gravity, the wide texture set, the noise cloud, long tails. Their wide space
    and slow swell spread the energy thin, so they sit a few dB above the other kinds."""
    return _with(dict(gravity=1.0, hull="WIDE", attack=0.3, release=0.5, space=0.85, shimmer=0.7, crackle=0.1,
                      wander=0.4, width=1.4, level=-1.0, tempLfoDepth=0.2, tempLfoRate=0.05, edge=0.25), overrides)


def lead(**overrides):
    """Monophonic, gliding, driven enough to cut through."""
    return _with(dict(mono=True, glide=60.0, gravity=0.3, attack=-1.0, decay=-0.3, sustain=0.0, release=-0.7,
                      edge=0.5, tone=0.35, interval="unison", detune=9.0, space=0.3, shimmer=0.25, width=0.7,
                      level=-4.0, velocityToTone=0.3, biasFlare=0.3), overrides)


def bass(**overrides):
    """Low, tight and centred: an octave-down pair, quick envelope, little space."""
    return _with(dict(mono=True, glide=25.0, gravity=0.2, attack=-1.0, decay=-0.5, sustain=-0.25, release=-0.9,
                      edge=0.45, tone=-0.25, interval="-1 oct", pair=0.7, space=0.12, shimmer=0.1, width=0.35,
                      level=-3.0, velocityToTone=0.35, biasIron=0.4), overrides)


def brass(**overrides):
    """Odd harmonics opening with velocity and pressure, a blown attack, a section's spread."""
    return _with(dict(wave="ODD", gravity=0.35, attack=-0.75, decay=-0.35, sustain=-0.15, release=-0.65, edge=0.55,
                      tone=0.15, interval="unison", detune=10.0, velocityToTone=0.6, pressureDest="Tone",
                      pressureAmount=0.25, space=0.4, width=1.0, level=-4.0, biasIron=0.3), overrides)


def organ(**overrides):
    """Drawbars held at full sustain, instant on and off, the mod wheel on a chorale tremolo."""
    return _with(dict(wave="ORGAN", gravity=0.15, attack=-1.0, decay=-0.2, sustain=0.2, release=-0.9,
                      interval="+1 oct", pair=0.6, edge=0.15, tone=0.3, space=0.35, shimmer=0.15, tremoloRate=6.2,
                      modWheelAmount=0.5, width=0.8, level=-4.0), overrides)
