// The take screen drawn with the window's controls: the purpose band, the
// steps column in a scroll (your file, what to damage, write the copy), and
// at the right the plan card hugging over "What this file holds". Every
// control forwards to the Presenter; the view redraws the regions it reports,
// always in the same order. Drawing thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/takeview/takeview.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::takeview {

class View {
 public:
  // Use New.
  explicit View(Services services);

  toolkit::Object Content() const { return content; }
  void Open(const std::string& path) { model->Open(path); }
  // The frame's drop: the first dropped file's path.
  void Dropped(const std::vector<std::string>& files) { model->Dropped(files); }

  std::shared_ptr<Presenter> model;

  // The controls, for the frame and the tests.
  std::shared_ptr<parts::Button> chooseFile, chooseOut, damage, stop;
  std::map<std::string, std::shared_ptr<parts::Check>> layers;
  std::shared_ptr<parts::FieldEntry> share, exclude, delimiter, seed, out;
  std::shared_ptr<parts::Select> perRow, locale, manifest;
  std::shared_ptr<parts::Check> overwrite;
  std::shared_ptr<parts::Disclosure> options, notWorkedOut;
  std::shared_ptr<parts::CommandLine> commandBar;

  // The regions.
  std::shared_ptr<toolkit::Container> facts, action, cardHeading, planBox, runBox, fileBox, panel;
  std::shared_ptr<parts::KeyScroll> fileScroll, cardScroll, stepsScroll;
  std::string fileShown_;  // the file card's look and file when last drawn
  toolkit::Object aside, content, terminal;

 private:
  friend std::shared_ptr<View> New(Services services);
// The window's: its picker and questions over the window (none: nothing
// opens), take's Open as the reader.
std::shared_ptr<View> New(i18n::Catalogue text, std::shared_ptr<toolkit::AppWindow> window,
                          std::shared_ptr<const catalog::Catalog> described, background::Work work,
                          std::shared_ptr<outward::Folders> folders = nullptr, toolkit::Clipboard* clipboard = nullptr);
  void build();
  void lay();
  void changed(unsigned what);
  void drawFacts();
  void drawFile();
  void setControls();
  void drawPlan();
  void drawCommand();
  void drawRun();
  toolkit::Object runContent();
  toolkit::Object account(const Account& a);
  toolkit::Object stepsColumn();
  bool syncing_ = false;
  bool wasBusy_ = false;
  parts::Handover keys;
};

std::shared_ptr<View> New(Services services);
// The window's: its picker and questions over the window (none: nothing
// opens), take's Open as the reader.
std::shared_ptr<View> New(i18n::Catalogue text, std::shared_ptr<toolkit::AppWindow> window,
                          std::shared_ptr<const catalog::Catalog> described, background::Work work,
                          std::shared_ptr<outward::Folders> folders = nullptr, toolkit::Clipboard* clipboard = nullptr);

}  // namespace vesk::takeview
