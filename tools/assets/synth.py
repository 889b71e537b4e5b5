"""A small additive synthesiser: instruments, a stereo mix bus, effects and
OGG Vorbis output. All arrays are float64 at SAMPLE_RATE."""

import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

SAMPLE_RATE = 44100
TABLE_SIZE = 4096
BAND_LIMIT_HZ = 9000.0


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def samples(seconds):
    return int(round(seconds * SAMPLE_RATE))


def time_axis(n):
    return np.arange(n) / SAMPLE_RATE


# ---------------------------------------------------------------- envelopes and oscillators

def adsr(n, attack, decay, sustain, release_start, release):
    """Linear attack, exponential decay towards sustain, and from release_start
    an exponential release that is about -40 dB after release seconds."""
    t = time_axis(n)
    held = sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / decay)
    env = np.where(t < attack, t / attack, held)
    if release_start < attack:
        level = release_start / attack
    else:
        level = sustain + (1 - sustain) * np.exp(-(release_start - attack) / decay)
    tail = level * np.exp(-np.maximum(t - release_start, 0) / (release / 4.6))
    return np.where(t < release_start, env, tail)


def harmonic_table(amplitudes, freq):
    """One band-limited cycle of a waveform with the given harmonic amplitudes."""
    phase = np.arange(TABLE_SIZE) / TABLE_SIZE * 2 * np.pi
    table = np.zeros(TABLE_SIZE)
    for k, amp in enumerate(amplitudes, start=1):
        if k * freq < BAND_LIMIT_HZ:
            table += amp * np.sin(k * phase)
    return table


def wavetable(table, freq, n, start_phase=0.0, vibrato=None):
    """Reads the table at freq (Hz, scalar); vibrato is an optional array of
    relative pitch deviations."""
    step = np.full(n, freq / SAMPLE_RATE)
    if vibrato is not None:
        step = step * (1.0 + vibrato)
    phase = (start_phase + np.cumsum(step)) % 1.0
    pos = phase * TABLE_SIZE
    i = pos.astype(np.int64)
    frac = pos - i
    return table[i % TABLE_SIZE] * (1 - frac) + table[(i + 1) % TABLE_SIZE] * frac


# ---------------------------------------------------------------- instruments (mono, peak about 1)

def bell(freq, duration, rng):
    """A soft electric-piano bell: harmonic partials decaying at different rates
    plus a short inharmonic tine at the attack; damped after the note's length."""
    n = samples(duration + 1.6)
    t = time_axis(n)
    out = np.zeros(n)
    for ratio, amp, decay in ((1, 1.0, 1.1), (2, 0.38, 2.2), (3, 0.12, 3.6), (4, 0.05, 5.0), (7.1, 0.06, 14.0)):
        if ratio * freq < BAND_LIMIT_HZ:
            out += amp * np.exp(-t * decay) * np.sin(2 * np.pi * ratio * freq * t + rng.uniform(0, 6.28))
    attack = np.minimum(1.0, t / 0.004)
    damper = np.where(t > duration, np.exp(-(t - duration) * 5.0), 1.0)
    return out * attack * damper * 0.8


def pad(freq, duration, rng, brightness=1.6):
    """Three slightly detuned soft voices with a slow swell and a long release."""
    n = samples(duration + 2.0)
    table = harmonic_table([1.0 / k ** brightness for k in range(1, 9)], freq)
    out = np.zeros(n)
    for cents in (-6.0, 0.0, 6.0):
        out += wavetable(table, freq * 2 ** (cents / 1200), n, rng.uniform())
    t = time_axis(n)
    tremolo = 1.0 + 0.08 * np.sin(2 * np.pi * 0.23 * t + rng.uniform(0, 6.28))
    env = adsr(n, attack=1.2, decay=1.5, sustain=0.85, release_start=duration, release=2.0)
    return out / 3.0 * env * tremolo * 0.6


def bass(freq, duration, rng):
    n = samples(duration + 0.4)
    table = harmonic_table([1.0, 0.28, 0.08], freq)
    env = adsr(n, attack=0.015, decay=0.6, sustain=0.7, release_start=duration, release=0.35)
    return wavetable(table, freq, n, rng.uniform()) * env


