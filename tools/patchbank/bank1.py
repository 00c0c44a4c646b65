"""factory.json: the first bank. 64 sounds: KY 20, PD 19, SO 14, BS 6, BR 4, OR 1 (93 parameters each)."""

from voices import bass, brass, keys, organ, pad, scape

BASSES = [
    # A round, pair-heavy bass that the Iron anchor roughens a little; the bank's opening sound.
    ("Iron Core Bass", bass(wave="SPECTRUM", frame=-0.2, tone=-0.2, edge=0.5, pair=0.8)),
    # Sub weight: a sine-like AIR wave two octaves down under the note, almost no drive.
    ("Perihelion Sub", bass(wave="AIR", interval="-2 oct", pair=0.55, edge=0.15, tone=-0.45, glide=0.0,
                            biasIron=0.0, biasTide=0.5, level=-2.0)),
    # Square-ish ODD bass with a plucked decay and resonance: a synth-bass pluck.
    ("Basalt Bass", bass(wave="ODD", decay=-0.75, sustain=-0.55, resonance=0.35, tone=-0.05, edge=0.35,
                         velocityToTone=0.6)),
    # Distorted pulse with the ring product, edge well past the drive knee: aggressive.
    ("Mass Driver", bass(wave="PULSE", frame=-0.35, edge=0.8, tone=0.05, interval="unison", detune=14.0,
                         level=-6.0, biasFlare=0.3)),
    # Dark, slow-breathing bass held in the Tide anchor: filtered, with a slow LFO on tone.
    ("Dark Body", bass(wave="ROSIN", tone=-0.55, edge=0.3, attack=-0.8, release=-0.6, biasIron=0.0, biasTide=0.8,
                       gravity=0.4, lfoDest="Tone", lfoDepth=0.12, lfoRate=0.15)),
    # Phase-distortion bass whose timbre follows velocity hard; poly, for chords in the low register.
    ("Gravity Bass", bass(wave="PHASE", frame=-0.5, mono=False, glide=0.0, velocityToTone=0.8, velocityCurve=0.3,
                          decay=-0.4, sustain=-0.35, tone=-0.1)),
]

PADS = [
    ("Slow Aphelion", pad(wave="SPECTRUM", frame=0.15, tone=-0.2, attack=0.2, biasDrift=0.5, shimmer=0.4)),
    ("Ceres Dawn", pad(wave="FORMANT", tone=0.1, biasHalo=0.5, shimmer=0.6, lfoDest="Frame", lfoDepth=0.2,
                       lfoRate=0.08)),
    ("Lagrange Drift", pad(wave="PHASE", frame=0.2, interval="unison", detune=14.0, biasDrift=0.7, wander=0.5)),
    ("Nightglow", pad(wave="AIR", interval="+1 oct", pair=0.5, tone=0.2, shimmer=0.75, space=0.75, biasHalo=0.6)),
    ("Zodiacal Light", pad(wave="BELL", frame=0.3, tone=0.15, shimmer=0.8, space=0.8, attack=0.3, release=0.5,
                           biasGlass=0.3, biasHalo=0.3)),
    ("Quiet Ecliptic", pad(wave="ORGAN", frame=0.1, tone=-0.1, gravity=0.5, shimmer=0.35, space=0.55,
                           width=1.0, edge=0.1)),
    ("Blue Hour Orbit", pad(wave="ROSIN", tone=-0.05, detune=11.0, biasTide=0.4, lfoDest="Tone", lfoDepth=0.15,
                            lfoRate=0.05, lfoSync=True)),
    ("Kuiper Choir", pad(wave="FORMANT", frame=-0.3, interval="+1 oct", pair=0.45, tone=0.05, biasHollow=0.4,
                         lfo2Dest="Frame", lfo2Depth=0.25, lfo2Rate=0.11)),
    ("Ice Giant Hymn", pad(wave="ODD", frame=0.35, tone=-0.35, interval="-1 oct", biasTide=0.7, release=0.4,
                           shimmer=0.3, space=0.7)),
    ("Halo of Vesta", pad(wave="SPECTRUM", frame=0.45, interval="+2 oct", pair=0.3, shimmer=0.85, biasHalo=0.8,
                          hull="WIDE")),
    ("Long Exposure", pad(wave="PULSE", frame=0.25, tone=-0.15, attack=0.5, release=0.7, biasDrift=0.4,
                          lfoDest="Frame", lfoDepth=0.3, lfoRate=0.03)),
    ("Silver Parallax", pad(wave="PHASE", frame=-0.2, interval="+1 oct", pair=0.6, width=1.5, detune=18.0,
                            biasGlass=0.5, tone=0.25)),
    ("Tidal Lock", pad(wave="ROSIN", frame=0.3, tone=-0.4, biasTide=1.0, gravity=0.9, tempLfoDepth=0.25,
                       tempLfoRate=0.04)),
    ("Low Earth Linger", pad(wave="AIR", interval="-1 oct", pair=0.8, tone=-0.25, body=0.25, shimmer=0.2,
                             space=0.5, biasHollow=0.5)),
    ("Morning Terminator", pad(wave="SPECTRUM", frame=-0.25, tone=0.3, attack=-0.3, release=0.0, edge=0.35,
                               biasFlare=0.2, biasGlass=0.3, shimmer=0.45)),
    ("Velvet Umbra", pad(wave="FORMANT", frame=0.4, tone=-0.45, temperature=-0.25, biasTide=0.5, shimmer=0.25,
                         space=0.7)),
    ("Albedo", pad(wave="BELL", frame=0.1, interval="unison", detune=6.0, tone=0.35, shimmer=0.65, biasGlass=0.6,
                   attack=-0.2)),
    ("Starlit Fjord", pad(wave="ORGAN", frame=0.3, interval="+2 oct", pair=0.35, shimmer=0.9, space=0.85,
                          biasHalo=0.4, hull="WIDE", embers=True)),
    ("Perihelion Veil", pad(wave="ODD", frame=0.1, tone=0.05, interval="+1 oct", pair=0.4, lfoDest="Shimmer",
                            lfoDepth=0.3, lfoRate=0.07, biasHalo=0.3, biasDrift=0.3)),
]

