// The Windows common file dialog (IFileOpenDialog, IFileSaveDialog) for one
// request of the picker, on a thread of its own in a single-threaded
// apartment. Every failed step but cancelling is Unanswered: the picker then
// uses the toolkit's own dialogs.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <exception>
#include <filesystem>
#include <future>
#include <thread>

#include "internal/adapter/chooser/chooser.h"
#include "internal/adapter/winapi/winapi.h"

namespace vesk::chooser {
namespace {

// HRESULT_FROM_WIN32(ERROR_CANCELLED): the person closed the dialog.
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);

std::wstring Closed(std::string_view text) { return winapi::Wide(encode(text)); }

// The dialog functions: one step each, the system's result code back.

HRESULT chooserCreate(bool save, IFileDialog** dialog) {
  return ::CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IFileDialog, reinterpret_cast<void**>(dialog));
}

HRESULT chooserOptions(IFileDialog* dialog, FILEOPENDIALOGOPTIONS more) {
  FILEOPENDIALOGOPTIONS now = 0;
  HRESULT hr = dialog->GetOptions(&now);
  if (FAILED(hr)) return hr;
  return dialog->SetOptions(now | more);
}

HRESULT chooserTypes(IFileDialog* dialog, const std::vector<FileType>& types) {
  if (types.empty()) return S_OK;
  std::vector<std::wstring> shown, patterns;
  for (const auto& t : types) {
    std::string joined;
    for (const auto& p : t.Patterns) joined += (joined.empty() ? "" : ";") + p;
    shown.push_back(Closed(t.Shown));
    patterns.push_back(Closed(joined));
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  for (size_t i = 0; i < types.size(); ++i) specs.push_back({shown[i].c_str(), patterns[i].c_str()});
  return dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
}

HRESULT chooserFolder(IFileDialog* dialog, const std::wstring& path) {
  IShellItem* item = nullptr;
  HRESULT hr = ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item));
  if (FAILED(hr)) return hr;
  hr = dialog->SetFolder(item);
  item->Release();
  return hr;
}

HRESULT chooserChosen(IFileDialog* dialog, PWSTR* path) {
  IShellItem* item = nullptr;
  HRESULT hr = dialog->GetResult(&item);
  if (FAILED(hr)) return hr;
  hr = item->GetDisplayName(SIGDN_FILESYSPATH, path);
  item->Release();
  return hr;
}

// The settings the request gives; a step that fails leaves its setting out.
void put(IFileDialog* dialog, const Question& q) {
  if (!q.Title.empty()) (void)dialog->SetTitle(Closed(q.Title).c_str());
  if (q.Kind != Kind::Folder) {
    // The dialog selects the first type.
    (void)chooserTypes(dialog, typesOf(q.Sorts, q.Everything));
  }
  if (q.Kind == Kind::NewFile) {
    if (const std::string ext = extensionOf(q.Sorts); !ext.empty()) (void)dialog->SetDefaultExtension(Closed(ext).c_str());
    if (!q.Name.empty()) (void)dialog->SetFileName(Closed(q.Name).c_str());
  }
  // SetFolder starts there even where the system remembers another folder.
  std::error_code ec;
  const std::wstring in = Closed(q.In);
  if (!in.empty() && std::filesystem::is_directory(std::filesystem::path(in), ec)) (void)chooserFolder(dialog, in);
}

Answer onThisThread(const Question& q) {
  const Answer unanswered{"", Outcome::Unanswered};
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) return unanswered;
  struct Uninit {
    ~Uninit() { ::CoUninitialize(); }
  } uninit;
  IFileDialog* dialog = nullptr;
  if (FAILED(chooserCreate(q.Kind == Kind::NewFile, &dialog)) || dialog == nullptr) return unanswered;
  struct Release {
    IFileDialog* d;
    ~Release() { d->Release(); }
  } release{dialog};
  if (FAILED(chooserOptions(dialog, optionsFor(q.Kind)))) return unanswered;
  put(dialog, q);
  const HRESULT shown = dialog->Show(reinterpret_cast<HWND>(q.Parent));
  if (shown == kCancelled) return {"", Outcome::Chosen};
  if (FAILED(shown)) return unanswered;
  PWSTR path = nullptr;
  if (FAILED(chooserChosen(dialog, &path)) || path == nullptr) return unanswered;
  std::string chosen = winapi::Narrow(std::wstring_view(path, ::lstrlenW(path)));
  ::CoTaskMemFree(path);
  return {std::move(chosen), Outcome::Chosen};
}

}  // namespace

unsigned optionsFor(Kind kind) {
  switch (kind) {
    case Kind::Folder:
      return FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM;
    case Kind::NewFile:
      return FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM;
    default:
      return FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM;
  }
}

bool chooserCancelled(long result) { return static_cast<HRESULT>(result) == kCancelled; }

Answer Ask(const Question& question) {
  // A thread of its own for its whole life, never given to other work.
  std::promise<Answer> ending;
  auto answered = ending.get_future();
  std::thread([&question, &ending] {
    try {
      ending.set_value(onThisThread(question));
    } catch (...) {
      ending.set_exception(std::current_exception());
    }
  }).join();
  return answered.get();
}

}  // namespace vesk::chooser
