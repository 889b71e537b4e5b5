"""The game's music, jingles and sound effects, composed and synthesised here."""

import os
from dataclasses import dataclass, field

import numpy as np

import synth
from synth import midi_hz

# Loudness targets (dBFS, RMS and peak), as the game plays them (every source at full
# volume): effects and jingles within a few dB of the music, so neither drowns the other,
# and peaks low enough that the most that ever sounds at once (the music, the last pair's
# tock and chime, and the result's jingle) cannot clip.
MUSIC_LEVEL = (-26.0, -12.0)
JINGLE_LEVEL = (-22.0, -12.0)
EFFECT_LEVEL = (-24.0, -13.0)

NOTE_OFFSETS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C4' is MIDI 60; accidentals as in 'F#3' or 'Eb5'."""
    pitch = NOTE_OFFSETS[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pitch


def notes(names):
    return [note(n) for n in names.split()]


# ---------------------------------------------------------------- melody writing

@dataclass
class Chord:
    pad: list
    bass: int

    def pitch_classes(self):
        return {m % 12 for m in self.pad + [self.bass]}


@dataclass
class Song:
    tempo: float
    scale: set            # pitch classes the melody may use
    melody_range: tuple   # lowest and highest MIDI note
    chords: list          # one Chord per bar
    plan: list            # 4-bar phrases: "A", then "A'" reuses 2 bars, "A''" reuses 3
    endings: list         # pitch classes each phrase may end on
    seed: int
    melody: list = field(default_factory=list)  # (beat, beats, midi)

    @property
    def beat(self):
        return 60.0 / self.tempo

    @property
    def seconds(self):
        return len(self.chords) * 4 * self.beat


RHYTHMS = [
    [(0, 1), (1, 1), (2, 2)],
    [(0, 1.5), (1.5, 0.5), (2, 2)],
    [(0, 2), (2, 1), (3, 1)],
    [(0, 1), (1, 0.5), (1.5, 0.5), (2, 2)],
    [(0, 3), (3, 1)],
    [(0.5, 0.5), (1, 1), (2, 1.5), (3.5, 0.5)],
    [(0, 1), (1, 1), (2, 1), (3, 1)],
]
CADENCES = [[(0, 3)], [(0, 2), (2, 2)], [(0, 1), (1, 3)], [(0, 1.5), (1.5, 2.5)]]


def next_pitch(rng, current, pool, chord_tones, strong, centre):
    """Chord tones near the last note on strong beats, scale steps elsewhere,
    with a pull back towards the middle of the range."""
    if strong:
        candidates = [m for m in pool if m % 12 in chord_tones and abs(m - current) <= 7] or pool
        weights = np.array([0.3 if m == current else 1.0 / (1.0 + abs(m - current)) for m in candidates])
        return int(rng.choice(candidates, p=weights / weights.sum()))
    index = min(range(len(pool)), key=lambda i: abs(pool[i] - current))
    steps = np.array([-2, -1, 0, 1, 2])
    weights = np.array([0.12, 0.36, 0.08, 0.32, 0.12])
    drift = (current - centre) / 12.0
    weights = weights * np.exp(-drift * steps * 0.8)
    step = int(rng.choice(steps, p=weights / weights.sum()))
    return pool[max(0, min(len(pool) - 1, index + step))]


def write_bar(rng, song, chord, rhythm, current, ending=None):
    low, high = song.melody_range
    pool = [m for m in range(low, high + 1) if m % 12 in song.scale]
    centre = (low + high) / 2
    bar = []
    for i, (onset, length) in enumerate(rhythm):
        if ending and i == len(rhythm) - 1:
            targets = [m for m in pool if m % 12 in ending and m != current] or [current]
            current = min(targets, key=lambda m: abs(m - current))
        else:
            current = next_pitch(rng, current, pool, chord.pitch_classes() & song.scale, onset in (0, 2), centre)
        bar.append((onset, length, current))
    return bar, current


def compose_melody(song):
    rng = np.random.default_rng(song.seed)
    low, high = song.melody_range
    current = (low + high) // 2
    written = {}
    for p, label in enumerate(song.plan):
        base = label.rstrip("'")
        reuse = {0: 0, 1: 2}.get(len(label) - len(base), 3)
        bars = list(written[base][:reuse]) if base in written else []
        if bars:
            current = bars[-1][-1][2]
        for b in range(len(bars), 4):
            chord = song.chords[p * 4 + b]
            last = b == 3
            rhythm = CADENCES[rng.integers(len(CADENCES))] if last else RHYTHMS[rng.integers(len(RHYTHMS))]
            bar, current = write_bar(rng, song, chord, rhythm, current, song.endings[p] if last else None)
            bars.append(bar)
        written.setdefault(base, bars)
        for b, bar in enumerate(bars):
            song.melody += [((p * 4 + b) * 4 + onset, length, m) for onset, length, m in bar]
    return song


# ---------------------------------------------------------------- songs

def chord(pad, bass):
    return Chord(notes(pad), note(bass))


def morning_song():
    """D major pentatonic, soft bells over warm pads."""
    d9 = chord("A3 D4 E4 F#4", "D2")
    bm7 = chord("F#3 B3 D4 A4", "B2")
    gmaj7 = chord("G3 B3 D4 F#4", "G2")
    a = chord("A3 C#4 E4 A4", "A2")
    asus = chord("A3 D4 E4 A4", "A2")
    em7 = chord("G3 B3 D4 E4", "E2")
    fsm7 = chord("F#3 A3 C#4 E4", "F#2")
    return compose_melody(Song(
        tempo=72, scale={2, 4, 6, 9, 11}, melody_range=(note("A4"), note("D6")),
        chords=[d9, bm7, gmaj7, a, d9, bm7, em7, asus, gmaj7, a, fsm7, bm7, d9, bm7, gmaj7, a],
        plan=["A", "A'", "B", "A''"], endings=[{9, 4}, {2, 9}, {11, 6}, {4, 9}], seed=7))


def garden_song():
    """A minor pentatonic, a breathy flute over harp arpeggios."""
    am7 = chord("G3 C4 E4 A4", "A2")
    fmaj7 = chord("F3 A3 C4 E4", "F2")
    cmaj7 = chord("G3 B3 C4 E4", "C3")
    g6 = chord("G3 B3 D4 E4", "G2")
    dm7 = chord("F3 A3 C4 D4", "D3")
    em7 = chord("E3 G3 B3 D4", "E2")
    return compose_melody(Song(
        tempo=84, scale={9, 0, 2, 4, 7}, melody_range=(note("G4"), note("C6")),
        chords=[am7, fmaj7, cmaj7, g6, am7, fmaj7, dm7, em7, fmaj7, g6, em7, am7,
                fmaj7, g6, dm7, em7, am7, fmaj7, cmaj7, em7],
        plan=["A", "A'", "B", "B'", "A''"], endings=[{7, 2}, {4, 7}, {9, 0}, {4, 2}, {4, 7}], seed=12))


def render_song(song, lead, arpeggio):
    rng = np.random.default_rng(song.seed + 100)
    beat = song.beat
    backing = synth.Mix(song.seconds, loop=True)
    leads = synth.Mix(song.seconds, loop=True)
    for bar, ch in enumerate(song.chords):
        start = bar * 4 * beat
        for i, m in enumerate(ch.pad):
            pan = -0.6 + 1.2 * i / max(1, len(ch.pad) - 1)
            backing.add(synth.pad(midi_hz(m), 4 * beat, rng), start, pan, 0.16)
        backing.add(synth.bass(midi_hz(ch.bass), 2.6 * beat, rng), start, 0.0, 0.20)
        backing.add(synth.bass(midi_hz(ch.bass + 7), 1.6 * beat, rng), start + 2.5 * beat, 0.0, 0.12)
        if arpeggio:
            add_arpeggio(backing, ch, start, beat, rng, reverse=(bar // 4) % 2 == 1)
    for onset, length, m in song.melody:
        jitter = rng.normal(0, 0.006)
        velocity = rng.uniform(0.78, 1.0)
        leads.add(lead(midi_hz(m), length * beat * 0.94, rng), max(0.0, onset * beat + jitter), 0.1, 0.42 * velocity)
    echoed = synth.ping_pong_delay(leads.buffer, 0.75 * beat, 0.38, 0.5, loop=True)
    mix = synth.reverb(backing.buffer + echoed, rt60=2.6, wet=0.32, loop=True, seed=song.seed)
    mix = synth.lowpass(mix, 8500, highpass_hz=35)
    return synth.normalise(mix, *MUSIC_LEVEL)


def add_arpeggio(mix, ch, start, beat, rng, reverse):
    """Eighth notes up and down the chord, an octave above the pad."""
    tones = sorted(ch.pad + [ch.pad[0] + 12])
    order = [0, 1, 2, 3, 4, 3, 2, 1] if not reverse else [0, 2, 1, 3, 2, 4, 3, 1]
    for k, index in enumerate(order):
        pan = -0.5 if k % 2 == 0 else 0.5
        velocity = 0.17 if k % 4 == 0 else 0.12
        mix.add(synth.pluck(midi_hz(tones[index] + 12), 0.5 * beat, rng, ring=1.6), start + k * 0.5 * beat,
                pan, velocity)


# ---------------------------------------------------------------- jingles

def jingle_mix(events, seconds, seed, rt60=1.3, wet=0.28):
    """events: (instrument, midi, start s, length s, pan, gain)."""
    rng = np.random.default_rng(seed)
    tail = rt60 * 1.2
    mix = synth.Mix(seconds + tail)
    for instrument, m, at, length, pan, gain in events:
        mix.add(instrument(midi_hz(m), length, rng), at, pan, gain)
    out = synth.reverb(mix.buffer, rt60=rt60, wet=wet, loop=False, seed=seed)
    out = out[:, :synth.samples(seconds)]
    out = synth.fade_out(synth.lowpass(out, 10000, highpass_hz=40), 0.5)
    return synth.normalise(out, *JINGLE_LEVEL)


def win_arpeggio():
    """Rising C major bells into a ringing chord with a sparkle on top."""
    events = [(synth.bell, m, 0.11 * i, 0.4, -0.4 + 0.2 * i, 0.5) for i, m in enumerate(notes("C5 E5 G5 C6 E6"))]
    events += [(synth.bell, m, 0.62, 1.8, p, 0.32) for m, p in zip(notes("C5 E5 G5 C6"), (-0.5, -0.2, 0.2, 0.5))]
    events += [(synth.pad, m, 0.55, 1.4, p, 0.18) for m, p in zip(notes("C3 G3 E4"), (-0.3, 0.3, 0.0))]
    events += [(synth.glock, m, at, 1.2, p, 0.22) for m, at, p in zip(notes("G6 C7 E7"), (0.78, 0.9, 1.02),
                                                                          (0.5, -0.5, 0.3))]
    return jingle_mix(events, 3.0, seed=21)


def win_fanfare():
    """A little horn fanfare: three pickups and a held tonic, over a low drum."""
    events = []
    for at, length, top, below in ((0.0, 0.13, "G4", "E4"), (0.16, 0.13, "G4", "E4"),
                                   (0.32, 0.13, "G4", "E4"), (0.48, 0.9, "C5", "G4"),
                                   (1.45, 0.16, "D5", "B4"), (1.65, 1.0, "E5", "C5")):
        events += [(synth.brass, note(top), at, length, 0.2, 0.5), (synth.brass, note(below), at, length, -0.2, 0.38)]
    events += [(synth.bass, note("C3"), 0.48, 0.9, 0.0, 0.5), (synth.bass, note("C2"), 1.65, 1.0, 0.0, 0.5)]
    events += [(synth.pluck, m, 1.65 + 0.07 * i, 1.0, -0.5 + 0.25 * i, 0.28)
               for i, m in enumerate(notes("C5 E5 G5 C6 E6"))]
    return jingle_mix(events, 3.4, seed=22)


def fail_bells():
    """A slow falling A minor figure on soft bells over a dark pad."""
    events = [(synth.bell, note("E5"), 0.0, 0.34, -0.2, 0.5), (synth.bell, note("C5"), 0.36, 0.34, 0.0, 0.5),
              (synth.bell, note("B4"), 0.72, 0.3, 0.1, 0.45), (synth.bell, note("A4"), 1.05, 1.2, 0.0, 0.55)]
    events += [(synth.pad, m, 0.9, 1.0, p, 0.2) for m, p in zip(notes("A2 E3 C4"), (-0.3, 0.3, 0.0))]
    return jingle_mix(events, 2.6, seed=23)


def fail_flute():
    """A sighing C minor descent on the flute, closed by a low harp chord."""
    events = [(synth.flute, note("G4"), 0.0, 0.30, 0.0, 0.5), (synth.flute, note("Eb4"), 0.33, 0.30, 0.0, 0.5),
              (synth.flute, note("D4"), 0.66, 0.30, 0.0, 0.45), (synth.flute, note("C4"), 1.0, 1.0, 0.0, 0.5)]
    events += [(synth.pluck, m, 1.0 + 0.05 * i, 1.5, -0.4 + 0.27 * i, 0.3)
               for i, m in enumerate(notes("C3 G3 C4 Eb4"))]
    return jingle_mix(events, 2.8, seed=24)


# ---------------------------------------------------------------- sound effects (mono)

def select_tock():
    """A soft wooden tock: two damped partials and a tiny noise click."""
    n = synth.samples(0.08)
    t = synth.time_axis(n)
    rng = np.random.default_rng(31)
    body = np.sin(2 * np.pi * 720 * t) * np.exp(-t / 0.016) + 0.35 * np.sin(2 * np.pi * 1870 * t) * np.exp(-t / 0.007)
    click = synth.lowpass(rng.standard_normal(n), 3000) * np.exp(-t / 0.0025) * 0.5
    sound = (body + click) * np.minimum(1.0, t / 0.0008)
    return finish_effect(sound, 0.015)


def match_chime():
    """Two glockenspiel notes a fifth apart."""
    rng = np.random.default_rng(32)
    n = synth.samples(0.32)
    sound = np.zeros(n)
    for m, at, gain in ((note("A5"), 0.0, 0.8), (note("E6"), 0.055, 1.0)):
        start = synth.samples(at)
        tone = synth.glock(midi_hz(m), 0.32, rng)
        sound[start:] += gain * tone[:n - start]
    return finish_effect(sound, 0.08)


def wrong_thud():
    """A low, soft thump that drops in pitch, with enough upper body to be heard on a phone."""
    n = synth.samples(0.15)
    t = synth.time_axis(n)
    rng = np.random.default_rng(33)
    freq = 65 + 95 * np.exp(-t / 0.035)
    phase = 2 * np.pi * np.cumsum(freq) / synth.SAMPLE_RATE
    env = np.minimum(1.0, t / 0.003) * np.exp(-t / 0.045)
    body = (np.sin(phase) + 0.35 * np.sin(2 * phase) + 0.12 * np.sin(3 * phase)) * env
    noise = synth.lowpass(rng.standard_normal(n), 900) * np.exp(-t / 0.012) * 0.4
    return finish_effect(body + noise, 0.03)


def finish_effect(sound, fade):
    sound = synth.fade_out(sound.copy(), fade)
    return synth.normalise(sound, *EFFECT_LEVEL)


# ---------------------------------------------------------------- output

# The music plays all the time, decoded as it plays, and decoding costs about the same for
# each sample whatever it holds: at two thirds of the mixer's 22.05 kHz it costs a third
# less, and the game brings it up to the mixer's rate with a short filter of its own (an
# exact 3:2). Its calm voices lose nothing audible: the mix is filtered at 8.5 kHz, and what
# lies above 6 kHz is some 47 dB and more under the whole (the encoder keeps it up to 7 kHz,
# weaker). Jingles and effects keep the full rate.
MUSIC_RATE = 14700
MUSIC_LOWPASS_KHZ = 7.0


def generate(out_dir, only=None):
    os.makedirs(out_dir, exist_ok=True)
    jobs = [
        ("music_1.ogg", lambda: render_song(morning_song(), synth.bell, arpeggio=False), 1),
        ("music_2.ogg", lambda: render_song(garden_song(), synth.flute, arpeggio=True), 1),
        ("win_1.ogg", win_arpeggio, 3),
        ("win_2.ogg", win_fanfare, 3),
        ("fail_1.ogg", fail_bells, 3),
        ("fail_2.ogg", fail_flute, 3),
        ("select.ogg", select_tock, 4),
        ("match.ogg", match_chime, 4),
        ("wrong.ogg", wrong_thud, 4),
    ]
    for serial, (name, make, quality) in enumerate(jobs, start=1):
        if only and name not in only:
            continue
        signal = make()
        music = name.startswith("music_")
        synth.write_ogg(os.path.join(out_dir, name), signal, quality, serial,
                        MUSIC_RATE if music else synth.SAMPLE_RATE,
                        MUSIC_LOWPASS_KHZ if music else None)
        print(f"wrote {name}: {signal.shape[-1] / synth.SAMPLE_RATE:.2f} s, "
              f"peak {synth.db(np.max(np.abs(signal))):.1f} dBFS, rms {synth.db(np.sqrt(np.mean(signal ** 2))):.1f} dBFS")
