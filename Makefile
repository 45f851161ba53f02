# `make run` builds and starts OstrelVPN; `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build fuzz-build win-build windows sanitize run test clean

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

# The whole program for Windows, ostrel-desktop.exe, against the libraries that
# scripts/build-windows-deps builds (once, for hours) into a cache folder.
windows: deps
	@scripts/build-windows-deps --check || { echo "make windows: the Windows libraries are not built: run scripts/build-windows-deps first" >&2; exit 1; }
	@# The first configure caches Qt's package folders: another library folder starts afresh.
	@grep -qsx "OSTREL_WINDOWS_DEPS:PATH=$$(scripts/build-windows-deps --prefix)" $(WINDOWS_BUILD)/CMakeCache.txt || rm -f $(WINDOWS_BUILD)/CMakeCache.txt
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WINDOWS_RELEASE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) -DOSTREL_WINDOWS_DEPS=$$(scripts/build-windows-deps --prefix) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target ostrel-desktop
	@echo "make windows: $(WINDOWS_EXE)"

# The tests of threads and packet handling once more under the thread sanitizer and under the
# address and undefined-behaviour sanitizers, each in a tree of its own; `make test` runs them.
SANITIZED_TARGETS = tunnel_unit_test tunnel_pipeline_test tunnel_e2e_test tunnel_holder platform_io_test \
  wireguard_engine_test interop_pump map_render_test handlers_test status_poll_test
SANITIZED_TESTS = ^(tunnel_unit_test|tunnel_pipeline_test|tunnel_e2e_test|platform_io_test|wireguard_engine_test|wireguard_interop_test|map_render_test|handlers_test|status_poll_test)$$
SANITIZERS = tsan:thread asan:address,undefined

sanitize: deps
	@set -e; for pair in $(SANITIZERS); do \
	  tree=$(BUILD)-$${pair%%:*}; \
	  cmake -S . -B $$tree -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=$${pair#*:} -DOSTREL_BUILD_BENCH=OFF >/dev/null; \
	  cmake --build $$tree -j $(JOBS) --target $(SANITIZED_TARGETS); \
	  (cd $$tree && ctest --output-on-failure -j $(JOBS) -R '$(SANITIZED_TESTS)'); \
	done

run: build
	@scripts/run $(BUILD)

# With the Windows libraries built, the tests also start ostrel-desktop.exe under Wine
# (tests/windows/exe-checks); without them they say so and go on.
test: build fuzz-build win-build
	@if scripts/build-windows-deps --check; then \
	  $(MAKE) --no-print-directory windows && cmake -S . -B $(BUILD) -DOSTREL_WINDOWS_EXE=$(WINDOWS_EXE) >/dev/null; \
	else \
	  echo "make test: ostrel-desktop.exe is not built or checked under Wine, the Windows libraries are missing: scripts/build-windows-deps builds them"; \
	  cmake -S . -B $(BUILD) -DOSTREL_WINDOWS_EXE= >/dev/null; \
	fi
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitize

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WINDOWS_BUILD) $(BUILD)-tsan $(BUILD)-asan
