# The two commands of the README: `make run` and `make test`. Everything else is a helper.
JOBS ?= $(shell nproc)
WERROR ?= OFF
BIN := build/release/bin

.PHONY: deps configure build run test package bench asan fuzz screenshots format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset release -DQM_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

run: build
	$(BIN)/quellmark

test: build
	@bash scripts/prepare-oracle.sh build/release
	cd build/release && ctest --output-on-failure -j $(JOBS)

# A .deb of the application and the command line (dependencies by dpkg-shlibdeps), then unpacked
# into a scratch root and run from there.
package: build
	cd build/release && cpack -G DEB
	bash tests/install/check_package.sh build/release $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)

bench: build
	bash scripts/run-bench.sh

asan: deps
	@cmake --preset asan -DQM_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@bash scripts/prepare-oracle.sh build/asan
	cd build/asan && ctest --output-on-failure -j $(JOBS) -L core

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzz.sh build/fuzz/bin

screenshots: build
	bash scripts/screenshots.sh

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
