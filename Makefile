# The README's commands: `make run` builds and runs the program in the current
# directory, `make test` builds and runs every test. `make bench` measures.
# Each build is a CMake preset (CMakePresets.json): release in build/, test in
# build/test, bench in build/bench (the directories below); `cmake --preset
# NAME` makes the same.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
RELEASE_DIR := build
TEST_DIR := build/test
BENCH_DIR := build/bench
WINDOWS_DIR := build/windows

BUILD_PACKAGES := cmake g++ make
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix
# The tests run the Windows program too, under wine.
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libmpfr-dev libvterm-dev util-linux dpkg-dev file \
	binutils git lintian mandoc clang-format clang-tidy libxml2-utils $(WINDOWS_PACKAGES) wine wine64
# The cross tests (label cross, `make cross`): the programs built for other
# Debian architectures with their cross compilers and run under qemu-user.
CROSS_TRIPLES := arm-linux-gnueabihf arm-linux-gnueabi i686-linux-gnu aarch64-linux-gnu \
	s390x-linux-gnu powerpc64le-linux-gnu riscv64-linux-gnu
CROSS_PACKAGES := $(addprefix g++-,$(CROSS_TRIPLES)) qemu-user
TEST_PACKAGES += $(CROSS_PACKAGES)
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev python3 xxd

PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file git

# The package's time stamps: those of the last commit unless given.
ifeq ($(SOURCE_DATE_EPOCH),)
SOURCE_DATE_EPOCH := $(shell ./tools/source-date-epoch . 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: run test cross bench build windows install package clean

build:
	@./tools/ensure-packages $(BUILD_PACKAGES)
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The program for Windows, cross-built: build/windows/bin/sampler.exe, grfdump.exe.
windows:
	@./tools/ensure-packages $(WINDOWS_PACKAGES)
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

run: build
	./$(RELEASE_DIR)/bin/sampler

test:
	@./tools/ensure-packages $(TEST_PACKAGES)
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	JOBS=$(JOBS) ctest --preset test -j $(JOBS)

# Only the cross tests: build/test/cross/ARCH holds each architecture's build.
cross:
	@./tools/ensure-packages $(TEST_PACKAGES)
	cmake --preset test
	cmake --build --preset test -j $(JOBS) --target cross_test
	JOBS=$(JOBS) ctest --preset test -j $(JOBS) -L cross

bench:
	@./tools/ensure-packages $(BENCH_PACKAGES)
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	./bench/run $(BENCH_DIR)

install: build
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: build
	@./tools/ensure-packages $(PACKAGE_PACKAGES)
	cd $(RELEASE_DIR) && umask 0022 && cpack -G DEB  # the archive members' modes come from it

clean:
	rm -rf build