def flute(freq, duration, rng):
    """Breathy sine-like tone with delayed vibrato."""
    n = samples(duration + 0.35)
    t = time_axis(n)
    vibrato = 0.005 * np.sin(2 * np.pi * 5.1 * t) * np.clip((t - 0.22) / 0.3, 0.0, 1.0)
    tone = wavetable(harmonic_table([1.0, 0.30, 0.10, 0.04], freq), freq, n, rng.uniform(), vibrato)
    breath = lowpass(rng.standard_normal(n), min(2.5 * freq, 3000.0), highpass_hz=0.8 * freq) * 0.05
    env = adsr(n, attack=0.09, decay=0.4, sustain=0.8, release_start=duration, release=0.3)
    return (tone + breath) * env * 0.9


def pluck(freq, duration, rng, ring=2.2):
    """A harp-like pluck: bright attack whose upper partials die out first."""
    n = samples(max(duration, ring))
    t = time_axis(n)
    out = np.zeros(n)
    for k in range(1, 13):
        if k * freq >= BAND_LIMIT_HZ:
            break
        amp = abs(np.sin(np.pi * k * 0.22)) / k ** 1.1
        out += amp * np.exp(-t * (1.4 + 0.9 * k)) * np.sin(2 * np.pi * k * freq * t + rng.uniform(0, 6.28))
    return out * np.minimum(1.0, t / 0.002) * 0.9


def brass(freq, duration, rng):
    """A warm horn: upper harmonics swell in after the fundamental, with a small
    pitch scoop at the start."""
    n = samples(duration + 0.3)
    t = time_axis(n)
    env = adsr(n, attack=0.05, decay=0.5, sustain=0.75, release_start=duration, release=0.25)
    scoop = -0.012 * np.exp(-t / 0.03) + 0.003 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t - 0.2, 0, 1)
    phase = 2 * np.pi * freq * np.cumsum(1.0 + scoop) / SAMPLE_RATE
    out = np.zeros(n)
    for k in range(1, 11):
        if k * freq >= BAND_LIMIT_HZ:
            break
        out += (1.0 / k) * env ** (1 + 0.35 * (k - 1)) * np.sin(k * phase + rng.uniform(0, 6.28))
    return out * 0.6


def glock(freq, duration, rng):
    """A glockenspiel-like chime with its characteristic inharmonic overtones."""
    n = samples(duration)
    t = time_axis(n)
    out = np.zeros(n)
    for ratio, amp, decay in ((1.0, 1.0, 6.0), (2.76, 0.32, 12.0), (5.40, 0.10, 22.0)):
        if ratio * freq < BAND_LIMIT_HZ * 1.6:
            out += amp * np.exp(-t * decay) * np.sin(2 * np.pi * ratio * freq * t + rng.uniform(0, 6.28))
    return out * np.minimum(1.0, t / 0.0015)


# ---------------------------------------------------------------- mixing

class Mix:
    """A stereo bus. A looping mix wraps every sound that runs past its end back
    to its start, so the file loops without a seam."""

    def __init__(self, seconds, loop=False):
        self.length = samples(seconds)
        self.loop = loop
        self.buffer = np.zeros((2, self.length))

    def add(self, sound, at, pan=0.0, gain=1.0):
        start = samples(at)
        angle = (pan + 1) * np.pi / 4
        channels = np.array([[np.cos(angle)], [np.sin(angle)]]) * gain
        if not self.loop:
            sound = sound[:max(0, self.length - start)]
            self.buffer[:, start:start + len(sound)] += channels * sound
            return
        position = start % self.length
        while len(sound):
            take = min(self.length - position, len(sound))
            self.buffer[:, position:position + take] += channels * sound[:take]
            sound = sound[take:]
            position = 0


def shifted(signal, offset, loop):
    """Delays signal by offset samples; wraps around when loop, else pads with silence."""
    if loop:
        return np.roll(signal, offset, axis=-1)
    out = np.zeros_like(signal)
    out[..., offset:] = signal[..., :signal.shape[-1] - offset]
    return out


