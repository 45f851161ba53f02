#pragma once
// Start-up measurement shared by the real program and the bare reference window: once the
// application object exists, waits for the first Qt Quick window, prints the monotonic clock
// at its first frame ("first_frame_ns N"), then the resident memory 3 s later ("rss_kb N"),
// and ends the event loop. With OSTREL_BENCH_FIRST_FRAME_IMAGE=file.png it saves the scene of
// the first frame there; with OSTREL_BENCH_EXIT_AT_FIRST_FRAME set it ends right after the first
// frame, for runs that count the start alone (perf stat, valgrind --tool=callgrind).

namespace ostrel::bench {

// Call at the top of main, before the application object is made.
void install_first_frame_probe();

}  // namespace ostrel::bench
