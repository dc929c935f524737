# One entry point for people and CI. Build trees: build/ (default),
# build-asan/ (sanitizers, what `make test` runs), build-fuzz/ (libFuzzer).
# build-tsan/ (ThreadSanitizer, what `make tsan` runs).

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
# Test programs that run code on more than one thread: `make tsan` builds only
# these under ThreadSanitizer and runs them. Add a program's name to check it.
TSAN_TESTS ?= client_core_test platform_os_test platform_audio_test platform_raster3d_test
# Repetitions of every benchmark (run interleaved; the median is the figure)
# and an optional --benchmark_filter regex.
BENCH_REPS ?= 20
BENCH_FILTER ?=
empty :=
space := $(empty) $(empty)

.PHONY: all deps test test-default fuzz bench play world install-world clean
.PHONY: tsan tsan-build test-build

all: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

deps:
	bash scripts/install-deps.sh

test: test-build
	ctest --preset asan -j $(JOBS)

# The sanitizer build alone (what `make test` runs its tests in).
test-build: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# CI builds build/ without its tests; they are switched back on here.
test-default: deps
	cmake --preset default -DVORANTIS_TESTS=ON
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	cmake --build --preset fuzz --target fuzz_seeds
	bash scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: all
	BENCH_REPS="$(BENCH_REPS)" BENCH_FILTER="$(BENCH_FILTER)" bash scripts/run-bench.sh build

# A race report fails the test that showed it. Address-space randomisation is
# off for the run: ThreadSanitizer needs its fixed memory layout.
tsan: tsan-build
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp $$TSAN_OPTIONS" setarch $$(uname -m) -R \
	  ctest --preset tsan -j $(JOBS) -L '^($(subst $(space),|,$(strip $(TSAN_TESTS))))$$'

tsan-build: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS) --target $(TSAN_TESTS) sample_world

# The sample world, built by our own writers into build/world/.
world: all
	rm -rf build/world
	build/bin/sample_world build/world
	build/bin/gfx_fixture_seeds world build/world
	# The sample city and its skies, compiled from their .ASE scenes.
	cp tools/asecompile/city/*.ASE build/world/
	cd build/world && ../bin/asecompile city7 38229.33 centre --scale 1.5 >/dev/null && \
	  ../bin/asecompile skydome 60000 >/dev/null && ../bin/asecompile newsky 60000 >/dev/null && \
	  rm city7.ASE skydome.ASE newsky.ASE
	# The city's visibility zones and levels, for its mesh's polygon count.
	cd build/world && ../bin/pvztool city city7
	# Every other city a skirmish map names has the sample city's streets.
	cd build/world && for n in 1 2 3 5 6 8 9 11 12 13 14 15 16 17 18 19 20 21 23 24; do \
	  for ext in 3DB ALT PVZ glo; do cp city7.$$ext city$$n.$$ext; done; done

# The installation: the programs under the names they start each other by,
# beside the data, and the game started from there as a player would.
install-world: world
	install -m 755 build/bin/launch build/world/launch
	install -m 755 build/bin/frontend build/world/frontend.fun
	install -m 644 build/bin/frontend_video.so build/world/frontend_video.so
	install -m 755 build/bin/direct build/world/direct.fun

play: install-world
	cd build/world && ./launch

clean:
	rm -rf build build-asan build-fuzz build-tsan

# clang parses every fuzz target's sources, and the headers they include, with
# the fuzz build's flags but builds nothing: a quick guard for the fuzz build.
.PHONY: fuzz-check
fuzz-check: deps
	cmake --preset fuzz >/dev/null
	python3 scripts/fuzz-check.py build-fuzz $(JOBS)
