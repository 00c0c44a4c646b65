"""The 107 patchable parameters as the bank files store them: order, kind, range, default and choice texts.

A switch or a choice is stored as its value text; every other parameter as a number in its own units. The
instrument's own tests check these rows against the parameter tree, so a mistake here fails the build's tests
rather than reaching a user.
"""

WAVES = ["SPECTRUM", "ODD", "ORGAN", "PULSE", "PHASE", "FORMANT", "BELL", "AIR", "ROSIN"]
INTERVALS = ["-2 oct", "-1 oct", "unison", "+1 oct", "+2 oct"]
TRANSIT_BARS = ["1/16 bar", "1/8 bar", "1/4 bar", "3/8 bar", "1/2 bar", "3/4 bar", "1 bar", "1.5 bars", "2 bars",
                "3 bars", "4 bars", "8 bars", "16 bars"]
DESTINATIONS = [
    "off", "Edge", "Tone", "Resonance", "Temperature", "Attack", "Release", "Space", "Shimmer", "Absorb", "Level",
    "Frame", "Spread", "Waves level", "Binary star", "Retrograde", "Capture level", "Grain", "Tune", "Wind level",
    "Wind tone", "Wind release", "Wind density", "Gravity", "Drift", "Halo", "Glass", "Tide", "Iron", "Hollow",
    "Flare", "Temp LFO int", "Temp LFO rate", "LFO 1 int", "LFO 1 rate", "LFO 2 int", "LFO 2 rate", "LFO 3 int",
    "LFO 3 rate", "LFO 4 int", "LFO 4 rate", "Pitch", "Decay", "Sustain", "Body", "Transit rate", "Glide", "Wander",
    "Width", "Tremolo rate", "Env int", "Env attack", "Env decay", "Env sustain", "Moon feedback", "Moon mix",
    "LFO 1 phase", "LFO 2 phase", "LFO 3 phase", "LFO 4 phase",
]
WHEEL_DESTINATIONS = ["off", "Tremolo"] + DESTINATIONS[1:]
LFO_SHAPES = ["Sine", "Triangle", "Saw", "Square", "S&H"]
NOTE_DIVISIONS = ["1/16", "1/8T", "1/8", "3/16", "1/4T", "1/4", "3/8", "1/2", "3/4", "1 bar"]
TEMPERAMENTS = ["Equal", "Just", "Pythagorean", "Meantone", "Werckmeister III", "Septimal"]
ROOT_NOTES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
FILE_BARS = ["2 bars", "4 bars", "6 bars", "8 bars", "12 bars", "16 bars"]
RETRO_BARS = ["1/2 bar", "1 bar", "2 bars", "4 bars"]
SWITCH = ["Off", "On"]


def real(lo, hi, default, step=0.0):
    return ("real", lo, hi, default, step)


def integer(lo, hi, default):
    return ("int", lo, hi, default, 1)


def choice(texts, default_index):
    return ("choice", texts, texts[default_index])


def switch(default=False):
    return ("choice", SWITCH, "On" if default else "Off")


