"""factory-3.json: the third bank. 60 sounds: PD 21, SO 18, KY 13, OR 3, LD 2, BR 2, BS 1. Nine of them use the
Moonbounce echo, the modulation envelope and the LFO shapes and so store all 107 parameters; the rest store 93."""

from voices import bass, brass, keys, lead, organ, pad, scape


def full(settings):
    """Marks a sound that stores all 107 parameters."""
    settings["_full"] = True
    return settings


PADS = [
    ("Apsis Bloom", pad(wave="FORMANT", frame=0.0, interval="+1 oct", pair=0.45, biasHalo=0.3, biasDrift=0.3,
                        shimmer=0.6, attack=0.35, tone=-0.15,
                        lfoDest="Frame", lfoDepth=0.25, lfoRate=0.05, lfo2Dest="Space", lfo2Depth=0.15,
                        lfo2Rate=0.03)),
    ("Libration", pad(wave="PHASE", frame=0.25, detune=9.0, lfoDest="Spread", lfoDepth=0.25, lfoRate=0.07,
                      lfoPhase=90.0, biasDrift=0.5, tone=-0.1)),
    ("Amber Twilight", pad(wave="ROSIN", frame=0.2, temperature=0.25, tone=0.0, biasDrift=0.3, biasHalo=0.3,
                           shimmer=0.4, body=0.2)),
    ("Luminous Wake", full(pad(wave="SPECTRUM", frame=0.0, tone=0.1, moonOn=True, moonTime="3/8",
                               moonFeedback=0.45, moonMix=0.25, moonPingPong=True, biasHalo=0.4,
                               lfoDest="Frame", lfoDepth=0.2, lfoRate=0.06, lfoShape="Triangle"))),
    ("Meridian", pad(wave="ORGAN", frame=0.2, interval="unison", detune=6.0, tone=0.1, gravity=0.4,
                     biasHollow=0.3, shimmer=0.45, temperament="Just")),
    ("Evening Star", pad(wave="BELL", frame=0.3, interval="+1 oct", pair=0.4, tone=0.25, shimmer=0.75,
                         biasGlass=0.5, biasHalo=0.3, attack=-0.1)),
    ("Frost Line", pad(wave="AIR", frame=-0.2, temperature=-0.4, interval="+2 oct", pair=0.3, shimmer=0.8,
                       biasGlass=0.3, tone=0.35)),
    ("Weightless Choir", pad(wave="FORMANT", frame=0.15, gravity=0.0, detune=13.0, wander=0.55, tone=-0.05,
                             shimmer=0.55, space=0.75)),
    ("Roche Limit", full(pad(wave="PULSE", frame=0.1, tone=-0.3, resonance=0.35, envDest="Tone", envAmount=0.35,
                             envAttack=2.5, envDecay=6.0, envSustain=0.4, biasIron=0.3, biasTide=0.3,
                             lfoDest="Frame", lfoDepth=0.3, lfoRate=0.1, lfoShape="S&H", level=-6.0))),
    ("Perigee Glow", pad(wave="SPECTRUM", frame=0.35, interval="+1 oct", pair=0.35, biasHalo=0.7, shimmer=0.7,
                         tone=0.05, hull="WIDE")),
    ("Trojan Field", pad(wave="ODD", frame=0.3, detune=20.0, width=1.5, biasDrift=0.4, biasIron=0.2,
                         lfoDest="Tone", lfoDepth=0.12, lfoRate=0.13, lfoSync=True, tone=-0.15)),
    ("Calm Nodes", pad(wave="AIR", frame=0.35, interval="-1 oct", pair=0.6, gravity=0.3, tone=-0.2,
                       shimmer=0.3, space=0.6, wander=0.15, temperament="Meantone", temperRoot="A")),
    ("Planetshine", pad(wave="BELL", frame=-0.1, interval="unison", detune=8.0, shimmer=0.85, space=0.85,
                        biasHalo=0.6, embers=True, level=-5.0)),
    ("Saros Cycle", full(pad(wave="PHASE", frame=0.1, transit=True, transitSet=16 + 32 + 256, transitRate=18.0,
                             lfoDest="Tone", lfoDepth=0.15, lfoRate=0.04, lfoShape="Saw",
                             lfo2Dest="Shimmer", lfo2Depth=0.25, lfo2Rate=0.09, lfo2Shape="Triangle",
                             moonOn=True, moonTime="1/2", moonFeedback=0.3, moonMix=0.15, biasDrift=0.4))),
    ("Glacial Arc", pad(wave="ROSIN", frame=0.4, tone=-0.25, attack=0.6, release=0.9, temperature=-0.2,
                        biasTide=0.6, shimmer=0.5, space=0.8, level=-1.0)),
    ("Linen Clouds", pad(wave="AIR", frame=0.1, interval="+1 oct", pair=0.8, crackle=0.05, whispTone=0.6,
                         whispDensity=0.25, biasDrift=0.6, shimmer=0.35)),
    ("Quiet Transit", pad(wave="SPECTRUM", transit=True, transitSet="97", transitRate=40.0, frame=0.3,
                          tone=-0.05, biasHollow=0.4, interval="+1 oct", pair=0.3, level=-7.0)),
    ("Moonwake", pad(wave="ORGAN", frame=0.45, interval="+2 oct", pair=0.3, retrograde=0.3, retroBars="2 bars",
                     shimmer=0.6, biasHalo=0.4, hull="WIDE")),
    ("Distant Ring", pad(wave="BELL", frame=0.45, interval="-1 oct", pair=0.6, tone=-0.2, shimmer=0.6,
                         biasTide=0.4, space=0.85, absorb=0.55)),
    ("Soft Occultation", pad(wave="FORMANT", frame=0.5, tone=-0.5, attack=0.4, release=0.6, biasTide=0.5,
                             biasDrift=0.3, lfoDest="Level", lfoDepth=0.06, lfoRate=0.05)),
    ("Nacre Horizon", pad(wave="PHASE", frame=-0.3, interval="+1 oct", pair=0.5, tone=0.3, shimmer=0.8,
                          biasGlass=0.4, biasHalo=0.4, width=1.5)),
]

