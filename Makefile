# The README's commands: `make run` builds and runs the program in the current
# directory, `make test` builds and runs every test. `make bench` measures.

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
                 $(WINDOWS_PACKAGES) wine wine64
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev python3

PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file

.PHONY: run test bench build windows install package clean

build:
	@./tools/ensure-packages $(BUILD_PACKAGES)
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The program for Windows, cross-built: build/windows/bin/sampler.exe, grfdump.exe.
windows:
	@./tools/ensure-packages $(WINDOWS_PACKAGES)
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

run: build
	./$(RELEASE_DIR)/bin/sampler

test:
	@./tools/ensure-packages $(TEST_PACKAGES)
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAMPLER_TESTS=ON -DSAMPLER_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench:
	@./tools/ensure-packages $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DSAMPLER_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	./bench/run $(BENCH_DIR)

install: build
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: build
	@./tools/ensure-packages $(PACKAGE_PACKAGES)
	cd $(RELEASE_DIR) && cpack -G DEB

clean:
	rm -rf build