def ping_pong_delay(stereo, delay_s, feedback, mix, loop, repeats=5):
    mono = stereo.mean(axis=0)
    wet = np.zeros_like(stereo)
    step = samples(delay_s)
    for k in range(1, repeats + 1):
        wet[(k + 1) % 2] += shifted(mono, step * k, loop) * feedback ** k
    return stereo + wet * mix


def reverb(stereo, rt60, wet, loop, seed, damping_hz=3500.0):
    """Convolution with a decaying, darkened noise impulse per channel; circular
    for loops so the tail of the end rings into the start."""
    rng = np.random.default_rng(seed)
    n_ir = samples(rt60 * 1.1)
    t = time_axis(n_ir)
    out = np.empty_like(stereo)
    size = stereo.shape[1] if loop else stereo.shape[1] + n_ir
    for ch in range(2):
        ir = rng.standard_normal(n_ir) * np.exp(-6.9 * t / rt60)
        ir = lowpass(ir, damping_hz)
        ir[:samples(0.018)] = 0.0
        ir /= np.sqrt(np.sum(ir ** 2))
        spectrum = np.fft.rfft(stereo[ch], size) * np.fft.rfft(ir, size)
        out[ch] = np.fft.irfft(spectrum, size)[:stereo.shape[1]]
    return stereo * (1 - wet * 0.5) + out * wet


def lowpass(signal, cutoff_hz, highpass_hz=0.0):
    """Gentle (second-order-like) filtering in the frequency domain; circular."""
    n = signal.shape[-1]
    freqs = np.fft.rfftfreq(n, 1 / SAMPLE_RATE)
    gain = 1.0 / (1.0 + (freqs / cutoff_hz) ** 4) ** 0.5
    if highpass_hz:
        gain *= 1.0 / (1.0 + (highpass_hz / np.maximum(freqs, 1e-3)) ** 4) ** 0.5
    return np.fft.irfft(np.fft.rfft(signal, axis=-1) * gain, n, axis=-1)


def fade_out(signal, seconds):
    n = min(samples(seconds), signal.shape[-1])
    ramp = np.cos(np.linspace(0, np.pi / 2, n)) ** 2
    signal[..., -n:] *= ramp
    return signal


# ---------------------------------------------------------------- levels and files

def db(value):
    return 20 * np.log10(max(value, 1e-12))


def normalise(signal, rms_db, peak_db):
    """Scales to the target loudness unless that would push the peak past peak_db."""
    rms = np.sqrt(np.mean(signal ** 2))
    peak = np.max(np.abs(signal))
    gain = min(10 ** (rms_db / 20) / rms, 10 ** (peak_db / 20) / peak)
    return signal * gain


def write_ogg(path, signal, quality, serial, rate=SAMPLE_RATE, lowpass_khz=None):
    """Writes 16-bit PCM through oggenc; signal is (channels, n) or (n,). A lower rate
    resamples on the way (oggenc's resampler); lowpass_khz overrides the encoder's own
    band limit for that rate and quality."""
    if shutil.which("oggenc") is None:
        raise SystemExit("error: oggenc not found (install vorbis-tools via tools/install-deps.sh)")
    frames = np.atleast_2d(signal)
    rng = np.random.default_rng(serial)
    dither = (rng.uniform(-0.5, 0.5, frames.shape) + rng.uniform(-0.5, 0.5, frames.shape)) / 32768
    pcm = np.clip(np.round((frames + dither) * 32767), -32768, 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "sound.wav")
        with wave.open(wav_path, "wb") as wav:
            wav.setnchannels(frames.shape[0])
            wav.setsampwidth(2)
            wav.setframerate(SAMPLE_RATE)
            wav.writeframes(pcm.T.tobytes())
        resample = ["--resample", str(rate)] if rate != SAMPLE_RATE else []
        lowpass = (["--advanced-encode-option", f"lowpass_frequency={lowpass_khz}"]
                   if lowpass_khz else [])
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(serial), "--discard-comments",
                        *resample, *lowpass, "-o", path, wav_path], check=True)
