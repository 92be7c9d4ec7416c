// The screen under test: a presenter over the kit's fakes, with the English
// catalogue, and a log of the controls' confirmations.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/quickview/quickview.h"
#include "internal/gui/screentest/screentest.h"

namespace vesk::quickview::testing {

inline const i18n::Catalogue& English() {
  static const i18n::Catalogue text = *i18n::English();
  return text;
}

// Writes "<name> confirm" and "<name> settle" into a shared log.
class Logged final : public Confirmer {
 public:
  Logged(std::string name, std::shared_ptr<std::vector<std::string>> log) : name_(std::move(name)), log_(std::move(log)) {}
  void Confirm() override { log_->push_back(name_ + " confirm"); }
  void Settle() override { log_->push_back(name_ + " settle"); }

 private:
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

struct Screen {
  screentest::FakeWork work;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<Logged> copyAll = std::make_shared<Logged>("copy-all", log);
  std::shared_ptr<Logged> copyCommand = std::make_shared<Logged>("copy-command", log);
  std::shared_ptr<Presenter> view;
  std::vector<unsigned> changes;

  // With the window's clipboard, or none; with the system's seeds, or the
  // seeds given, one for each fresh seed asked.
  explicit Screen(bool withClipboard = true, std::vector<std::string> seeds = {}) {
    Services s;
    s.Text = English();
    s.Clipboard = withClipboard ? &clipboard : nullptr;
    s.Read = work.Read();
    s.MaskFits = [](std::string_view line) { return line.size() * 9.0f <= MaskRoom(); };
    if (!seeds.empty()) {
      auto left = std::make_shared<std::vector<std::string>>(std::move(seeds));
      s.NewSeed = [left]() -> fault::Result<std::string> {
        if (left->empty()) return fault::Fail(fault::New(fault::Kind::Runtime, "no seeds left in the test"));
        std::string next = left->front();
        left->erase(left->begin());
        return next;
      };
    }
    view = NewPresenter(std::move(s));
    view->SetConfirmers(copyAll, copyCommand);
    view->Changed = [this](unsigned c) { changes.push_back(c); };
  }

  // Opens the screen and lets its first draw end.
  void Open() {
    view->Open();
    work.RunAll();
  }
  // Every background draw ends and its values arrive.
  void Settle() { work.RunAll(); }
  bool Told(unsigned change) const {
    for (unsigned c : changes) {
      if (c & change) return true;
    }
    return false;
  }
};

}  // namespace vesk::quickview::testing
