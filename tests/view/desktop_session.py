"""A person's session with orlenta view on an X server: File > Open... (mouse), the name typed
into the open dialog, Page Down, Extensions > Orlenta > Process Current File (keyboard) through
its page range dialog, the tool window (a row clicked and double-clicked, the window dragged by
its caption), a resize of the window, Ctrl+Q. At chosen points the X screen must equal the program's own
canvas pixel for pixel, and the files written must equal those orlenta extract writes.

Runs itself again under xvfb-run; exits 77 (skipped) when the tools are missing."""
import filecmp
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOLS = ("xvfb-run", "xdotool", "import", "compare", "convert")
SCREEN = "1280x1024x24"


def main():
    orlenta, pdf = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if os.environ.get("ORLENTA_UNDER_XVFB") != "1":
        missing = [t for t in TOOLS if shutil.which(t) is None]
        if missing:
            print("skipped: missing", ", ".join(missing))
            return 77
        env = dict(os.environ, ORLENTA_UNDER_XVFB="1")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}", sys.executable,
                               __file__, orlenta, pdf], env=env).returncode
    with tempfile.TemporaryDirectory() as work:
        return Session(orlenta, pdf, work).run()


class Failure(Exception):
    pass


class Session:
    def __init__(self, orlenta, pdf, work):
        self.orlenta = orlenta
        self.work = work
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"),
                        ORLENTA_VIEW_CANVAS=os.path.join(work, "canvas.png"),
                        ORLENTA_VIEW_EVENTS=os.path.join(work, "events.txt"))
        self.docs = os.path.join(work, "docs")
        os.makedirs(self.docs)
        shutil.copy(pdf, os.path.join(self.docs, "doc.pdf"))
        self.out_view = os.path.join(work, "out-view")
        self.out_extract = os.path.join(work, "out-extract")
        os.makedirs(self.out_view)
        os.makedirs(self.out_extract)
        self.proc = None
        self.shots = 0

    def run(self):
        try:
            self.session()
            return 0
        except Failure as e:
            print("FAIL:", e)
            if os.path.exists(self.env["ORLENTA_VIEW_EVENTS"]):
                print(open(self.env["ORLENTA_VIEW_EVENTS"]).read())
            return 1
        finally:
            if self.proc and self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()

    def session(self):
        self.check([self.orlenta, "preferences", "-o", self.out_view], "preferences")
        self.proc = subprocess.Popen([self.orlenta, "view"], cwd=self.docs, env=self.env)
        self.wait_for_title("Orlenta")
        self.same_as_canvas("the empty desktop")

        # File > Open...: a click on the menu's title, another on the item.
        self.xdotool("mousemove", "18", "30", "click", "1")
        self.xdotool("mousemove", "40", "50", "click", "1")
        self.wait_for_active("Open")
        self.same_as_canvas("the open dialog")
        self.xdotool("type", "--delay", "20", "doc.pdf")
        self.xdotool("key", "Return")
        self.wait_for_title("Orlenta - doc.pdf - page 1 of 5")
        self.xdotool("key", "Next")
        self.wait_for_title("Orlenta - doc.pdf - page 2 of 5")

        # Extensions > Orlenta > Process Current File by keyboard: Alt+E drops the menu with
        # its first item, Enter opens the Orlenta submenu, Down and Enter choose. Cancelled
        # once with Escape: the keyboard must come back to the host.
        for attempt in ("cancel", "run"):
            self.xdotool("key", "alt+e")
            self.xdotool("key", "Return")
            self.xdotool("key", "Down")
            self.xdotool("key", "Return")
            self.wait_for_active("Orlenta Process Current File")
            if attempt == "cancel":
                self.xdotool("key", "Escape")
                self.wait_for_active("Orlenta - doc.pdf - page 2 of 5")
        self.same_as_canvas("the page range dialog")
        self.xdotool("key", "Return")  # OK: all pages
        self.wait_for_active("Orlenta - doc.pdf - page 2 of 5",
                             after="Orlenta Process Current File")
        self.same_as_canvas("the host after the run")

        # The tool window: opened from the menu, a click on its second row, a double click on
        # it (the page view zooms to the image and marks it), a drag by its caption.
        self.xdotool("key", "alt+e")
        self.xdotool("key", "Return")
        self.xdotool("key", "Return")
        x, y, w, h = self.wait_for_active("Orlenta")
        self.same_as_canvas("the tool window")
        row = (x + 80, y + 134)  # the second thumbnail row under the info strip
        before = self.canvas_bytes("the tool window")
        self.xdotool("mousemove", str(row[0]), str(row[1]), "click", "1")
        self.wait_for_canvas_change(before, "a click on a row")
        self.same_as_canvas("the second row selected")
        before = self.canvas_bytes("the second row selected")
        self.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        self.wait_for_canvas_change(before, "a double click on a row")
        self.same_as_canvas("the image located on the page")
        caption = (x + 30, y + 8)
        self.xdotool("mousemove", str(caption[0]), str(caption[1]), "mousedown", "1")
        self.xdotool("mousemove", str(caption[0] - 300), str(caption[1] + 200))
        self.xdotool("mousemove", str(caption[0] - 400), str(caption[1] + 300), "mouseup", "1")
        moved = self.wait_for_active("Orlenta", moved_from=(x, y, w, h))
        if moved[:2] != (x - 400, y + 300):
            raise Failure(f"the tool window went to {moved[:2]}, not {(x - 400, y + 300)}")
        self.same_as_canvas("the tool window dragged by its caption")

        # Resizing the window resizes the desktop and the host's main window with it.
        window = self.window_id("Orlenta - doc.pdf - page 2 of 5")
        self.xdotool("windowsize", window, "1000", "700")
        self.wait_for_canvas_size(1000, 700)
        self.same_as_canvas("the resized desktop", size=(1000, 700))
        from PIL import Image
        with Image.open(self.env["ORLENTA_VIEW_CANVAS"]) as shot:
            # The main window's raised frame ends at the new right and bottom edges: their
            # outermost pixels are the frame's dark shadow.
            right, bottom = shot.getpixel((999, 500)), shot.getpixel((500, 699))
        if right != (0, 0, 0) or bottom != (0, 0, 0):
            raise Failure(f"the main window did not follow the resize: {right}, {bottom}")

        self.xdotool("key", "ctrl+q")
        try:
            status = self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("Ctrl+Q did not quit")
        if status != 0:
            raise Failure(f"orlenta view exited with {status}")

        self.check([self.orlenta, "extract", os.path.join(self.docs, "doc.pdf"), "-o",
                    self.out_extract, "-q"], "extract")
        self.same_files(os.path.join(self.out_view, "doc.pdf"),
                        os.path.join(self.out_extract, "doc.pdf"))

    # --- helpers ---------------------------------------------------------------------------

    def check(self, command, what):
        run = subprocess.run(command, env=self.env, cwd=self.docs, capture_output=True, text=True,
                             timeout=60)
        if run.returncode != 0:
            raise Failure(f"{what} exited with {run.returncode}: {run.stderr}")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=self.env, timeout=20)

    def alive(self):
        if self.proc.poll() is not None:
            raise Failure(f"orlenta view ended early with {self.proc.returncode}")

    def wait_for_title(self, title):
        # The window's title follows the host's main window, after the pixels it goes with.
        run = subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$"],
                             env=self.env, capture_output=True, text=True, timeout=20)
        if run.returncode != 0:
            raise Failure(f"no window titled {title!r}")

    def events(self):
        """(title, (x, y, width, height)) of the active window, each time it changed."""
        path = self.env["ORLENTA_VIEW_EVENTS"]
        out = []
        for line in open(path).read().splitlines() if os.path.exists(path) else []:
            title, _, rect = line[len("active "):].partition("\t")
            out.append((title, tuple(int(v) for v in rect.split())))
        return out

    def wait_for_active(self, title, after=None, moved_from=None, timeout=20):
        """Waits until the active window is titled so (after one titled after, when given;
        elsewhere than moved_from, when given) and returns its rectangle."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.alive()
            seen = self.events()
            titles = [t for t, _ in seen]
            if after is not None and after in titles:
                seen = seen[len(titles) - 1 - titles[::-1].index(after):]
            if seen and seen[-1][0] == title and (moved_from is None or
                                                  seen[-1][1][:2] != moved_from[:2]):
                return seen[-1][1]
            time.sleep(0.05)
        raise Failure(f"{title!r} never became the active window")

    def wait_for_canvas_change(self, before, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.dump_canvas(what), "rb") as f:
                if f.read() != before:
                    return
            time.sleep(0.1)
        raise Failure(f"nothing changed on the desktop after {what}")

    def canvas_bytes(self, what):
        with open(self.dump_canvas(what), "rb") as f:
            return f.read()

    def same_as_canvas(self, what, size=None, attempts=3):
        # A blinking caret may turn between the two pictures: a few tries are allowed.
        for attempt in range(attempts):
            try:
                return self.compare_once(what, size)
            except Failure:
                if attempt == attempts - 1:
                    raise

    def dump_canvas(self, what):
        canvas = self.env["ORLENTA_VIEW_CANVAS"]
        if os.path.exists(canvas):
            os.remove(canvas)
        self.proc.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + 20
        while not os.path.exists(canvas):
            self.alive()
            if time.monotonic() > deadline:
                raise Failure(f"no canvas for {what}")
            time.sleep(0.05)
        return canvas

    def wait_for_canvas_size(self, width, height, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.dump_canvas("the resize"), "rb") as f:
                header = f.read(24)
            if (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")) == (
                    width, height):
                return
            time.sleep(0.1)
        raise Failure(f"the desktop never became {width} x {height}")

    def window_id(self, title):
        run = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=self.env,
                             capture_output=True, text=True, timeout=20)
        if run.returncode != 0 or not run.stdout.split():
            raise Failure(f"no window titled {title!r}")
        return run.stdout.split()[0]

    def compare_once(self, what, size):
        self.alive()
        self.shots += 1
        canvas = self.dump_canvas(what)
        screen = os.path.join(self.work, f"screen{self.shots}.png")
        subprocess.run(["import", "-window", "root", screen], check=True, env=self.env,
                       timeout=30)
        if size is not None:
            # The screen is larger than the window now: its top-left corner is compared.
            subprocess.run(["convert", screen, "-crop", f"{size[0]}x{size[1]}+0+0", "+repage",
                            screen], check=True, env=self.env, timeout=30)
        run = subprocess.run(["compare", "-metric", "AE", screen, canvas, "null:"],
                             env=self.env, capture_output=True, text=True, timeout=30)
        differing = run.stderr.strip()
        if differing != "0":
            keep = os.environ.get("ORLENTA_VIEW_KEEP")
            if keep:
                shutil.copy(screen, os.path.join(keep, f"screen{self.shots}.png"))
                shutil.copy(canvas, os.path.join(keep, f"canvas{self.shots}.png"))
            raise Failure(f"{what}: the screen differs from the canvas in {differing} pixels")

    def same_files(self, view_dir, extract_dir):
        def listing(root):
            return sorted(os.path.relpath(os.path.join(d, f), root)
                          for d, _, files in os.walk(root) for f in files)
        written, expected = listing(view_dir), listing(extract_dir)
        if not expected:
            raise Failure("orlenta extract wrote nothing")
        if written != expected:
            raise Failure(f"the view wrote {written}, extract {expected}")
        for name in written:
            if not filecmp.cmp(os.path.join(view_dir, name), os.path.join(extract_dir, name),
                               shallow=False):
                raise Failure(f"{name} differs from what orlenta extract writes")


if __name__ == "__main__":
    sys.exit(main())
