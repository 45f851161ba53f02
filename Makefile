# `make run` builds and starts OstrelVPN; `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build fuzz-build win-build run test clean

all: build

deps:
	@scripts/install-deps

FUZZ_BUILD ?= $(BUILD)-fuzz
WIN_BUILD ?= $(BUILD)-win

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

run: build
	@scripts/run $(BUILD)

test: build fuzz-build win-build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
