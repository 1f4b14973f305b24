# Vantor: make run / make test / make bench. Each installs what is missing, configures and builds first.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Clones in other folders (CI builds a fresh one) share one compiler cache: paths below the checkout are
# hashed relative to it, and the build folder's own path is left out of the key.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps model configure build test test-asan test-tsan run bench clean format format-check check-includes install

deps:
	@scripts/install-deps

# The on-device cut-out's model (113 MB fetched, 176 MB written): not needed to build or test.
model: deps
	@scripts/install-subject-model

$(BUILD)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Each C++ file the branch changed (since it left main) compiles on its own, not only beside the files of its unit.
check-includes: build
	@scripts/check-includes $(BUILD)

format-check: deps
	@scripts/check-format

format: deps
	@scripts/check-format --fix

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DVANTOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVANTOR_WERROR=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The test executables whose code runs on more than one thread (rendering, the single-instance socket, the sticker
# browser, the cut-out) under ThreadSanitizer.
TSAN_TESTS ?= platform_tests extensions_tests cutout_tests
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DVANTOR_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug -DVANTOR_WERROR=OFF >/dev/null
	@# The single-instance tests start the program itself.
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS) vantor
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) -L "^($$(echo $(TSAN_TESTS) | tr ' ' '|'))$$"

# The programs and their bundle go to PREFIX/lib/vantor, with links in PREFIX/bin and desktop entries (the URL
# schemes, "Open with" for the hand-off tool) in PREFIX/share/applications.
PREFIX ?= $(HOME)/.local
install: model build
	@cmake --install $(BUILD) --prefix $(PREFIX)

run: model build
	@scripts/run-vantor $(BUILD)

bench: model
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DVANTOR_BENCH=ON -DCMAKE_BUILD_TYPE=Release -DVANTOR_WERROR=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target $$(cmake --build $(BENCH_BUILD) --target help | sed -n 's/^\(bench_[a-z_]*\):.*/\1/p' | tr '\n' ' ')
	@for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD)
