# make run: install what is missing, build, run the main job on an example.
# make test: install what is missing, build with sanitizers, run every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
CHECKED := build/checked

.PHONY: run test deps bench clean

deps:
	@scripts/install-deps

$(RELEASE)/build.ninja: CMakeLists.txt
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_TESTS=OFF

$(CHECKED)/build.ninja: CMakeLists.txt
	cmake -S . -B $(CHECKED) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_BENCH=OFF

run: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target vesk
	$(RELEASE)/cmd/vesk/vesk --version

test: deps $(CHECKED)/build.ninja
	cmake --build $(CHECKED) -j $(JOBS)
	ctest --test-dir $(CHECKED) -j $(JOBS) --output-on-failure

bench: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	@for b in $(RELEASE)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
