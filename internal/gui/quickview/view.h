// The quick-values screen drawn with the window's controls: the settings band
// at the top (what to draw), the answer in the middle (heading, note and the
// value list), the aside at the right and the command band at the foot.
// Every control forwards its events to the Presenter; the view redraws the
// parts the presenter reports changed. Drawing thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "internal/gui/parts/button.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/parts/rows.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/quickview/quickview.h"
#include "internal/gui/toolkit/label.h"

namespace vesk::quickview {

// A one-line field whose Enter (Return or the keypad's) runs OnEnter.
class EnterField : public parts::FieldEntry {
 public:
  std::function<void()> OnEnter;
  void TypedKey(const toolkit::KeyEvent& e) override;
};

class View {
 public:
  // Use New.
  explicit View(Services services);

  toolkit::Object Content() const { return content; }
  // The values on the screen joined by line feeds: what Copy all copies.
  std::string Value() const { return model->Value(); }

  std::shared_ptr<Presenter> model;

  // The controls, for the frame and the tests.
  std::shared_ptr<parts::Select> chooser, locales, gender;
  std::shared_ptr<EnterField> howMany, born, seedBox;
  std::map<std::string, std::shared_ptr<EnterField>> settingBoxes;
  std::shared_ptr<parts::Button> generate, copy, again;
  std::shared_ptr<parts::CommandLine> commandBar;
  std::shared_ptr<toolkit::Label> told;
  std::shared_ptr<parts::ScrolledRows> list;
  toolkit::Object listShown, terminal;
  std::shared_ptr<toolkit::Container> settings, result, about;
  // The aside scrolls within its own edges when the window is too low for it.
  std::shared_ptr<parts::KeyScroll> aboutScroll;
  toolkit::Object content;

 private:
  friend std::shared_ptr<View> New(Services services);
  void build();
  void changed(unsigned what);
  toolkit::Object settingsRow() const;
  toolkit::Object answer();
  toolkit::Object valuesCard();
  void bindRow(const std::shared_ptr<parts::TapRow>& row, size_t at, int digits, const std::string& value);
  std::shared_ptr<Confirmer> confirmerOf(const std::shared_ptr<parts::TapRow>& row);

  std::map<const parts::TapRow*, std::shared_ptr<Confirmer>> rowConfirmers_;
  bool syncing_ = false;
};

// The screen with its first choices made: 10 values of "ssn" being drawn.
std::shared_ptr<View> New(Services services);
// The same with the window's text measuring and seeds, drawing through read.
std::shared_ptr<View> New(i18n::Catalogue text, toolkit::Clipboard* clipboard, background::Read read);

// The screen for the frame: its content, which keeps the screen alive for as
// long as the frame shows it.
toolkit::Object Screen(i18n::Catalogue text, toolkit::Clipboard* clipboard, background::Read read);

// The aside's drawing; none for none.
toolkit::Object AsideFace(const i18n::Catalogue& text, const std::optional<Aside>& aside);

}  // namespace vesk::quickview
