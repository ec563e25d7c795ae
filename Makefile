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

# The Debian packages each command installs when they are missing. The
# README's table lists them, a row per command; the Package.Makefile test
# checks that the two agree.
BUILD_PACKAGES := cmake g++ make
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix
# The tests run the Windows program too, under wine, and the launcher of the
# whole-run benchmark (python3).
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libmpfr-dev libvterm-dev util-linux dpkg-dev file \
	binutils git lintian mandoc man-db clang-format-19 clang-tidy-19 libxml2-utils $(WINDOWS_PACKAGES) \
	wine wine64 locales python3
# The cross tests (label cross, `make cross`): the programs and the unit
# tests built for other Debian architectures with their cross compilers (the
# GNU triples of the list in tests/cross/architectures, its second column)
# and run under qemu-user; the unit tests on GoogleTest built from its source.
CROSS_TRIPLES := $(shell awk '!/^\#/ && NF { print $$2 }' tests/cross/architectures)
CROSS_PACKAGES := $(addprefix g++-,$(CROSS_TRIPLES)) qemu-user googletest
TEST_PACKAGES += $(CROSS_PACKAGES)
# The package tests build the Debian packages (dpkg-buildpackage wants
# build-essential, which a bare container lacks), and a program with the library.
TEST_PACKAGES += build-essential debhelper pkgconf
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev python3 xxd

PACKAGE_PACKAGES := $(BUILD_PACKAGES) build-essential dpkg-dev debhelper

# The jobs of the builds and the tests: make's own -j when given one
# (`make -j8 test`), else JOBS. (GNU make 4.3 shows -j in MAKEFLAGS only
# inside recipes, hence `=`.) The builds run by the recipes below get that
# number, and not this make's job slots: they run as if started from the
# shell, without this make's MAKEFLAGS and MAKELEVEL.
jobs = $(or $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS))),$(JOBS))
as_from_shell = env -u MAKEFLAGS -u MAKELEVEL
cmake_build = $(as_from_shell) cmake --build

.PHONY: run test cross bench build windows install uninstall package clean

build:
	@./tools/ensure-packages $(BUILD_PACKAGES)
	cmake --preset release
	$(cmake_build) --preset release -j $(jobs)

# The program for Windows, cross-built: build/windows/bin/sampler.exe, grfdump.exe.
windows:
	@./tools/ensure-packages $(WINDOWS_PACKAGES)
	cmake --preset windows
	$(cmake_build) --preset windows -j $(jobs)

run: build
	./$(RELEASE_DIR)/bin/sampler

test:
	@./tools/ensure-packages $(TEST_PACKAGES)
	cmake --preset test
	$(cmake_build) --preset test -j $(jobs)
	$(as_from_shell) JOBS=$(jobs) ctest --preset test -j $(jobs)

# Only the cross tests: build/test/cross/ARCH holds each architecture's build.
cross:
	@./tools/ensure-packages $(TEST_PACKAGES)
	cmake --preset test
	$(cmake_build) --preset test -j $(jobs) --target cross_test
	$(as_from_shell) JOBS=$(jobs) ctest --preset test -j $(jobs) -L cross

bench:
	@./tools/ensure-packages $(BENCH_PACKAGES)
	cmake --preset bench
	$(cmake_build) --preset bench -j $(jobs)
	./bench/run $(BENCH_DIR)

# Under $(DESTDIR)$(PREFIX), the programs stripped. `make uninstall` removes
# what the last install put there (give it the same DESTDIR).
install: build
	cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)" --strip

uninstall:
	cmake -DMANIFEST=$(RELEASE_DIR)/install_manifest.txt -P cmake/Uninstall.cmake

# The Debian packages, built from debian/ as a distribution builds them
# (dpkg-buildpackage, without the tests), in a copy of the source under
# build/package: build/sampler_VERSION_ARCH.deb and
# build/libsampler-numeric-dev_VERSION_ARCH.deb. Their time stamps are those
# of the latest entry of debian/changelog unless SOURCE_DATE_EPOCH is given.
# Their flags are dpkg-buildflags' own, worked out in the copy: the caller's
# CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS are for the other builds (as
# `eval "$(dpkg-buildflags --export=sh)"` sets them, with prefix maps that
# name this tree, not the copy), and debhelper would keep them. Flags meant
# for the packages go as Debian takes them: DEB_CXXFLAGS_APPEND and the like.
PACKAGE_DIR := $(RELEASE_DIR)/package
package:
	@./tools/ensure-packages $(PACKAGE_PACKAGES)
	rm -rf $(PACKAGE_DIR) && mkdir -p $(PACKAGE_DIR)/source
	tar -cf - --exclude=./build --exclude=./.git --exclude='./obj-*' . | tar -C $(PACKAGE_DIR)/source -xf -
	cd $(PACKAGE_DIR)/source && $(as_from_shell) -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
	  DEB_BUILD_OPTIONS="nocheck parallel=$(jobs)" dpkg-buildpackage -us -uc -b -Pnocheck
	rm -f $(RELEASE_DIR)/*.deb
	cp $(PACKAGE_DIR)/sampler_*.deb $(PACKAGE_DIR)/libsampler-numeric-dev_*.deb $(RELEASE_DIR)/

clean:
	rm -rf build
