// A folder shown by the Windows shell.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "internal/adapter/winapi/winapi.h"
#include "internal/gui/outward/system.h"

namespace vesk::outward {

Show showThroughShell(Execute execute) {
  return [execute = std::move(execute)](const std::string& path) -> fault::Status {
    // The shell wants an apartment of its own on the calling thread; one the
    // thread had already is kept and left as it was.
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const intptr_t answered = execute(winapi::Wide(path));
    if (SUCCEEDED(init)) ::CoUninitialize();
    if (answered > 32) return {};
    return fault::Fail(fault::New(fault::Kind::IO, "the shell did not open the folder, ShellExecuteW answered " +
                                                       std::to_string(answered)));
  };
}

fault::Status ShowInFileManager(const std::string& path) {
  static const Show show = showThroughShell([](const std::wstring& folder) {
    return reinterpret_cast<intptr_t>(
        ::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  });
  return show(path);
}

}  // namespace vesk::outward