SCAPES = [
    ("Potentially Hazardous", full(scape(wave="ODD", frame=-0.3, biasFlare=1.0, edge=0.65, level=-8.0,
                                         envDest="Edge", envAmount=0.3, envAttack=0.02, envDecay=1.5,
                                         envSustain=0.2, lfoDest="Tone", lfoDepth=0.2, lfoRate=2.0,
                                         lfoShape="Square", moonOn=True, moonTime="1/8T", moonFeedback=0.55,
                                         moonMix=0.25))),
    ("Orbital Debris", scape(wave="PULSE", frame=-0.2, crackle=0.3, whispTone=0.75, whispRelease=0.15,
                             whispDensity=0.85, biasIron=0.5, gate=True, attack=-0.6, level=2.0)),
    ("Lost Probe", full(scape(wave="BELL", frame=-0.2, interval="+2 oct", pair=0.3, attack=-0.9, decay=-0.4,
                              sustain=-0.5, moonOn=True, moonTime="1/4", moonFeedback=0.7, moonMix=0.35,
                              moonPingPong=True, biasGlass=0.6, shimmer=0.5))),
    ("Kessler Cascade", scape(wave="SPECTRUM", frame=-0.35, retrograde=0.55, retroBars="1/2 bar", crackle=0.2,
                              whispDensity=0.9, edge=0.5, biasIron=0.6, level=-7.0)),
    ("Micrometeoroids", scape(wave="AIR", crackle=0.33, whispTone=1.0, whispRelease=0.0, whispDensity=1.0,
                              waveLevel=0.45, pair=0.25, interval="+2 oct", biasGlass=0.4)),
    ("Sky Survey", scape(wave="FORMANT", frame=0.1, lfoDest="Drift", lfoDepth=0.6, lfoRate=0.02,
                         lfo2Dest="Halo", lfo2Depth=0.6, lfo2Rate=0.03, lfo2Phase=180.0, shimmer=0.6)),
    ("Ejecta Plume", scape(wave="ROSIN", frame=-0.4, edge=0.6, temperature=0.4, biasFlare=0.6, crackle=0.2,
                           whispTone=0.5, attack=-0.5, level=-7.0)),
    ("Night Watch", scape(wave="AIR", frame=0.3, tone=-0.35, crackle=0.06, whispTone=0.15, biasTide=0.6,
                          biasDrift=0.3, shimmer=0.45, space=0.75)),
    ("Spin Axis", full(scape(wave="PHASE", frame=0.0, lfoDest="Frame", lfoDepth=0.5, lfoRate=0.25,
                             lfoShape="Triangle", lfo2Dest="Tone", lfo2Depth=0.2, lfo2Rate=0.5, lfo2Shape="Saw",
                             lfo3Dest="Width", lfo3Depth=0.3, lfo3Rate=0.12, lfo3Shape="Sine",
                             biasHalo=0.3, biasGlass=0.3))),
    ("Escape Velocity", scape(wave="PULSE", frame=-0.5, lfoDest="Pitch", lfoDepth=0.05, lfoRate=0.03,
                              biasFlare=0.5, edge=0.45, shimmer=0.8, level=-7.0)),
    ("Cosmic Dawn Static", scape(wave="SPECTRUM", frame=0.4, crackle=0.4, whispTone=0.55, whispDensity=0.95,
                                 tone=-0.2, temperature=-0.15, biasHollow=0.4, level=-7.0)),
    ("Crater Field", scape(wave="ODD", frame=0.2, body=0.6, attack=-0.7, decay=-0.3, sustain=-0.7,
                           gate=True, biasIron=0.4, biasTide=0.3)),
    ("Umbral Storm", scape(wave="ROSIN", frame=0.3, tone=-0.45, edge=0.6, tempLfoDepth=0.6, tempLfoRate=0.2,
                           crackle=0.25, whispTone=0.2, biasTide=0.7, level=2.0)),
    ("Tholin Haze", scape(wave="FORMANT", frame=0.45, temperature=0.5, tone=-0.1, biasDrift=0.5,
                          shimmer=0.55, wander=0.7, embers=True)),
    ("Meteor Burst", full(scape(wave="BELL", frame=-0.45, attack=-1.0, decay=-0.7, sustain=-1.0, release=-0.2,
                                crackle=0.15, whispTone=0.9, whispRelease=0.2, envDest="Shimmer",
                                envAmount=0.5, envAttack=0.005, envDecay=0.6, envSustain=0.0,
                                moonOn=True, moonTime="3/16", moonFeedback=0.5, moonMix=0.3,
                                biasFlare=0.5))),
    ("Ice Volcano", scape(wave="AIR", frame=-0.3, temperature=-0.5, tempLfoDepth=0.45, tempLfoRate=0.08,
                          interval="+1 oct", pair=0.5, crackle=0.18, biasGlass=0.5)),
    ("Starquake", scape(wave="ORGAN", frame=0.2, interval="-2 oct", pair=0.7, edge=0.55, tone=-0.25,
                        lfoDest="Level", lfoDepth=0.1, lfoRate=6.0, biasIron=0.7, level=-8.0)),
    ("Long Period Comet", scape(wave="SPECTRUM", transit=True, transitSet=1 + 4 + 32 + 128, transitRate=120.0,
                                attack=0.6, release=1.0, shimmer=0.9, biasHalo=0.5, biasDrift=0.3)),
]

