#!/usr/bin/env python3
"""Start-up of Linkquill to its first painted frame, and its peak resident memory.

Runs the program repeatedly with LQ_FIRST_FRAME_PROBE set: it shows its window, paints it once,
prints "first frame" and leaves. The time is from starting the process to that line; the memory
is the process's peak resident set. Measured headless and in a real SDL2 window under Xvfb.

    bench/startup.py build/editor/linkquill [runs]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def measure(program, env, runs):
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        line = proc.stdout.readline()
        elapsed = time.perf_counter() - start
        _, status, usage = os.wait4(proc.pid, 0)
        proc.stdout.close()
        if line.strip() != b"first frame" or status != 0:
            raise SystemExit(f"{program} did not paint its first frame (status {status})")
        times.append(elapsed * 1000.0)
        peaks.append(usage.ru_maxrss / 1024.0)  # KiB to MiB
    return statistics.median(times), min(times), max(peaks)


def start_xvfb():
    for display in range(91, 120):
        if os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return proc, f":{display}"
            time.sleep(0.05)
        proc.kill()
    raise SystemExit("cannot start Xvfb")


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/editor/linkquill"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    home = tempfile.mkdtemp(prefix="lq-startup-")
    try:
        env = dict(os.environ, HOME=home, LQ_DRIVE_C=os.path.join(home, "c"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), LQ_FIRST_FRAME_PROBE="1")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        measure(program, dict(env, LQ_DISPLAY="headless"), 2)  # warm the caches
        rows = [("headless",) + measure(program, dict(env, LQ_DISPLAY="headless"), runs)]
        if shutil.which("Xvfb"):
            xvfb, display = start_xvfb()
            try:
                sdl_env = dict(env, LQ_DISPLAY="sdl", DISPLAY=display)
                measure(program, sdl_env, 2)
                rows.append(("SDL2 under Xvfb",) + measure(program, sdl_env, runs))
            finally:
                xvfb.terminate()
                xvfb.wait()
        print(f"{'backend':<18}{'median ms':>10}{'best ms':>10}{'peak MiB':>10}")
        for name, median, best, peak in rows:
            print(f"{name:<18}{median:>10.1f}{best:>10.1f}{peak:>10.1f}")
        print("targets: under 60 ms to the first frame and under 20 MiB")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
