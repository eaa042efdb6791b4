# Morvane: the two everyday commands, and a few more.
#
#   make run    install what is missing, build, start the desktop program
#   make test   install what is missing, build, run every test and check
#   make bench  build and run the benchmarks
#
# Everything builds with CMake presets into build/ (release), build-asan/
# (sanitizers) and build-fuzz/ (libFuzzer).

.PHONY: all deps build run test test-release test-package test-asan test-fuzz-replay check-style bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release

run: build
	@scripts/run.sh

test: deps test-release test-package test-asan test-fuzz-replay check-style
	@echo "All tests and checks passed."

test-release: build
	ctest --preset release

# The Debian package: what it carries, then installed in a clean Debian root
# (debootstrap) and used there.
test-package: build
	scripts/check-deb.sh
	scripts/check-deb-install.sh

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

test-fuzz-replay: deps
	@if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh replay; else echo "no fuzz targets yet"; fi

check-style: deps
	@if [ -x scripts/check-style.sh ]; then scripts/check-style.sh; else echo "no style check yet"; fi

bench: build
	@if [ -x scripts/bench.sh ]; then scripts/bench.sh; else echo "no benchmarks yet"; fi

clean:
	rm -rf build build-dev build-asan build-fuzz
