/*
 * Lets the user walk folders and ends by handing one path, or none, to a callback. Read lists a
 * folder without changing the dialog. Enter and SetLocation put its result into folder_ and items_
 * only once it has succeeded, then call Shown, which drops the old choice. The list has no copy of
 * the entries: its callbacks index items_ by row, so a row number means something only for the
 * present listing. Pick, Activate and Typed record a choice in chosen_, Open decides whether to
 * enter it or take it, and Finish gives the answer, once for each Show.
 */
#include "internal/gui/toolkit/filedialog.h"

#include <algorithm>
#include <cstdlib>

#include "internal/gui/toolkit/layout.h"
#include "internal/text/text.h"

namespace vesk::toolkit {
namespace fs = std::filesystem;
namespace {

// The theme is asked at each call, but the constructor passes on plain numbers, so the gaps and
// the cell inset are those of the theme in force when the dialog was made.
float Sized(std::string_view name) { return CurrentTheme().SizeOf(name); }

// The location field: Return goes where it says.
class LocationEntry : public Entry {
 public:
  explicit LocationEntry(std::function<void()> submitted) : submitted_(std::move(submitted)) {}
  void TypedKey(const KeyEvent& e) override {
    // Return is kept from Entry even when no callback is set; a disabled field passes it on like
    // any other key.
    if ((e.name == KeyReturn || e.name == KeyEnter) && !Disabled()) {
      if (submitted_) submitted_();
      return;
    }
    Entry::TypedKey(e);
  }

 private:
  std::function<void()> submitted_;
};

// Words the toolkit keys by name rather than by their English: the English
// stands in until a translation is registered.
std::string Word(const std::string& key, const std::string& english) {
  // A result equal to the key is taken to mean that nothing is registered for it.
  const std::string said = Localize(key);
  return said == key ? english : said;
}

// A spacer: it holds room in a box through its minimum size alone, and a 0 asks for no room in
// that direction.
std::shared_ptr<Rectangle> Gap(float w, float h) {
  auto r = std::make_shared<Rectangle>();
  r->min_size = {w, h};
  return r;
}

// Laid over the listing, it takes only the wheel and hands it to the
// listing's scroll area as the lines per notch the owner asks for, each line
// a row; a negative count moves a page. Without a count the area's own step
// stands.
class ListWheel : public Widget, public Scrollable {
 public:
  // lines is kept by reference to the dialog's wheel_lines, so a function assigned after
  // construction still counts; it must outlive this widget.
  ListWheel(std::shared_ptr<Table> list, std::function<int()>& lines) : list_(std::move(list)), lines_(lines) {}

  void Scrolled(const ScrollEvent& e) override { list_->ScrollArea()->Scrolled(Scaled(e)); }
  // Asked with the same scaled event that Scrolled passes on, so the answer is about the distance
  // the listing would really move.
  bool WouldMove(const ScrollEvent& e) const override { return list_->ScrollArea()->WouldMove(Scaled(e)); }
  std::unique_ptr<WidgetRenderer> CreateRenderer() override { return std::make_unique<Nothing>(); }

 private:
  // It draws nothing.
  struct Nothing : WidgetRenderer {
    void Layout(Size) override {}
    Size MinSize() const override { return {}; }
    void Refresh() override {}
    std::vector<Object> Objects() const override { return {}; }
  };
  ScrollEvent Scaled(const ScrollEvent& e) const {
    if (!lines_) return e;
    const int lines = lines_();
    const float rows = lines < 0 ? static_cast<float>(list_->RowsPerPage()) : static_cast<float>(lines);
    ScrollEvent out = e;
    // The delta is first turned into notches, then into rows, then into height: one notch at 3
    // lines and a row height of 20 gives 60, half a notch gives 30. A count of 0 holds the listing
    // still. dx passes unchanged.
    out.dy = e.dy / ScrollNotch * rows * list_->RowHeight();
    return out;
  }

