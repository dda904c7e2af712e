# The two commands of the README: `make run` and `make test`. Each installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build run test bench sanitize tsan fuzz format clean demo-root install package

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The app as a Linux desktop installs it: PREFIX=/usr/local by default (DESTDIR is honoured).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package in $(BUILD)-package/: `apt install ./build-package/plindo_*.deb`. Builds the app
# alone (no test suite, no tools) after installing only what that needs.
package:
	@scripts/setup --app
	@cmake -S . -B $(BUILD)-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLINDO_BUILD_TESTS=OFF \
		$(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-package -j $(JOBS) --target plindo plindo_dist_documents
	@cd $(BUILD)-package && cpack -G DEB

run: build
	@scripts/run-demo $(BUILD)

test: build
	@scripts/run-tests $(BUILD)

bench: setup
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLINDO_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@scripts/run-bench $(BENCH_FLAGS) $(BUILD)-bench

sanitize: setup
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLINDO_SANITIZE=address,undefined >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		scripts/run-tests $(BUILD)-asan

tsan: setup
	@cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLINDO_SANITIZE=thread >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS)
	@TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:suppressions=$(CURDIR)/scripts/tsan.supp scripts/run-tests $(BUILD)-tsan -LE e2e

fuzz: setup
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DPLINDO_BUILD_FUZZ=ON -DPLINDO_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_all
	@scripts/run-fuzz $(BUILD)-fuzz

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(BUILD)-package $(BUILD)-bench $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz
