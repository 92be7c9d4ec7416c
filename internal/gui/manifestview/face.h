// The results screen as drawn: the file band, the entries heading with its
// tally and Show chooser, the entries area (guide, table or nothing-listed
// card), the detail card under its heading, and the command band. It draws
// what the presenter (view.h) says and forwards the controls' events to it.
// Drawing thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/gui/manifestview/view.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/parts/keytable.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::manifestview {

// The height the card under the table keeps wherever the window has room.
inline constexpr float cardAtLeast = 132;

class Face final : public Surface, public std::enable_shared_from_this<Face> {
 public:
  explicit Face(std::shared_ptr<View> view);
  ~Face() override;

  // The whole screen for the frame.
  toolkit::Object Content() const { return content_; }
  const std::shared_ptr<View>& Presenter() const { return view_; }

  // The controls, for tests and the frame.
  const std::shared_ptr<parts::Button>& OpenButton() const { return open_; }
  const std::shared_ptr<parts::Button>& RespondButton() const { return respond_; }
  const std::shared_ptr<parts::KeyTable>& Table() const { return entries_; }
  const std::shared_ptr<parts::Select>& Chooser() const { return filter_; }
  const std::shared_ptr<parts::CommandLine>& CommandBand() const { return commandBar_; }
  const std::shared_ptr<parts::KeyScroll>& Detail() const { return detail_; }

  void SelectCell(int position, int column) override;
  void Unselect() override;
  void ScrollToCell(int position, int column) override;
  void ScrollTableTop() override;
  void RefreshTable() override;
  void RedrawCell(int position, int column) override;
  void DetailTop() override;
  void ConfirmCopy() override;

  // Draws the parts the presenter says changed, in the screen's order.
  void Redraw(unsigned changes);

 private:
  friend std::shared_ptr<Face> NewWith(const i18n::Catalogue&, std::shared_ptr<pick::Picker>, Readers,
                                       background::Read, toolkit::Clipboard*);
  void lay();
  void drawBand();
  void drawTally();
  void drawFilter();
  void drawEntries();
  void drawDetail();
  void drawCommand();
  void relayout();
  toolkit::Object facts(const Facts& f);
  toolkit::Object table();
  toolkit::Object guide();
  toolkit::Object listedNone();
  toolkit::Object block(const Block& b);

  std::shared_ptr<View> view_;
  const i18n::Catalogue& text() const { return view_->Text(); }

  std::shared_ptr<parts::Button> open_, respond_, format_;
  std::shared_ptr<toolkit::Container> manifestFacts_, responseFacts_, tally_, entriesBox_, cardHeading_, detailBox_;
  std::shared_ptr<parts::Button> about_, seeLimits_, seeUnanswered_;
  std::shared_ptr<parts::KeyScroll> detail_;
  toolkit::Object foot_, content_, terminal_;
  // How far the card's margins give way where it is short of room.
  std::shared_ptr<float> give_ = std::make_shared<float>(0);
  std::shared_ptr<parts::CommandLine> commandBar_;

  std::shared_ptr<parts::KeyTable> entries_;
  toolkit::Object framed_, guide_, none_;
  int made_ = -1;
  bool selecting_ = false;

  std::shared_ptr<parts::Select> filter_;
  toolkit::Object filterRow_;
  bool settingFilter_ = false;

  Heading headed_;
  bool hasHeading_ = false;
};

// The screen built whole: its presenter over the readers and the background
// read, the window's picker (a picker that never picks without a window),
// drawn in its empty state.
std::shared_ptr<Face> New(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window, Readers read,
                          background::Read load, toolkit::Clipboard* clipboard);
// The same over a picker of the caller's.
std::shared_ptr<Face> NewWith(const i18n::Catalogue& text, std::shared_ptr<pick::Picker> picker, Readers read,
                              background::Read load, toolkit::Clipboard* clipboard);

// The screen's content holding the face, for a frame that keeps only what
// it shows: the screen lives as long as its content.
toolkit::Object Owning(std::shared_ptr<Face> face);

// The least height of the entries area: the header and four rows.
float RowsAtLeast();
float CellHeight();

}  // namespace vesk::manifestview