  std::shared_ptr<Table> list_;
  std::function<int()>& lines_;
};

// The listing: its one column as wide as the list is at every size, so a
// dialog cut down to a smaller window shows no sideways bar.
class FileList : public Table {
 public:
  using Table::Table;
  void Resize(Size to) override {
    Table::Resize(to);
    // A list 300 wide gets a column of 299; one narrower than 1 gets 0 rather than a negative
    // width.
    const float width = std::max(0.f, to.width - 1);
    if (ColumnWidth(0) != width) SetColumnWidth(0, width);
  }
};

}  // namespace

// The callbacks hold a bare this. A shared pointer in them would make the dialog own itself
// through its own widgets and never be freed.
FileDialog::FileDialog(Mode mode, FileAnswer answer, std::shared_ptr<AppWindow> window)
    : mode_(mode), answer_(std::move(answer)), window_(std::move(window)) {
  where_ = std::make_shared<LocationEntry>([this] { Typed(); });
  list_ = std::make_shared<FileList>(
      [this] { return std::pair{static_cast<int>(items_.size()), 1}; },
      [] {
        auto l = std::make_shared<Label>("");
        l->SetTruncation(Truncation::Ellipsis);
        return l;
      },
      [this](TableCellID id, const Object& cell) {
        // A row outside the present listing leaves the cell alone, so a number from a longer,
        // earlier listing cannot index past the end.
        if (id.row < 0 || id.row >= static_cast<int>(items_.size())) return;
        const Item& item = items_[static_cast<std::size_t>(id.row)];
        // The slash is for show only; the item's name stays bare, since paths are built from it.
        std::static_pointer_cast<Label>(cell)->SetText(item.folder ? item.name + "/" : item.name);
      });
  list_->ShowHeaderRow(
      [] {
        auto l = std::make_shared<Label>(Word("file.name", "Name"));
        l->SetStyle({true, false, false, false});
        return l;
      },
      nullptr);
  // Room around each name, so the keyboard's outline does not run over it.
  list_->SetCellInset(Sized(SizeInnerPadding) / 2, Sized(SizeInnerPadding) * 1.5f);
  // A negative row becomes a huge number in the cast, which the range checks in Pick and Activate
  // turn away.
  list_->on_selected = [this](TableCellID id) { Pick(static_cast<std::size_t>(id.row)); };
  list_->on_activated = [this](TableCellID id) { Activate(static_cast<std::size_t>(id.row)); };
  problem_ = std::make_shared<Label>("");
  problem_->SetImportance(Importance::Danger);
  problem_->SetWrapping(Wrapping::Word);
  problem_->Hide();
  picked_ = std::make_shared<Label>("");
  picked_->SetTruncation(Truncation::Ellipsis);
  where_label_ = std::make_shared<Label>(Word("file.location", "Location"));
  where_label_->SetImportance(Importance::Low);
  up_ = std::make_shared<DialogButton>(Word("file.parent", "Up"), [this] { Up(); });
  hidden_button_ = std::make_shared<DialogButton>(Localize("Show Hidden Files"), [this] { SetShowHidden(!hidden_); });
  cancel_ = std::make_shared<DialogButton>(Localize("Cancel"), [this] { Cancel(); });
  open_ = std::make_shared<DialogButton>(Localize("Open"), [this] { Open(); }, true);

  // In reading order, which Tab follows: the field under its label, Up and
  // the switch at its right, the listing, then Cancel and Open.
  const float gap = Sized(SizeInnerPadding);
  auto field = NewBorder(nullptr, nullptr, nullptr, NewHBox({Gap(gap, 0), up_, Gap(gap, 0), hidden_button_}), {where_});
  auto top = NewVBox({where_label_, Gap(0, gap), field, Gap(0, 2 * gap)});
  auto bottom = NewVBox({Gap(0, gap), problem_, picked_});
  auto content = NewBorder(top, bottom, nullptr, nullptr, {NewStack({list_, std::make_shared<ListWheel>(list_, wheel_lines)})});
  dialog_ = std::make_shared<Dialog>(Localize("Open") + " " + Localize(mode == Mode::File ? "File" : "Folder"),
                                     content, window_);
  dialog_->SetButtons({cancel_, open_});
  // Closed from outside (Hide) is a cancel.
  dialog_->on_closed = [this] { Finish(std::optional<fs::path>{}); };
  dialog_->on_escape = [this] { Cancel(); };
  dialog_->on_key = [this](const KeyEvent& e, const CanvasObject* focused) { return Key(e, focused); };
  Resize({640, 460});
}

// The inner dialog is shared and may outlive this object; closing it then must not call Finish on
// what is gone.
FileDialog::~FileDialog() { dialog_->on_closed = nullptr; }

const std::string& FileDialog::Problem() const { return problem_->Text(); }

void FileDialog::SetTitle(std::string title) { dialog_->SetTitle(std::move(title)); }

void FileDialog::Resize(Size size) { dialog_->Resize(size); }

fault::Result<std::vector<FileDialog::Item>> FileDialog::Read(const fs::path& folder) const {
  const auto fail = [&](const std::error_code& ec) {
    return fault::Fail(fault::New(fault::Kind::IO, "the folder " + folder.string() + " cannot be read: " + ec.message()));
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(ec);
  std::vector<Item> items;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(ec);
    std::string name = it->path().filename().string();
    // Hidden is judged by the leading dot alone, on every system.
    if (!hidden_ && name.starts_with('.')) continue;
    // An error code of its own: an entry whose kind cannot be told is listed as a file, or left
    // out when choosing folders, and does not fail the whole listing. A link to a folder counts as
    // a folder.
    std::error_code kind;
    const bool folder_here = it->is_directory(kind);
    if (mode_ == Mode::Folder && !folder_here) continue;
    items.push_back({std::move(name), folder_here});
  }
  // A failed increment can leave the iterator at the end, where the check inside the loop no
  // longer runs; without this one a partly read folder would pass as complete.
  if (ec) return fail(ec);
  // Folders first, then names without regard to case, and equal ones by their exact spelling so
  // that the order is settled: b, a, A becomes A, a, b.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.folder != b.folder) return a.folder;
    const std::string la = text::ToLower(a.name), lb = text::ToLower(b.name);
    return la != lb ? la < lb : a.name < b.name;
  });
  return items;
}

