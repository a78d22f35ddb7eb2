# The two commands of README.md:
#   make run   the program's main job on an embedded default (no fan needed)
#   make test  install what is missing, build, and run every test suite
#   make package  the .deb (build/release/talveros_VERSION_ARCH.deb)
JOBS ?= $(shell nproc)
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)
export QT_QPA_PLATFORM ?= offscreen

.PHONY: run test bootstrap build release package asan fuzz test-dev test-asan test-fuzz test-package format format-check clean

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

release: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# Builds only what the package holds (not the tests and benchmarks), then the .deb from it.
package: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target talveros_installed
	@cd build/release && cpack -G DEB

run: release
	@scripts/run build/release/bin

# The release build too: the signal tests run its programs beside the dev build's.
test-dev: build release
	cd build/dev && ctest $(CTEST_FLAGS) --label-exclude fuzz

test-asan: bootstrap
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_stack_use_after_return=1 ctest $(CTEST_FLAGS) --label-regex unit

test-fuzz: bootstrap
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	cd build/fuzz && ctest $(CTEST_FLAGS) --label-regex fuzz

test-package: package
	@scripts/check-package build/release

test: format-check test-dev test-asan test-fuzz test-package

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Every tracked source as .clang-format has it; `make format` mends what this finds.
format-check: bootstrap
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
