"""The real program in a folder of its own, started and killed by the soak scripts under bench/
(imported by them, not run)."""
import os
import shutil
import subprocess


class Program:
    """A copy of the program with the build's media engine and data linked in, and runtime and
    home folders of its own, on the offscreen platform."""

    def __init__(self, root, built):
        self.root = root
        self.prog = os.path.join(root, "Zandoval")
        os.makedirs(self.prog)
        shutil.copy2(os.path.join(built, "Zandoval"), self.prog)
        for item in ("LibAV", "format.dat", "data", "Complete.wav"):
            if os.path.exists(os.path.join(built, item)):
                os.symlink(os.path.join(built, item), os.path.join(self.prog, item))
        for d in ("run", "home"):
            os.makedirs(os.path.join(root, d), mode=0o700)
        self.list = os.path.join(self.prog, "Tasks.json")
        self.output = os.path.join(self.prog, "Output")

    def start(self, files, run=False, stderr=subprocess.DEVNULL):
        """Starts the program with `files` to add; `run`: it starts converting once it can."""
        env = dict(os.environ)
        for var in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(var, None)
        env.update(QT_QPA_PLATFORM="offscreen", HOME=os.path.join(self.root, "home"),
                   XDG_CONFIG_HOME=os.path.join(self.root, "home", ".config"),
                   XDG_RUNTIME_DIR=os.path.join(self.root, "run"), ZANDOVAL_TEST_NO_SPLASH="1",
                   QT_LOGGING_RULES="zandoval.startup.info=true")
        if run:
            env["ZANDOVAL_TEST_START"] = "1"
        return subprocess.Popen([os.path.join(self.prog, "Zandoval")] + files, env=env, cwd=self.prog,
                                stdout=subprocess.DEVNULL, stderr=stderr)


def duration(path):
    """Seconds of media in `path` as ffprobe reads them; -1 when it cannot."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                          "-of", "default=nw=1:nk=1", path], capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return -1.0
