// The toolkit's own dialogs to choose an existing file or a folder: a
// location field, a Parent button, a list of the folder's entries (folders
// first; folders only when a folder is chosen), the switch for hidden
// entries, and Cancel and Open. A tap (or Return on the highlight) on a
// folder goes into it; on a file it chooses the file. Folders are listed
// with std::filesystem on the drawing thread; a folder that cannot be read
// is said in the dialog and the listing stays as it was.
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
  // The file chosen in the listing, or none.
  const std::optional<std::filesystem::path>& Chosen() const { return chosen_; }
  bool ShowsHidden() const { return hidden_; }
  void SetShowHidden(bool show);

  // Goes into a folder; false when it cannot be read (the dialog says why).
  bool Enter(const std::filesystem::path& folder);
  // What a tap on the listing's row does.
  void Pick(std::size_t row);
  // What Open does: answers with the chosen file, or the present folder when
  // a folder is chosen.
  void Open();
  void Cancel();

  const std::shared_ptr<Dialog>& GetDialog() const { return dialog_; }
  const std::shared_ptr<Table>& List() const { return list_; }
  const std::shared_ptr<Entry>& LocationField() const { return where_; }
  const std::shared_ptr<DialogButton>& OpenButton() const { return open_; }

 private:
  fault::Result<std::vector<Item>> Read(const std::filesystem::path& folder) const;
  void Say(std::string problem);
  void Shown();
  void Finish(fault::Result<std::optional<std::filesystem::path>> result);
  void Typed();

  Mode mode_;
  FileAnswer answer_;
  std::shared_ptr<AppWindow> window_;
  std::filesystem::path folder_;
  std::vector<Item> items_;
  std::optional<std::filesystem::path> chosen_;
  bool hidden_ = false;
  bool located_ = false;
  bool answered_ = false;
  std::shared_ptr<FileDialog> keep_;  // a shown dialog lives until it answers

  std::shared_ptr<Dialog> dialog_;
  std::shared_ptr<Entry> where_;
  std::shared_ptr<Table> list_;
  std::shared_ptr<Label> problem_;
  std::shared_ptr<Label> picked_;
  std::shared_ptr<DialogButton> parent_, hidden_button_, cancel_, open_;
};

std::shared_ptr<FileDialog> NewFileOpen(FileAnswer answer, std::shared_ptr<AppWindow> window);
std::shared_ptr<FileDialog> NewFolderOpen(FileAnswer answer, std::shared_ptr<AppWindow> window);

}  // namespace vesk::toolkit