KEYS = [
    ("Glass Ephemeris", keys(wave="BELL", frame=-0.1, interval="+1 oct", pair=0.45, biasGlass=0.8, shimmer=0.4)),
    ("Comet Tines", keys(wave="PHASE", frame=-0.45, interval="+2 oct", pair=0.3, body=0.2, decay=-0.45)),
    ("Silica Keys", keys(wave="AIR", interval="+1 oct", pair=0.6, tone=0.4, body=0.35, decay=-0.4)),
    ("Celesta Nova", keys(wave="BELL", frame=-0.4, interval="+2 oct", pair=0.5, decay=-0.6, sustain=-0.7,
                          shimmer=0.55, space=0.45, temperament="Just")),
    ("Retrograde Rhodes", keys(wave="PHASE", frame=0.3, interval="unison", detune=5.0, body=0.3, retrograde=0.35,
                               tremoloRate=4.5, velocityToTone=0.6)),
    ("Pebble Piano", keys(wave="SPECTRUM", frame=0.2, body=0.6, tone=0.1, decay=-0.35, sustain=-0.6,
                          release=-0.65, velocityToTone=0.55)),
    ("Tin Moon Keys", keys(wave="PULSE", frame=-0.2, interval="+1 oct", pair=0.3, tone=0.35, decay=-0.7,
                           sustain=-0.8, edge=0.4)),
    ("Kepler Mallets", keys(wave="FORMANT", frame=-0.3, body=0.5, decay=-0.75, sustain=-0.9, release=-0.55,
                            interval="+1 oct", pair=0.25)),
    ("Quartz Harp", keys(wave="AIR", frame=-0.5, interval="+2 oct", pair=0.35, decay=-0.3, sustain=-0.85,
                         release=-0.4, shimmer=0.5, space=0.55)),
    ("Felt Meteor", keys(wave="AIR", frame=0.3, tone=-0.2, body=0.45, velocityToTone=0.25, edge=0.1,
                         space=0.3, interval="-1 oct", pair=0.35)),
    ("Velvet Tines", keys(wave="PHASE", frame=0.45, body=0.25, tone=0.05, tremoloRate=3.8,
                          lfoDest="Level", lfoDepth=0.05, lfoRate=3.8)),
    ("Dusty Upright", keys(wave="SPECTRUM", frame=0.35, body=0.7, tone=-0.1, crackle=0.04, whispTone=0.3,
                           wander=0.2, detune=4.0, interval="unison")),
    ("Starlight Vibes", keys(wave="BELL", frame=0.35, interval="unison", detune=3.0, body=0.15, sustain=-0.3,
                             lfoDest="Level", lfoDepth=0.08, lfoRate=5.5, space=0.45)),
    ("Bell Orbit", keys(wave="BELL", frame=0.0, interval="-1 oct", pair=0.5, decay=-0.2, sustain=-0.5,
                        release=-0.3, shimmer=0.7, space=0.6, gravity=0.6)),
    ("Parallax Piano", keys(wave="ODD", frame=0.25, body=0.55, interval="+1 oct", pair=0.35, detune=7.0,
                            width=1.2, tone=0.15)),
    ("Ice Marimba", keys(wave="FORMANT", frame=0.2, interval="+2 oct", pair=0.2, body=0.65, decay=-0.8,
                         sustain=-1.0, release=-0.6, tone=0.0)),
    ("Reed Lantern", keys(wave="ODD", frame=-0.2, interval="unison", detune=6.0, decay=-0.25, sustain=-0.2,
                          edge=0.35, tone=0.05, biasHollow=0.3)),
    ("Twinkle Clav", keys(wave="PULSE", frame=-0.6, interval="unison", decay=-0.8, sustain=-0.75, release=-0.9,
                          resonance=0.3, tone=0.45, velocityToTone=0.7, edge=0.45, space=0.2)),
    ("Hammered Frost", keys(wave="ROSIN", frame=-0.3, interval="+1 oct", pair=0.5, body=0.4, decay=-0.5,
                            shimmer=0.6, temperament="Werckmeister III")),
    ("Observatory Keys", keys(wave="SPECTRUM", frame=0.0, interval="-1 oct", pair=0.4, tone=0.2, body=0.3,
                              gravity=0.55, biasGlass=0.2, biasHalo=0.3, space=0.5)),
]

