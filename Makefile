# One entry point for people and CI. Build trees: build/ (default),
# build-asan/ (sanitizers, what `make test` runs), build-fuzz/ (libFuzzer).

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: all deps test test-default fuzz bench play world clean

all:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

deps:
	bash scripts/install-deps.sh

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-default: all
	ctest --preset default -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	cmake --build --preset fuzz --target fuzz_seeds
	bash scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: all
	@set -e; found=0; for b in build/bench/*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; found=1; echo "== $$b"; "$$b"; done; \
	[ $$found = 1 ] || echo "no benchmark programs"

# The sample world, built by our own writers into build/world/.
world: all
	rm -rf build/world
	build/bin/sample_world build/world
	build/bin/gfx_fixture_seeds world build/world

play: world
	@echo "The game cannot be played yet: the client starts and runs headless, but shows only a test square." >&2; exit 1

clean:
	rm -rf build build-asan build-fuzz
