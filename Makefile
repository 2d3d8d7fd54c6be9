# The README's commands. The logic lives in CMake and in tools/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build test run clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@tools/run-tests.sh $(BUILD)

run: build
	@tools/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
