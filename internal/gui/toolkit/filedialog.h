// The toolkit's own dialogs to choose an existing file or a folder: the
// labelled location field, an Up button, the switch for hidden entries, a
// list of the folder's entries (folders first; folders only when a folder is
// chosen), and Cancel and Open. A tap on an entry chooses it; a double tap
// or Return opens it: a folder is entered, a file taken. Backspace (outside
// the field) or Up goes to the parent folder; Escape cancels. Folders are
// listed with std::filesystem on the drawing thread; a folder that cannot be
// read is said in the dialog and the listing stays as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/table.h"

namespace vesk::toolkit {

// The preference keys the dialogs keep: the folder of the last choice and
// the layout of the listing.
inline constexpr std::string_view FileDialogFolderKey = "fileDialogLastFolder";
inline constexpr std::string_view FileDialogViewKey = "fileDialogViewLayout";

// The chosen path, or none when the person cancelled.
using FileAnswer = std::function<void(fault::Result<std::optional<std::filesystem::path>>)>;

class FileDialog : public std::enable_shared_from_this<FileDialog> {
 public:
  enum class Mode { File, Folder };
  struct Item {
    std::string name;
    bool folder = false;
    bool operator==(const Item&) const = default;
  };

  FileDialog(Mode mode, FileAnswer answer, std::shared_ptr<AppWindow> window);
  ~FileDialog();

  // Where the dialog starts; refused, and nothing changes, unless the path
  // can be listed as a folder.
  fault::Status SetLocation(const std::filesystem::path& folder);
  void SetTitle(std::string title);
  void Resize(Size size);
  void Show();
  void Hide();

  Mode GetMode() const { return mode_; }
  const std::filesystem::path& Folder() const { return folder_; }
  const std::vector<Item>& Listing() const { return items_; }
  // What went wrong last, shown in the dialog; empty when nothing did.
  const std::string& Problem() const;
  // The entry chosen in the listing (or the file typed), or none.
  const std::optional<std::filesystem::path>& Chosen() const { return chosen_; }
  bool ShowsHidden() const { return hidden_; }
  void SetShowHidden(bool show);

  // Goes into a folder; false when it cannot be read (the dialog says why).
  bool Enter(const std::filesystem::path& folder);
  // To the parent folder, the folder left behind highlighted.
  void Up();
  // What a tap on the listing's row does: chooses the entry.
  void Pick(std::size_t row);
  // What a double tap or Return on the row does: enters a folder, takes a
  // file (in a folder dialog, enters the folder).
  void Activate(std::size_t row);
  // What Open does: a chosen file is taken; a chosen folder is entered, or,
  // in a folder dialog, taken; with nothing chosen a folder dialog takes the
  // present folder.
  void Open();
  void Cancel();

  // The rows one wheel notch moves the listing, read at each turn; negative:
  // a page. Unset, a notch moves the list's own step.
  std::function<int()> wheel_lines;

  const std::shared_ptr<Dialog>& GetDialog() const { return dialog_; }
  const std::shared_ptr<Table>& List() const { return list_; }
  const std::shared_ptr<Entry>& LocationField() const { return where_; }
  const std::shared_ptr<Label>& LocationLabel() const { return where_label_; }
  const std::shared_ptr<DialogButton>& UpButton() const { return up_; }
  const std::shared_ptr<DialogButton>& HiddenButton() const { return hidden_button_; }
  const std::shared_ptr<DialogButton>& CancelButton() const { return cancel_; }
  const std::shared_ptr<DialogButton>& OpenButton() const { return open_; }

 private:
  fault::Result<std::vector<Item>> Read(const std::filesystem::path& folder) const;
  void Say(std::string problem);
  void Shown();
  void Finish(fault::Result<std::optional<std::filesystem::path>> result);
  void Typed();
  bool Key(const KeyEvent& e, const CanvasObject* focused);

  Mode mode_;
  FileAnswer answer_;
  std::shared_ptr<AppWindow> window_;
  std::filesystem::path folder_;
  std::vector<Item> items_;
  std::optional<std::filesystem::path> chosen_;
  bool chosen_folder_ = false;
  bool hidden_ = false;
  bool located_ = false;
  bool answered_ = false;
  std::shared_ptr<FileDialog> keep_;  // a shown dialog lives until it answers

  std::shared_ptr<Dialog> dialog_;
  std::shared_ptr<Entry> where_;
  std::shared_ptr<Table> list_;
  std::shared_ptr<Label> problem_;
  std::shared_ptr<Label> picked_;
  std::shared_ptr<Label> where_label_;
  std::shared_ptr<DialogButton> up_, hidden_button_, cancel_, open_;
};

std::shared_ptr<FileDialog> NewFileOpen(FileAnswer answer, std::shared_ptr<AppWindow> window);
std::shared_ptr<FileDialog> NewFolderOpen(FileAnswer answer, std::shared_ptr<AppWindow> window);

}  // namespace vesk::toolkit
