# make run: install what is missing, build both programs, generate two examples into out/ (one
# of them damaged, with its expectation manifest and a CSV export).
# make test: install what is missing, build with sanitizers, run every test.
# make windows: the console for Windows x86-64 (build/windows/cmd/vesk/vesk.exe), its
# libraries from scripts/windows-deps and the window's from scripts/windows-gui-deps,
# and the software renderer for the window in build/windows/cmd/vesk-gui/opengl/;
# make windows-test: their tests under wine, and the Linux-side end-to-end tests
# against them.
JOBS ?= $(shell nproc)
RELEASE := build/release
CHECKED := build/checked
TSAN := build/tsan
WINDOWS := build/windows

.PHONY: run test deps bench clean windows windows-test

deps:
	@scripts/install-deps

$(RELEASE)/build.ninja: CMakeLists.txt
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_TESTS=OFF

$(CHECKED)/build.ninja: CMakeLists.txt
	cmake -S . -B $(CHECKED) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_BENCH=OFF

$(TSAN)/build.ninja: CMakeLists.txt
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_TSAN=ON -DVESK_BENCH=OFF

run: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target vesk vesk-gui
	$(RELEASE)/cmd/vesk/vesk generate --overwrite --out out/people-us examples/people-us.yaml
	$(RELEASE)/cmd/vesk/vesk generate --overwrite --manifest csv --out out/bad-check-digits examples/bad-check-digits.yaml
	ls -l out/people-us out/bad-check-digits

# The thread tests run once more under ThreadSanitizer, which must stay silent.
test: deps $(CHECKED)/build.ninja $(TSAN)/build.ninja
	cmake --build $(CHECKED) -j $(JOBS)
	ctest --test-dir $(CHECKED) -j $(JOBS) --output-on-failure
	cmake --build $(TSAN) -j $(JOBS) --target vesk_background_test vesk_toolkit_test vesk_chooser_test vesk_pick_test vesk_identity_test vesk_quickview_test vesk_generate_test
	cd internal/gui/background && $(CURDIR)/$(TSAN)/internal/gui/background/vesk_background_test
	cd internal/gui/toolkit && $(CURDIR)/$(TSAN)/internal/gui/toolkit/vesk_toolkit_test
	cd internal/adapter/chooser && $(CURDIR)/$(TSAN)/internal/adapter/chooser/vesk_chooser_test
	cd internal/gui/pick && $(CURDIR)/$(TSAN)/internal/gui/pick/vesk_pick_test
	cd internal/produce && $(CURDIR)/$(TSAN)/internal/produce/vesk_identity_test
	cd internal/app/generate && $(CURDIR)/$(TSAN)/internal/app/generate/vesk_generate_test --gtest_filter='Prepare.*'
	cd internal/gui/quickview && $(CURDIR)/$(TSAN)/internal/gui/quickview/vesk_quickview_test --gtest_filter='NewestWins.*'

bench: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	@for b in $(RELEASE)/bench/*_bench; do echo "== $$b"; $$b; done

windows:
	@deps=$$(scripts/windows-deps) && gui=$$(scripts/windows-gui-deps) && mesa=$$(scripts/windows-mesa) && \
	cmake -S . -B $(WINDOWS) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows-toolchain.cmake \
	  "-DVESK_WINDOWS_DEPS=$$deps;$$gui" -DVESK_WINDOWS_MESA=$$mesa -DCMAKE_BUILD_TYPE=Release -DVESK_BENCH=OFF >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)

windows-test: deps windows $(CHECKED)/build.ninja
	cmake --build $(CHECKED) -j $(JOBS) --target vesk vesk_e2e_test vesk_signal_test vesk_corrupt_signal_test vesk_windows_test \
	  vesk_renderer_wine_test vesk_gui_window_test vesk_gui_quick_e2e_test vesk_gui_recipe_e2e_test vesk_gui_take_e2e_test \
	  vesk_gui_results_e2e_test vesk_gui_about_e2e_test vesk_gui_shape_e2e_test vesk_gui_dialogs_e2e_test \
	  vesk_gui_filedialog_e2e_test vesk_gui_software_e2e_test
	JOBS=$(JOBS) scripts/windows-test

clean:
	rm -rf build