KEYS = [
    ("Night Dulcimer", keys(wave="ROSIN", frame=-0.5, interval="+1 oct", pair=0.4, body=0.5, decay=-0.45,
                            sustain=-0.9, detune=6.0, space=0.45)),
    ("Silver Koto", keys(wave="PULSE", frame=-0.3, body=0.4, decay=-0.65, sustain=-1.0, release=-0.6,
                         interval="unison", tone=0.3, temperament="Pythagorean")),
    ("Cobalt Keys", keys(wave="SPECTRUM", frame=0.1, interval="unison", detune=4.0, body=0.35, tone=0.1,
                         biasGlass=0.3, biasHollow=0.3)),
    ("Moonstone Piano", full(keys(wave="ODD", frame=0.3, body=0.6, tone=0.2, decay=-0.4, sustain=-0.55,
                                  envDest="Tone", envAmount=0.25, envAttack=0.002, envDecay=0.9, envSustain=0.1,
                                  moonOn=True, moonTime="3/8", moonFeedback=0.25, moonMix=0.12))),
    ("Aphelion Bells", keys(wave="BELL", frame=-0.2, interval="+2 oct", pair=0.45, decay=-0.2, sustain=-0.8,
                            release=-0.2, shimmer=0.7, space=0.65, temperament="Septimal")),
    ("Tine Constellation", keys(wave="PHASE", frame=0.2, interval="+2 oct", pair=0.25, body=0.25, tone=0.15,
                                width=1.3, lfoDest="Level", lfoDepth=0.05, lfoRate=4.2)),
    ("Snowfall Mallets", keys(wave="AIR", frame=-0.2, body=0.7, decay=-0.85, sustain=-1.0, release=-0.45,
                              space=0.55, shimmer=0.6, temperature=-0.2)),
    ("Wooden Planet", keys(wave="FORMANT", frame=0.35, body=0.9, decay=-0.9, sustain=-1.0, release=-0.7,
                           tone=-0.15, interval="+1 oct", pair=0.3, space=0.25)),
    ("Glint Harp", full(keys(wave="ROSIN", frame=-0.6, interval="+1 oct", pair=0.4, decay=-0.35,
                             sustain=-1.0, release=-0.3, moonOn=True, moonTime="1/8", moonFeedback=0.35,
                             moonMix=0.2, moonPingPong=True, shimmer=0.5))),
    ("Dew Point Keys", keys(wave="AIR", frame=0.1, interval="unison", detune=5.0, tone=0.3, body=0.2,
                            decay=-0.3, sustain=-0.35, shimmer=0.45)),
    ("Gamelan Relay", keys(wave="BELL", frame=0.4, interval="unison", detune=18.0, decay=-0.25, sustain=-0.7,
                           body=0.3, temperament="Septimal", temperRoot="G")),
    ("Pulsar Pluck", keys(wave="PULSE", frame=-0.7, resonance=0.5, decay=-0.9, sustain=-1.0, release=-0.8,
                          tone=-0.2, velocityToTone=0.9, space=0.45, level=-5.0)),
    ("Hushed Grand", keys(wave="SPECTRUM", frame=0.4, body=0.55, tone=-0.15, velocityToTone=0.35,
                          velocityCurve=-0.3, decay=-0.3, sustain=-0.6, release=-0.6, space=0.4)),
]

