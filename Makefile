# The two commands of the README:
#   make run   builds Quellor and starts it
#   make test  installs what the tests need, builds a Release and a sanitizer
#              build, and runs every test of both under a private X server
# and, for those who ship it:
#   make package   builds the Debian packages (.deb) from the Release build
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
ASAN_DIR := build/asan

.PHONY: run test deps release asan bench package clean

deps:
	@./scripts/install-deps

# The window alone: only the packages and the one program it needs, so that
# the first run does not wait for the test suites and benchmarks.
run:
	@./scripts/install-deps --run
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUELLOR_TESTS=OFF -DQUELLOR_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quellor
	$(RELEASE_DIR)/src/app/quellor

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUELLOR_TESTS=ON -DQUELLOR_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLOR_SANITIZE=ON -DQUELLOR_TESTS=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)

# As many tests at once as the builds' jobs; each that needs X has an X
# server of its own.
test: release asan
	TEST_JOBS=$(JOBS) ./scripts/run-tests $(RELEASE_DIR) $(ASAN_DIR)

package: release
	cmake --build $(RELEASE_DIR) --target package

bench: release
	$(RELEASE_DIR)/bench/quellor_bench

clean:
	rm -rf build