// An empty text takes the message away. The dialog is refitted either way, since the label's room
// comes or goes.
void FileDialog::Say(std::string problem) {
  problem_->SetText(std::move(problem));
  if (problem_->Text().empty()) {
    problem_->Hide();
  } else {
    problem_->Show();
  }
  dialog_->Refit();
}

// Call it after folder_ and items_ are both replaced: it shows the new path and forgets a choice
// that belonged to the old listing.
void FileDialog::Shown() {
  where_->SetText(folder_.string());
  chosen_.reset();
  chosen_folder_ = false;
  picked_->SetText("");
  // A folder dialog keeps Open enabled, because with nothing chosen it takes the present folder.
  if (mode_ == Mode::File) open_->Disable();
  list_->Unselect();
  list_->ScrollArea()->ScrollToOffset({0, 0});
  list_->Refresh();
  if (!items_.empty()) list_->Highlight({0, 0});
}

// Errors go back to the caller and are not shown in the dialog, unlike in Enter. Success sets
// located_, which keeps Show from looking for a starting folder itself.
fault::Status FileDialog::SetLocation(const fs::path& folder) {
  std::error_code ec;
  const fs::path whole = fs::absolute(folder, ec).lexically_normal();
  if (ec) return fault::Fail(fault::New(fault::Kind::IO, "the folder " + folder.string() + " cannot be read: " + ec.message()));
  auto items = Read(whole);
  if (!items) return fault::Fail(items.error());
  folder_ = whole;
  items_ = std::move(*items);
  located_ = true;
  Say("");
  Shown();
  return {};
}