# The 107 patchable parameters in stored order.
PATCHABLE = [
    ("wave", choice(WAVES, 0)),
    ("interval", choice(INTERVALS, 1)),
    ("pair", real(0, 1, 1)),
    ("gravity", real(0, 1, 1)),
    ("tone", real(-1, 1, 0)),
    ("space", real(0, 1, 0.5)),
    ("shimmer", real(0, 1, 0.5)),
    ("retrograde", real(0, 1, 0)),
    ("retrogradeSolo", switch()),
    ("retroBars", choice(RETRO_BARS, 1)),
    ("neutral", choice(["HOLLOW", "BLEND"], 0)),
    ("hull", choice(["ORIGINAL", "WIDE"], 0)),
    ("frame", real(-1, 1, 0, 0.001)),
    ("attack", real(-1, 1, 0)),
    ("release", real(-1, 1, 0)),
    ("edge", real(0, 1, 0.3)),
    ("absorb", real(0, 1, 0.35)),
    ("level", real(-24, 12, 0)),
    ("temperature", real(-1, 1, 0)),
    ("tempLfoDepth", real(0, 1, 0)),
    ("tempLfoRate", real(0.02, 2, 0.25)),
    ("tempLfoSync", switch()),
    ("lfoDest", choice(DESTINATIONS, 0)),
    ("lfoDepth", real(0, 1, 0)),
    ("lfoRate", real(0.01, 8, 0.25)),
    ("lfoSync", switch()),
    ("lfo2Dest", choice(DESTINATIONS, 0)),
    ("lfo2Depth", real(0, 1, 0)),
    ("lfo2Rate", real(0.01, 8, 0.25)),
    ("lfo2Sync", switch()),
    ("lfo3Dest", choice(DESTINATIONS, 0)),
    ("lfo3Depth", real(0, 1, 0)),
    ("lfo3Rate", real(0.01, 8, 0.25)),
    ("lfo3Sync", switch()),
    ("pressureDest", choice(DESTINATIONS, 0)),
    ("pressureAmount", real(-1, 1, 0)),
    ("velocityCurve", real(-1, 1, 0)),
    ("velocityToTone", real(0, 1, 0)),
    ("crackle", real(0, 0.4, 0)),
    ("whispTone", real(0, 1, 0.55)),
    ("whispRelease", real(0, 1, 0.35)),
    ("whispDensity", real(0, 1, 0.4)),
    ("whispSync", switch()),
    ("gate", switch()),
    ("resonance", real(0, 1, 0, 0.01)),
    ("sampleLevel", real(0, 1, 0, 0.01)),
    ("waveLevel", real(0, 1, 1)),
    ("detune", real(-30, 30, 0, 0.1)),
    ("sampleRoot", integer(24, 96, 60)),
    ("grainMs", real(20, 200, 60, 1)),
    ("fileBoost", switch()),
    ("fileRetrig", switch()),
    ("sampleTune", real(-12, 12, 0, 0.01)),
    ("muteWave", switch()),
    ("mutePair", switch()),
    ("muteFile", switch()),
    ("muteNoise", switch()),
    ("biasDrift", real(-1, 1, 0)),
    ("biasHalo", real(-1, 1, 0)),
    ("biasGlass", real(-1, 1, 0)),
    ("biasTide", real(-1, 1, 0)),
    ("biasIron", real(-1, 1, 0)),
    ("biasHollow", real(-1, 1, 0)),
    ("biasFlare", real(-1, 1, 0)),
    ("embers", switch()),
    ("fileSync", switch()),
    ("fileBars", choice(FILE_BARS, 1)),
    ("glide", real(0, 2000, 0, 1)),
    ("wander", real(0, 1, 0)),
    ("width", real(0, 1.5, 1)),
    ("lfo4Dest", choice(DESTINATIONS, 0)),
    ("lfo4Depth", real(0, 1, 0)),
    ("lfo4Rate", real(0.01, 8, 0.25)),
    ("lfo4Sync", switch()),
    ("lfoPhase", real(0, 360, 0, 1)),
    ("lfo2Phase", real(0, 360, 0, 1)),
    ("lfo3Phase", real(0, 360, 0, 1)),
    ("lfo4Phase", real(0, 360, 0, 1)),
    ("decay", real(-1, 1, 0)),
    ("sustain", real(-1, 1, 0)),
    ("body", real(0, 1, 0)),
    ("mono", switch()),
    ("transit", switch()),
    ("transitRate", real(4, 240, 10)),
    ("transitSet", integer(0, 511, 0)),
    ("transitSync", switch()),
    ("transitBars", choice(TRANSIT_BARS, 6)),
    ("pitch", real(-24, 24, 0, 0.01)),
    ("modWheelDest", choice(WHEEL_DESTINATIONS, 1)),
    ("modWheelAmount", real(-1, 1, 0.6)),
    ("tremoloRate", real(0.5, 12, 5)),
    ("temperament", choice(TEMPERAMENTS, 0)),
    ("temperRoot", choice(ROOT_NOTES, 0)),
    ("lfoShape", choice(LFO_SHAPES, 0)),
    ("lfo2Shape", choice(LFO_SHAPES, 0)),
    ("lfo3Shape", choice(LFO_SHAPES, 0)),
    ("lfo4Shape", choice(LFO_SHAPES, 0)),
    ("envDest", choice(DESTINATIONS, 0)),
    ("envAmount", real(-1, 1, 0)),
    ("envAttack", real(0.001, 10, 0.05)),
    ("envDecay", real(0.005, 20, 0.8)),
    ("envSustain", real(0, 1, 0.5)),
    ("moonOn", switch()),
    ("moonTime", choice(NOTE_DIVISIONS, 3)),
    ("moonFeedback", real(0, 0.95, 0.35)),
    ("moonMix", real(0, 1, 0.2)),
    ("moonPingPong", switch()),
]

assert len(PATCHABLE) == 107
ROWS = dict(PATCHABLE)
IDS = [pid for pid, _ in PATCHABLE]

LATER = ["lfoShape", "lfo2Shape", "lfo3Shape", "lfo4Shape", "envDest", "envAmount", "envAttack", "envDecay",
         "envSustain", "moonOn", "moonTime", "moonFeedback", "moonMix", "moonPingPong"]
TUNING = ["temperament", "temperRoot"]

KEYS_107 = IDS
KEYS_93 = [pid for pid in IDS if pid not in LATER]
KEYS_91 = [pid for pid in KEYS_93 if pid not in TUNING]
assert len(KEYS_93) == 93 and len(KEYS_91) == 91


def default(pid):
    row = ROWS[pid]
    return row[2] if row[0] == "choice" else row[3]


def checked(pid, value):
    """The value in its stored form, or an exception naming what is wrong with it."""
    row = ROWS[pid]
    if row[0] == "choice":
        if isinstance(value, bool):
            value = "On" if value else "Off"
        if value not in row[1]:
            raise ValueError(f"{pid}: {value!r} is not one of its choices")
        return value
    if isinstance(value, str):
        raise ValueError(f"{pid}: {value!r} should be a number")
    kind, lo, hi, _, step = row
    if not (lo <= value <= hi):
        raise ValueError(f"{pid}: {value} is outside {lo} .. {hi}")
    if kind == "int":
        if int(value) != value:
            raise ValueError(f"{pid}: {value} is not a whole number")
        return int(value)
    if step:
        snapped = lo + round((value - lo) / step) * step
        value = round(snapped, 6)
    return value
