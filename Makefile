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

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLOR_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)

run: release
	$(RELEASE_DIR)/src/app/quellor

test: release asan
	./scripts/run-tests $(RELEASE_DIR) $(ASAN_DIR)

package: release
	cmake --build $(RELEASE_DIR) --target package

bench: release
	$(RELEASE_DIR)/bench/quellor_bench

clean:
	rm -rf build
