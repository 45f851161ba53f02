# `make run` builds and starts OstrelVPN; `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build fuzz-build win-build windows windows-for-test sanitize run test clean

all: build

deps:
	@scripts/install-deps

FUZZ_BUILD ?= $(BUILD)-fuzz
WIN_BUILD ?= $(BUILD)-win
WINDOWS_BUILD ?= $(BUILD)-windows
WINDOWS_EXE = $(abspath $(WINDOWS_BUILD))/ostrel-desktop.exe
# Release at -O2 (GCC 12 warns falsely inside libstdc++ at -O3), stripped.
WINDOWS_RELEASE_FLAGS = -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ_DIR=$(abspath $(FUZZ_BUILD)) -DOSTREL_WIN_DIR=$(abspath $(WIN_BUILD)) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The libFuzzer targets, built by clang in a tree of their own; `make test` runs them briefly.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOSTREL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The Windows cross build (MinGW-w64); `make test` runs its test programs under Wine.
win-build: deps
	@cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)

# The whole program for Windows, ostrel-desktop.exe, against the Windows libraries: unpacked from
# the shared pack (scripts/windows-deps-pack) or built by scripts/build-windows-deps, its recipe.
windows: deps
	@scripts/windows-deps-pack || { echo "make windows: the Windows libraries are not there: scripts/build-windows-deps builds them (hours)" >&2; exit 1; }
	@# The first configure caches Qt's package folders: another library folder starts afresh.
	@grep -qsx "OSTREL_WINDOWS_DEPS:PATH=$$(scripts/build-windows-deps --prefix)" $(WINDOWS_BUILD)/CMakeCache.txt || rm -f $(WINDOWS_BUILD)/CMakeCache.txt
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WINDOWS_RELEASE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) -DOSTREL_WINDOWS_DEPS=$$(scripts/build-windows-deps --prefix) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target ostrel-desktop
	@echo "make windows: $(WINDOWS_EXE)"

# The executable for the tests: with the Windows libraries (or their pack) it is built and its
# Wine checks join the tests; with no pack for this checkout's key it is left out, in one line;
# a damaged pack, or under CI a key that changed by accident, fails.
windows-for-test: deps
	@status=0; scripts/windows-deps-pack || status=$$?; \
	case $$status in \
	  0) $(MAKE) --no-print-directory windows && cmake -S . -B $(BUILD) -DOSTREL_WINDOWS_EXE=$(WINDOWS_EXE) >/dev/null ;; \
	  3) cmake -S . -B $(BUILD) -DOSTREL_WINDOWS_EXE= >/dev/null ;; \
	  *) exit 1 ;; \
	esac

# The tests of threads and packet handling once more under the thread sanitizer and under the
# address and undefined-behaviour sanitizers, each in a tree of its own; `make test` runs them.
SANITIZED_TARGETS = tunnel_unit_test tunnel_pipeline_test tunnel_e2e_test tunnel_holder platform_io_test \
  wireguard_engine_test interop_pump map_render_test map_render_queue_test handlers_test status_poll_test crash_stack_test
SANITIZED_TESTS = ^(tunnel_unit_test|tunnel_pipeline_test|tunnel_e2e_test|platform_io_test|wireguard_engine_test|wireguard_interop_test|map_render_test|map_render_queue_test|handlers_test|status_poll_test|crash_stack_test)$$
SANITIZERS = tsan:thread asan:address,undefined
# Tests of our code on the scene graph's render thread, under the address and undefined-behaviour
# sanitizers only: Qt is not built with the thread sanitizer, which then cannot see the order
# that Qt's locks and the render thread's end give, and reports the window's end as races.
RENDER_THREAD_TESTS = window_textures_test

sanitize: deps
	@set -e; for pair in $(SANITIZERS); do \
	  tree=$(BUILD)-$${pair%%:*}; \
	  case $$pair in asan:*) render_thread="$(RENDER_THREAD_TESTS)" ;; *) render_thread="" ;; esac; \
	  cmake -S . -B $$tree -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=$${pair#*:} -DOSTREL_BUILD_BENCH=OFF >/dev/null; \
	  cmake --build $$tree -j $(JOBS) --target $(SANITIZED_TARGETS) $$render_thread; \
	  (cd $$tree && ctest --output-on-failure -j $(JOBS) -R '$(SANITIZED_TESTS)'); \
	  for test in $$render_thread; do (cd $$tree && ctest --output-on-failure -R "^$$test$$"); done; \
	done

run: build
	@scripts/run $(BUILD)

# Every build and every test; each step says how long it took.
test:
	@scripts/timed "main build" $(MAKE) --no-print-directory build
	@scripts/timed "fuzz build" $(MAKE) --no-print-directory fuzz-build
	@scripts/timed "Windows test build" $(MAKE) --no-print-directory win-build
	@scripts/timed "executable build" $(MAKE) --no-print-directory windows-for-test
	@scripts/timed ctest sh -c 'cd $(BUILD) && ctest --output-on-failure -j $(JOBS)'
	@scripts/timed sanitizers $(MAKE) --no-print-directory sanitize

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WINDOWS_BUILD) $(BUILD)-tsan $(BUILD)-asan
