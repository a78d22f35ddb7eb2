# The commands of README.md:
#   make run         the program's main job on an embedded default (no fan needed)
#   make test        install what is missing, build, and run every test suite and check
#   make test-quick  the unit suites of the debug build, for the edit-compile-test loop
#   make package     the .deb (build/release/talveros_VERSION_ARCH.deb)
JOBS ?= $(shell nproc)
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)
export QT_QPA_PLATFORM ?= offscreen

.PHONY: run test test-quick bootstrap build release release-installed release-for-test package asan test-builds test-asan test-package format format-check clean

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

release: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# What the package holds (not the tests and benchmarks).
release-installed: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target talveros_installed

# What make test needs of the release build: the package's programs, and the benchmark programs,
# built so that none stops compiling unseen (they are run by hand, README.md).
release-for-test: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target talveros_installed talveros_benchmarks

# Builds only what the package holds, then the .deb from it.
package: release-installed
	@cd build/release && cpack -G DEB

run: release
	@scripts/run build/release/bin

# The sanitized clang build: every suite (unit, e2e, gui), the fuzz targets for their bounded time,
# and the signal tests against the release build's programs as well as its own.
asan: bootstrap
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

test-asan: asan release-installed
	cd build/asan && ctest $(CTEST_FLAGS)

test-package: package
	@scripts/check-package build/release

# The two builds at once, so that neither leaves processors idle while its last programs link; then
# the tests beside the package and its check (each one's output shown whole once it ends).
test-builds: format-check
	@$(MAKE) --no-print-directory -j2 release-for-test asan

test: test-builds
	@$(MAKE) --no-print-directory -j2 --output-sync=target test-asan test-package

# The unit suites of the debug build, without the end-to-end, window and fuzz runs.
test-quick: build
	cd build/dev && ctest $(CTEST_FLAGS) --label-regex unit

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Every tracked source as .clang-format has it; `make format` mends what this finds.
format-check: bootstrap
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