SCAPES = [
    ("Near Miss", scape(wave="PHASE", frame=-0.2, biasFlare=0.6, crackle=0.15, whispTone=0.7, shimmer=0.5)),
    ("Hazard Corridor", scape(wave="ODD", frame=-0.3, biasFlare=1.0, biasIron=0.4, edge=0.6, tone=0.1,
                              level=-1.0, gate=True, attack=-0.5)),
    ("Radar Echo", scape(wave="BELL", frame=0.1, retrograde=0.5, retroBars="2 bars", interval="+2 oct", pair=0.3,
                         shimmer=0.6, attack=-0.6)),
    ("Impact Winter", scape(wave="AIR", tone=-0.45, temperature=-0.5, crackle=0.25, whispTone=0.2,
                            whispDensity=0.7, biasTide=0.6, shimmer=0.4)),
    ("Solar Wind", scape(wave="AIR", crackle=0.35, whispTone=0.8, whispRelease=0.6, whispDensity=0.8,
                         whispSync=True, waveLevel=0.5, pair=0.4, biasHalo=0.5, level=2.0)),
    ("Meteor Shower Rain", scape(wave="BELL", frame=-0.3, crackle=0.2, whispTone=0.95, whispRelease=0.1,
                                 whispDensity=1.0, whispSync=True, attack=-0.4, interval="+2 oct", pair=0.4)),
    ("Deep Field", scape(wave="SPECTRUM", frame=0.4, tone=-0.3, space=1.0, shimmer=0.85, attack=0.6,
                         release=1.0, embers=True, biasDrift=0.4)),
    ("Regolith Storm", scape(wave="ROSIN", edge=0.7, crackle=0.3, whispTone=0.4, whispDensity=0.9,
                             biasIron=0.8, tone=-0.1, level=-8.0, lfoDest="Edge", lfoDepth=0.2, lfoRate=0.4)),
    ("Tumbling Rock", scape(wave="PULSE", transit=True, transitSet=8 + 2 + 256, transitRate=6.0,
                            biasIron=0.5, tone=-0.15, lfoDest="Frame", lfoDepth=0.35, lfoRate=0.6)),
    ("Ion Tail", scape(wave="PHASE", transit=True, transitSet=16 + 128 + 64, transitRate=14.0, shimmer=0.9,
                       interval="+1 oct", pair=0.5, biasHalo=0.6)),
    ("Dark Matter Hum", scape(wave="ORGAN", frame=0.5, interval="-2 oct", pair=0.9, tone=-0.55, space=0.6,
                              shimmer=0.2, biasTide=0.9, crackle=0.05, tempLfoDepth=0.4, tempLfoRate=0.03,
                              level=0.0)),
    ("Cold Telemetry", scape(wave="PULSE", frame=-0.5, gate=True, tone=0.2, attack=-0.8, release=-0.2,
                             biasGlass=0.7, shimmer=0.3, space=0.6)),
    ("Ghost Signal", scape(wave="FORMANT", frame=0.2, retrograde=0.7, retroBars="1 bar", tone=-0.1,
                           wander=0.8, detune=15.0, biasHollow=0.5, neutral="BLEND")),
    ("Swarm Passage", scape(wave="SPECTRUM", frame=-0.1, detune=25.0, wander=1.0, crackle=0.18,
                            whispDensity=0.65, lfoDest="Spread", lfoDepth=0.3, lfoRate=0.2, biasFlare=0.4)),
]

BRASS = [
    ("Comet Horns", brass(frame=0.0, tone=0.1)),
    ("Brass Nebula", brass(wave="SPECTRUM", frame=0.1, attack=-0.4, release=-0.2, space=0.65, shimmer=0.45,
                           gravity=0.6, biasHalo=0.3, detune=14.0, width=1.3)),
    ("Titan Fanfare", brass(wave="PULSE", frame=0.15, edge=0.7, tone=0.3, attack=-0.9, interval="-1 oct",
                            pair=0.5, level=-5.0, biasFlare=0.4)),
    ("Meteor Brass", brass(wave="ODD", frame=-0.25, resonance=0.25, velocityToTone=0.8, pressureAmount=0.4,
                           decay=-0.6, sustain=-0.3, interval="+1 oct", pair=0.3)),
]

ORGANS = [
    ("Cathedral Orbit", organ(frame=-0.3, interval="+1 oct", space=0.7, shimmer=0.3, release=-0.6, gravity=0.3,
                              biasHalo=0.3, temperament="Meantone", temperRoot="D")),
]

CATEGORIES = [("BS", BASSES), ("KY", KEYS), ("PD", PADS), ("SO", SCAPES), ("BR", BRASS), ("OR", ORGANS)]
KEY_SETS = {}