ORGANS = [
    ("Observatory Organ", organ(frame=-0.45, interval="+1 oct", pair=0.7, tone=0.35, space=0.5, gravity=0.2,
                                temperament="Werckmeister III")),
    ("Meantone Chapel", organ(frame=-0.2, interval="unison", detune=2.0, space=0.75, shimmer=0.25,
                              temperament="Meantone", temperRoot="Eb", lfoDest="Level", lfoDepth=0.04,
                              lfoRate=5.8, release=-0.5)),
    ("Vapour Organ", organ(wave="AIR", frame=-0.5, interval="+2 oct", pair=0.5, tone=0.25, wander=0.2,
                           shimmer=0.4, space=0.6)),
]

LEADS = [
    ("Sungrazer", lead(wave="SPECTRUM", frame=-0.5, edge=0.7, biasFlare=0.7, glide=90.0, resonance=0.25,
                       level=-6.0, lfoDest="Tone", lfoDepth=0.1, lfoRate=5.0)),
    ("Trajectory", lead(wave="PHASE", frame=-0.25, interval="+1 oct", pair=0.4, glide=220.0, tone=0.25,
                        space=0.4, shimmer=0.4)),
]

BRASS = [
    ("Horizon Horns", brass(wave="ODD", frame=0.05, interval="-1 oct", pair=0.35, space=0.55, attack=-0.6,
                            detune=12.0)),
    ("Ecliptic Brass", brass(wave="PULSE", frame=0.25, tone=0.05, edge=0.6, resonance=0.2, detune=8.0,
                             velocityToTone=0.7, temperament="Just", temperRoot="F")),
]

BASSES = [
    ("Core Sample", bass(wave="PHASE", frame=-0.3, interval="-1 oct", pair=0.75, tone=-0.15, edge=0.55,
                         decay=-0.55, sustain=-0.2, biasIron=0.6)),
]

CATEGORIES = [("PD", PADS), ("SO", SCAPES), ("KY", KEYS), ("OR", ORGANS), ("LD", LEADS), ("BR", BRASS),
              ("BS", BASSES)]