bool FileDialog::Enter(const fs::path& folder) {
  std::error_code ec;
  // The path is copied before anything changes: the argument may be folder_ itself (from
  // SetShowHidden) or chosen_ (from Open), which are overwritten and reset further down.
  const fs::path whole = fs::absolute(folder, ec).lexically_normal();
  auto items = ec ? fault::Result<std::vector<Item>>(fault::Fail(fault::New(fault::Kind::IO, ec.message())))
                  : Read(whole);
  if (!items) {
    Say(items.error().message());
    return false;
  }
  // Normalising keeps a closing separator, so /srv/data/ has an empty file name and its parent is
  // /srv/data. Dropping the separator here lets Up reach /srv in one step. A bare root has no
  // relative part and stays as it is.
  folder_ = whole.has_relative_path() && whole.filename().empty() ? whole.parent_path() : whole;
  items_ = std::move(*items);
  Say("");
  Shown();
  return true;
}

void FileDialog::SetShowHidden(bool show) {
  hidden_ = show;
  hidden_button_->primary = show;
  hidden_button_->Refresh();
  // Reading the folder again also clears the choice. Before a first location there is nothing to
  // read, and the flag waits for the first listing.
  if (located_) Enter(folder_);
}

void FileDialog::Up() {
  // Copied because Enter replaces folder_, while the name of the folder left is still needed
  // afterwards. At a root there is no relative part and nothing happens.
  const fs::path here = folder_;
  if (!here.has_relative_path() || !Enter(here.parent_path())) return;
  // The folder just left is where the keyboard goes on from.
  const std::string left = here.filename().string();
  // This must follow Enter, whose call to Shown highlights the first row; that row stays
  // highlighted if the folder left is not listed, as when its name is hidden.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].folder && items_[i].name == left) {
      list_->Highlight({static_cast<int>(i), 0});
      break;
    }
  }
}

void FileDialog::Pick(std::size_t row) {
  if (row >= items_.size()) return;
  const Item& item = items_[row];
  chosen_ = folder_ / item.name;
  chosen_folder_ = item.folder;
  picked_->SetText(item.name);
  open_->Enable();
}

void FileDialog::Activate(std::size_t row) {
  if (row >= items_.size()) return;
  // A copy, so that it stays valid when Enter replaces items_.
  const Item item = items_[row];
  if (item.folder) {
    Enter(folder_ / item.name);
    return;
  }
  // The choice is set here and does not depend on an earlier Pick. Only a file dialog gets this
  // far, since a folder dialog lists nothing but folders.
  chosen_ = folder_ / item.name;
  chosen_folder_ = false;
  Open();
}

bool FileDialog::Key(const KeyEvent& e, const CanvasObject* focused) {
  // In the field Backspace edits the path; elsewhere it goes up.
  if (e.name == KeyBackspace && e.modifiers == ModNone && focused != where_.get()) {
    Up();
    return true;
  }
  return false;
}

void FileDialog::Typed() {
  const std::string typed(text::TrimSpace(where_->Text()));
  if (typed.empty()) return;
  fs::path path(typed);
  // With /srv/data shown, typing ../logs leads to /srv/logs.
  if (path.is_relative()) path = folder_ / path;
  path = path.lexically_normal();
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // Worked out from the status, because a path that is not there may set ec as well. An ec left
  // over after this is a real failure to look, such as a refused permission, and is told in the
  // system's words.
  const bool missing = fs::status_known(status) && !fs::exists(status);
  if (!missing && ec) {
    Say(path.string() + ": " + ec.message());
  } else if (fs::is_directory(status)) {
    Enter(path);
  } else if (!missing) {
    if (mode_ == Mode::File) {
      chosen_ = path;
      chosen_folder_ = false;
      Open();
    } else {
      Say(path.string() + " " + Word("file.not-folder", "is a file. Choose a folder."));
    }
  } else {
    // Name what is missing: the file itself, or the folder it would be in.
    std::error_code around;
    const fs::path folder = path.parent_path();
    if (mode_ == Mode::File && fs::is_directory(folder, around)) {
      Say(path.string() + " " + Word("file.missing", "is not a file that exists. Check the name, or choose the file in the list."));
    } else {
      // With /srv present, typing /srv/x/y in a folder dialog names /srv/x/y if /srv/x exists, and
      // /srv/x if it does not. A file dialog comes here only when the containing folder is
      // missing, so it names that.
      const fs::path gone = mode_ == Mode::Folder && fs::is_directory(folder, around) ? path : folder;
      Say(gone.string() + " " + Word("file.missing-folder", "is not a folder that exists."));
    }
  }
}

