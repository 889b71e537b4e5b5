"""The game's sounds, decoded as the mixer plays them (every source at full volume):

- no file clips on its own;
- each effect and jingle is within 6 dB of the music's loudness (RMS over the sound), so
  neither drowns the other;
- the most that ever sounds at once (the music, the last pair's tock and chime, and the
  result's jingle) stays below full scale even with all their peaks together.

usage: sound_levels.py AUDIO_DIR
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

EFFECTS = ("select", "match", "wrong")
JINGLES = ("win_1", "win_2", "fail_1", "fail_2")
MUSIC = ("music_1", "music_2")
BALANCE_DB = 6.0


def decode(path, work):
    wav = os.path.join(work, os.path.basename(path) + ".wav")
    subprocess.run(["oggdec", "--quiet", "-o", wav, path], check=True)
    with wave.open(wav) as w:
        frames = w.readframes(w.getnframes())
        return np.frombuffer(frames, dtype=np.int16).astype(np.float64) / 32768.0


def db(value):
    return 20 * np.log10(max(value, 1e-9))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        sounds = {name: decode(os.path.join(folder, name + ".ogg"), work) for name in MUSIC + EFFECTS + JINGLES}
    peak = {n: float(np.max(np.abs(s))) for n, s in sounds.items()}
    rms = {n: float(np.sqrt(np.mean(s ** 2))) for n, s in sounds.items()}
    for name in sounds:
        print(f"{name:8s} peak {db(peak[name]):6.1f} dBFS  rms {db(rms[name]):6.1f} dBFS")
        if peak[name] >= 0.99:
            failures.append(f"{name} clips on its own (peak {db(peak[name]):.1f} dBFS)")
    for music in MUSIC:
        for name in EFFECTS + JINGLES:
            gap = db(rms[name]) - db(rms[music])
            if abs(gap) > BALANCE_DB:
                failures.append(f"{name} is {gap:+.1f} dB against {music} (more than {BALANCE_DB} dB)")
    together = max(peak[m] for m in MUSIC) + peak["select"] + peak["match"] + max(peak[j] for j in JINGLES)
    print(f"music, tock, chime and jingle at their peaks together: {db(together):.1f} dBFS")
    if together >= 1.0:
        failures.append(f"the music, tock, chime and jingle together can clip ({db(together):.1f} dBFS)")
    for f in failures:
        print("FAILED:", f)
    if not failures:
        print("sound levels balanced, nothing clips")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
