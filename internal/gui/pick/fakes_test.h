// Stand-ins for the picker's means: the system dialog, the toolkit's dialogs
// and the save dialog's faces, each noting what it was asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "internal/gui/pick/pick.h"

namespace vesk::pick {

const i18n::Catalogue& English();

// A path of the test's own written with '/', in the form the build joins and
// cleans paths to: '\' on Windows, and there an absolute one on drive C:.
inline std::string Slashed(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}
inline std::string Rooted(const std::string& path) {
#ifdef _WIN32
  if (path.starts_with('/')) return "C:" + Slashed(path);
#endif
  return path;
}

struct FakeDialogs final : Dialogs {
  struct Opened {
    bool folder;
    Dress dress;
    toolkit::FileAnswer answer;
  };
  std::vector<Opened> opened;
  void Folder(const Dress& d, toolkit::FileAnswer a, const std::shared_ptr<toolkit::AppWindow>&) override {
    opened.push_back({true, d, std::move(a)});
  }
  void File(const Dress& d, toolkit::FileAnswer a, const std::shared_ptr<toolkit::AppWindow>&) override {
    opened.push_back({false, d, std::move(a)});
  }
};

struct FakeField final : SaveField {
  std::string typed;
  std::string Typed() const override { return typed; }
  void Put(const std::string& text) override { typed = text; }
  toolkit::Object OnScreen() const override { return nullptr; }
};

struct FakeFaces final : Faces {
  struct Save {
    SaveSight sight;
    SaveActs acts;
    std::shared_ptr<FakeField> field;
  };
  struct Replace {
    ReplaceSight sight;
    Action cancel, replace;
  };
  std::vector<Save> saves;
  std::vector<Replace> replaces;
  std::shared_ptr<SaveField> ShowSave(const SaveSight& sight, SaveActs acts,
                                      const std::shared_ptr<toolkit::AppWindow>&) override {
    auto field = std::make_shared<FakeField>();
    field->typed = sight.Typed;
    saves.push_back({sight, std::move(acts), field});
    return field;
  }
  void ShowReplace(const ReplaceSight& sight, Action cancel, Action replace,
                   const std::shared_ptr<toolkit::AppWindow>&) override {
    replaces.push_back({sight, std::move(cancel), std::move(replace)});
  }
  // The person presses Save on the newest save question.
  void Save() {
    auto& s = saves.back();
    s.acts.save(s.field->typed);
  }
};

// What a picker answered.
struct Answers {
  struct One {
    std::string path;
    std::optional<fault::Error> failure;
  };
  std::vector<One> got;
  Answer Take() {
    return [this](const std::string& path, const std::optional<fault::Error>& failure) { got.push_back({path, failure}); };
  }
};

}  // namespace vesk::pick