// The order of the tests matters: a folder chosen in a file dialog must be entered before the
// general case could hand it out as the answer. A file dialog with nothing chosen does nothing.
void FileDialog::Open() {
  if (chosen_ && chosen_folder_ && mode_ == Mode::File) {
    Enter(*chosen_);
  } else if (chosen_) {
    Finish(std::optional<fs::path>{*chosen_});
  } else if (mode_ == Mode::Folder) {
    Finish(std::optional<fs::path>{folder_});
  }
}

void FileDialog::Cancel() { Finish(std::optional<fs::path>{}); }

void FileDialog::Show() {
  if (!located_) {
    // Starting places in order of preference: the folder kept from the last choice, the home
    // folder, the root. The first that can be listed wins.
    std::vector<fs::path> tries;
    if (App* app = CurrentApp()) {
      if (auto prefs = app->GetPreferences()) {
        const std::string last = (*prefs)->String(std::string(FileDialogFolderKey));
        if (!last.empty()) tries.emplace_back(last);
      }
    }
#ifdef _WIN32
    if (const wchar_t* home = _wgetenv(L"USERPROFILE"); home != nullptr && *home != L'\0') tries.emplace_back(home);
    tries.emplace_back("C:\\");
#else
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') tries.emplace_back(home);
    tries.emplace_back("/");
#endif
    for (const auto& t : tries) {
      if (SetLocation(t)) break;
    }
    if (!located_) {
      // None could be listed, and SetLocation's errors were dropped, so Enter tries once more to
      // put the reason in the dialog. located_ is set first, so a later Show does not repeat the
      // search.
      folder_ = "/";
      located_ = true;
      Enter(folder_);
    }
  }
  // Cleared at each Show, so the same dialog can be shown and answered again.
  answered_ = false;
  // Needs an object owned by a shared_ptr, as the two functions at the end make it; otherwise
  // shared_from_this throws.
  keep_ = shared_from_this();
  dialog_->Show();
  // The keyboard starts in the location field, its path chosen whole, so a
  // typed path takes its place rather than joining it.
  if (const auto& w = dialog_->Window()) w->GetCanvas().Focus(where_);
  where_->SelectAll();
}

void FileDialog::Hide() { dialog_->Hide(); }

void FileDialog::Finish(fault::Result<std::optional<fs::path>> result) {
  if (answered_) return;
  // Set before the dialog is hidden, because closing it can call Finish again through on_closed;
  // that second call must not answer with a cancel.
  answered_ = true;
  if (result && result->has_value()) {
    if (App* app = CurrentApp()) {
      if (auto prefs = app->GetPreferences()) {
        // Keeping the folder is a convenience; a store that cannot be
        // written does not stop the choice.
        (void)(*prefs)->SetString(std::string(FileDialogFolderKey), folder_.string());
        (void)(*prefs)->SetString(std::string(FileDialogViewKey), "list");
      }
    }
  }
  // Moving the self-reference into a local ends the cycle, yet keeps this object alive through
  // Hide and the callback, even if the caller has dropped its own pointer.
  auto keep = std::move(keep_);
  dialog_->Hide();
  // Last, with the dialog already hidden, so the callback may show another one.
  if (answer_) answer_(std::move(result));
}

// The dialog is made but not shown, which leaves the caller time to set its location, title and
// wheel_lines before Show.
std::shared_ptr<FileDialog> NewFileOpen(FileAnswer answer, std::shared_ptr<AppWindow> window) {
  return std::make_shared<FileDialog>(FileDialog::Mode::File, std::move(answer), std::move(window));
}

std::shared_ptr<FileDialog> NewFolderOpen(FileAnswer answer, std::shared_ptr<AppWindow> window) {
  return std::make_shared<FileDialog>(FileDialog::Mode::Folder, std::move(answer), std::move(window));
}

}  // namespace vesk::toolkit
