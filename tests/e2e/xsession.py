"""A private X server and the game running in it, for the window tests and measurements."""
import json
import os
import shutil
import subprocess
import tempfile
import time


class Failure(Exception):
    pass


def wait_until(what, predicate, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class Xvfb:
    """Xvfb on the first free display number from 90 on."""

    def __init__(self, width=1280, height=720):
        self.size = f"{width}x{height}x24"
        self.process = None
        self.display = None

    def __enter__(self):
        for number in range(90, 160):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            process = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", self.size, "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            display = f":{number}"
            try:
                wait_until("Xvfb", lambda: process.poll() is not None or self._answers(display), 10)
            except Failure:
                process.kill()
                raise
            if process.poll() is None:
                self.process, self.display = process, display
                return self
        raise Failure("no free X display number")

    @staticmethod
    def _answers(display):
        return subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def run(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)

    def move_pointer(self, x, y):
        """Moves the pointer and waits until the server has it there; whether it moved.
        (`mousemove --sync` waits for a motion event, and there is none when the pointer is
        already in place: it would wait forever.)"""
        if self.pointer() == (x, y):
            return False
        self.run("xdotool", "mousemove", str(x), str(y))
        wait_until(f"the pointer at {x},{y}", lambda: self.pointer() == (x, y), 5, 0.01)
        return True

    def pointer(self):
        out = self.run("xdotool", "getmouselocation", "--shell").stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def screenshot(self, path):
        self.run("import", "-window", "root", path)
        return path


class Game:
    """The mahjong binary in the given X server, with its state file."""

    def __init__(self, binary, x, workdir, extra_args=(), audio="dummy", settings=None, sound_file=None,
                 env=None):
        self.binary, self.x, self.workdir = binary, x, workdir
        self.settings = settings
        self.sound_file = sound_file  # with audio "disk": where the mixed output goes
        self.state_path = os.path.join(workdir, "state.json")
        self.log_path = os.path.join(workdir, "game.log")
        self.extra_args = list(extra_args)
        self.audio = audio
        self.env = env or {}  # changes to the environment; None removes a variable
        self.process = None

    def __enter__(self):
        data = os.path.join(self.workdir, "data")
        if self.settings:
            # The per-user settings file overrides the shipped one key by key.
            os.makedirs(data, exist_ok=True)
            with open(os.path.join(data, "settings.json"), "w") as f:
                json.dump(self.settings, f)
        env = dict(os.environ, DISPLAY=self.x.display, SDL_VIDEODRIVER="x11",
                   SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER=self.audio,
                   SDL_FRAMEBUFFER_ACCELERATION="0",
                   MAHJONG_DATA_DIR=os.path.join(self.workdir, "data"))
        if self.sound_file:
            env["SDL_DISKAUDIOFILE"] = self.sound_file
        for name, value in self.env.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([self.binary, "--state-file", self.state_path] + self.extra_args,
                                        env=env, stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def state(self):
        if self.process.poll() is not None:
            raise Failure(f"the game ended early with code {self.process.returncode}; log:\n{self.log_text()}")
        try:
            with open(self.state_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    # The waits guard against a hang only: on a loaded machine the game's frames come far
    # slower, and with --seed its clock is a fixed step a frame, so its animations take
    # longer too.
    def wait_state(self, what, predicate, timeout=60):
        def check():
            s = self.state()
            return s if s and predicate(s) else None
        return wait_until(what, check, timeout)

    def events(self):
        """How many events the game has handled so far."""
        return self.wait_state("the game's state", lambda s: "events" in s)["events"]

    def wait_still(self, what, since=None, timeout=60):
        """Until the picture stands still, after the game has handled more than `since`
        events (the input that was sent is seen)."""
        return self.wait_state(what, lambda s: s["still"] and (since is None or s["events"] > since),
                               timeout)

    def log_text(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def click(self, point):
        s = self.state()
        x = s["window"]["x"] + point[0]
        y = s["window"]["y"] + point[1]
        self.x.move_pointer(x, y)
        self.x.run("xdotool", "click", "1")

    def click_control(self, name):
        s = self.state()
        if name not in s.get("controls", {}):
            raise Failure(f"no control {name} on screen; controls: {sorted(s.get('controls', {}))}")
        c = s["controls"][name]
        self.click((c["cx"], c["cy"]))

    def key(self, name):
        self.x.run("xdotool", "key", name)
