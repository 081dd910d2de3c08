"""orlenta view without a display: one line naming the headless way, exit status 2, nothing
else done (no preferences written)."""
import os
import subprocess
import sys
import tempfile

orlenta, pdf = sys.argv[1], sys.argv[2]
failures = []
with tempfile.TemporaryDirectory() as home:
    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    base["XDG_CONFIG_HOME"] = home
    cases = [
        ("no display named", {}),
        ("an empty DISPLAY", {"DISPLAY": ""}),
        ("an X display nobody serves", {"DISPLAY": ":917"}),
    ]
    for name, extra in cases:
        env = dict(base, **extra)
        run = subprocess.run([orlenta, "view", pdf], env=env, capture_output=True, text=True,
                             timeout=30)
        lines = run.stderr.splitlines()
        if run.returncode != 2:
            failures.append(f"{name}: exit status {run.returncode}, not 2")
        if len(lines) != 1 or "orlenta snapshot" not in lines[0]:
            failures.append(f"{name}: expected one line naming 'orlenta snapshot', got {lines!r}")
        if run.stdout:
            failures.append(f"{name}: printed {run.stdout!r}")
    if os.listdir(home):
        failures.append(f"files were written: {os.listdir(home)}")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
