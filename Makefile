# make run   installs what is missing, builds and opens the window
# make test  installs what is missing, builds and runs every test
# make web   installs what is missing and builds the page, build-web/kusabi.html
# make site  the page as a folder to host, build-web/site/
BUILD ?= build
WEB_BUILD ?= build-web
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
# Also to the scripts the tests run, which build with make of their own.
export JOBS
# The project's own builds turn warnings into errors (a plain cmake configure
# only warns).
STRICT := -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: all deps build web site run test test-core test-release test-asan build-types fuzz-build fuzz-smoke fuzz soak soak-memcheck bench bench-web bench-web-core test-web clean format

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STRICT) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The page: the core and src/web/ compiled to WebAssembly, in one
# self-contained HTML file.
web: deps
	@JOBS=$(JOBS) scripts/build-web.sh $(WEB_BUILD)

# The page as a site to host: build-web/site/, served as it is by any static
# web server (index.html, manifest, icons, a service worker for offline use).
site: web
	@scripts/build-site.sh $(WEB_BUILD)/kusabi.html $(WEB_BUILD)/site

run: build
	$(BUILD)/kusabi

# A Debian package of the program, in $(BUILD)/.
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB

# The plain tests first, so a plain failure shows at once; then the core
# alone, the Release build, the sanitizer build and the fuzzers. The page
# and the site are built first: their tests open them.
test: build web site
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@echo "== accessibility checkers' figures"; cat $(BUILD)/figures/*.txt 2>/dev/null || true
	@$(MAKE) --no-print-directory test-core test-release test-asan fuzz-smoke

# The core alone, configured without any toolkit (Qt is not looked for, so
# it is on no include path), and its tests.
CORE_BUILD ?= build-core
test-core:
	@cmake -S . -B $(CORE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUSABI_CORE_ONLY=ON $(STRICT) >/dev/null
	@cmake --build $(CORE_BUILD) -j$(JOBS)
	cd $(CORE_BUILD) && ctest --output-on-failure -j$(JOBS)

# Everything built as Release (-O3), which the other builds are not: the
# optimiser's warnings differ with the level. The core's tests run there; the
# shell's already ran in $(BUILD).
RELEASE_BUILD ?= build-release
test-release: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release $(STRICT) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j$(JOBS)
	cd $(RELEASE_BUILD) && ctest --output-on-failure -j$(JOBS) -L core

# Every standard build type with g++ and with clang++, warnings as errors,
# and the core's tests in each (build-types/); not part of make test.
build-types: deps
	JOBS=$(JOBS) scripts/build-types

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the browser tests once, in $(BUILD), since the page is the same.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKUSABI_SANITIZE=ON $(STRICT) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS) -LE 'system|web'

# The event-sequence fuzzers (clang++, libFuzzer, ASan, UBSan) in a build of
# their own, side by side: the core window's and the desktop window's. Half
# a minute each in make test; ten minutes (FUZZ_SECONDS) on all cores
# (FUZZ_JOBS) with make fuzz. FUZZERS=core_fuzzer FUZZ_FLAGS=-DKUSABI_CORE_ONLY=ON
# runs the core's alone, without Qt.
FUZZERS ?= core_fuzzer event_fuzzer
FUZZ_FLAGS ?= -DKUSABI_CORE_ONLY=OFF
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKUSABI_FUZZ=ON $(FUZZ_FLAGS) $(STRICT) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZERS)

fuzz-smoke: fuzz-build
	FUZZERS="$(FUZZERS)" tests/scripts/fuzz.sh $(FUZZ_BUILD) 30

fuzz: fuzz-build
	FUZZERS="$(FUZZERS)" tests/scripts/fuzz.sh $(FUZZ_BUILD) $${FUZZ_SECONDS:-600} keep

# A million scripted events in one process, with the resident memory after
# the first ten thousand and at the end; not part of make test.
soak: build
	$(BUILD)/tests/soak/kusabi_soak --events 1000000 --max-growth-kb 1024

# A short session under valgrind's memcheck.
soak-memcheck: build
	valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
	  $(BUILD)/tests/soak/kusabi_soak --events 2000

# Benchmarks in an optimised build of their own; not part of make test.
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKUSABI_BENCH=ON $(STRICT) >/dev/null
	@cmake --build build-bench -j$(JOBS) --target kusabi_bench
	XDG_RUNTIME_DIR=$${XDG_RUNTIME_DIR:-$$(mktemp -d)} build-bench/tests/kusabi_bench

# The drag core natively and as WebAssembly under node, side by side in one
# run; fails when WebAssembly takes more than 1.5 times as long. Not part of
# make test: the ratio moves with the machine's load.
bench-web-core: build
	tests/bench/wasm-drag-core.sh . $(BUILD)

# The page's figures in headless Chromium beside their floors from the same
# run (tests/web/bench_web.py), and the drag core natively and as
# WebAssembly; fails when any figure misses. Not part of make test.
bench-web: build web
	@status=0; /usr/bin/python3 tests/web/bench_web.py --page build-web/kusabi.html || status=1; \
	  tests/bench/wasm-drag-core.sh . $(BUILD) || status=1; exit $$status

# The browser tests alone: the page in Chromium, Firefox and WebKitGTK.
test-web: build web
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L web

# Lays the C++ files out as .clang-format says; make test checks it.
format:
	find src tests -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(CORE_BUILD) $(RELEASE_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-bench build-types
