#!/usr/bin/env python3
"""Start-up of the program's window against a bare Qt Quick window, in one run.

For each scene graph (OpenGL, software) it starts both programs in turn, several times, on one
virtual display, and reads from each the time from exec to its window's first frame and its
resident memory 3 s later. Targets: first frame within 1.5 x the bare window's, memory within
the bare window's + 30 MB.

Usage: xvfb-run -a -s "-screen 0 1280x800x24" bench/ui/startup.py BUILD_DIR [REPEATS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(program, renderer):
    with tempfile.TemporaryDirectory(prefix=f"ostrel-startup-{os.getpid()}-") as home:
        runtime = os.path.join(home, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=runtime, OSTREL_RENDERER=renderer,
                   OSTREL_API="http://127.0.0.1:9", QT_QPA_PLATFORM="xcb")
        start = time.monotonic_ns()
        done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    values = dict(line.split() for line in done.stdout.splitlines() if line.count(" ") == 1)
    if "first_frame_ns" not in values or "rss_kb" not in values:
        raise SystemExit(f"{program} ({renderer}) reported nothing:\n{done.stdout}\n{done.stderr}")
    return (int(values["first_frame_ns"]) - start) / 1e6, int(values["rss_kb"]) / 1024


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    programs = {"bare": os.path.join(build, "bench/ui/bench_bare_window"),
                "program": os.path.join(build, "bench/ui/bench_program_window")}
    print(f"load average before: {os.getloadavg()[0]:.2f} (cores {os.cpu_count()})")
    for renderer in ("opengl", "software"):
        results = {name: [] for name in programs}
        for _ in range(repeats):
            for name, program in programs.items():
                results[name].append(run_once(program, renderer))
        frame = {n: statistics.median(r[0] for r in rs) for n, rs in results.items()}
        rss = {n: statistics.median(r[1] for r in rs) for n, rs in results.items()}
        for name in programs:
            runs = " ".join(f"{r[0]:.0f}" for r in results[name])
            print(f"{renderer:8} {name:7} first frame median {frame[name]:7.1f} ms (runs {runs}), "
                  f"memory {rss[name]:6.1f} MB")
        ratio = frame["program"] / frame["bare"]
        extra = rss["program"] - rss["bare"]
        print(f"{renderer:8} first frame ratio {ratio:.2f} (target 1.5) {'met' if ratio <= 1.5 else 'MISSED'}; "
              f"memory +{extra:.1f} MB (target 30) {'met' if extra <= 30 else 'MISSED'}")
    print(f"load average after: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
