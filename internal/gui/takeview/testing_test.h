// Files for the take screen's tests, and the screen made over the kit's fakes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/picture/picture.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/takeview/takeview.h"

namespace vesk::takeview::testing {

struct Folder {
  std::filesystem::path dir;
  Folder() {
    dir = std::filesystem::temp_directory_path() /
          ("vesk-takeview-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
  }
  // A folder of that name in the temporary folder, which the pictures show:
  // the machine's turn at it, made afresh (picture::ShownFolder).
  explicit Folder(const std::string& name)
      : shown(std::make_unique<picture::ShownFolder>(std::filesystem::temp_directory_path() / name)) {
    dir = shown->Path();
    if (!shown->Trouble().empty()) ADD_FAILURE() << shown->Trouble();
  }
  ~Folder() {
    std::error_code ec;
    if (!shown) std::filesystem::remove_all(dir, ec);
  }
  // The file's path as UTF-8 text, as the screen is handed paths.
  std::string Put(const std::string& name, std::string_view bytes) const {
    const auto p = dir / std::u8string(name.begin(), name.end());
    std::ofstream(p, std::ios::binary) << bytes;
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
  }
  std::unique_ptr<picture::ShownFolder> shown;
  static std::atomic<int>& counter() {
    static std::atomic<int> n{0};
    return n;
  }
};

// A valid PESEL for a birth date in the 1900s.
inline std::string Pesel(int year, int month, int day, int serial) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%04d", year % 100, month, day, serial % 10000);
  static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += (digits[i] - '0') * weights[i];
  return std::string(digits, 10) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

inline std::shared_ptr<const catalog::Catalog> Embedded() {
  static auto c = [] {
    auto loaded = catalogyaml::Load();
    return std::make_shared<const catalog::Catalog>(loaded ? *loaded : catalog::Catalog());
  }();
  return c;
}

inline const i18n::Catalogue& English() { return *i18n::English(); }

using Picker = screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>;
using Asker = screentest::FakeAskerOf<parts::Reply>;

// The view's services over the fake work, with take's Open as the reader.
inline Services Over(screentest::FakeWork& work) {
  Services s;
  s.text = English();
  s.described = Embedded();
  s.openFile = [](const std::string& p, const take::Settings& settings, corrupt::Halt& halt) {
    return take::Open(p, settings, halt);
  };
  s.work = work.Work();
  return s;
}

// The screen over the fakes; the opener is take's Open, counting its calls.
struct Screen {
  screentest::FakeWork work;
  std::shared_ptr<Picker> picker = std::make_shared<Picker>();
  Asker asker;
  std::shared_ptr<std::vector<std::string>> reads = std::make_shared<std::vector<std::string>>();
  std::vector<unsigned> drawn;
  std::shared_ptr<Presenter> view;

  Screen() { Rebuild(nullptr); }

  // The screen made again, with the frame's folders.
  void Rebuild(std::shared_ptr<outward::Folders> folders, toolkit::Clipboard* clipboard = nullptr) {
    Services s;
    s.folders = std::move(folders);
    s.clipboard = clipboard;
    s.text = English();
    s.picker = picker;
    s.described = Embedded();
    auto reads_ = reads;
    s.openFile = [reads_](const std::string& path, const take::Settings& settings, corrupt::Halt& halt) {
      reads_->push_back(path);
      return take::Open(path, settings, halt);
    };
    s.work = work.Work();
    s.ask = asker.Asker();
    view = NewPresenter(std::move(s));
    view->Changed = [this](unsigned what) { drawn.push_back(what); };
  }
};

}  // namespace vesk::takeview::testing
