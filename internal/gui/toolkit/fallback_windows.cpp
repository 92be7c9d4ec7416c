// The Windows finder: the faces Windows itself falls back to, from the
// registry's tables (see fontlink.h).
#include "internal/gui/toolkit/fallback_windows.h"

#include <string>
#include <vector>

#include "internal/text/wide.h"

namespace vesk::toolkit {
namespace {

constexpr std::wstring_view kCurrentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

bool Ascii(std::wstring_view s) {
  for (wchar_t c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// A path as FreeType opens it (through the C library's fopen, in the ANSI
// code page): a path beyond ASCII by its short form where it has one.
std::string Openable(const std::wstring& path) {
  if (!Ascii(path)) {
    std::wstring brief(MAX_PATH, L'\0');
    const DWORD n = GetShortPathNameW(path.c_str(), brief.data(), static_cast<DWORD>(brief.size()));
    if (n > 0 && n < brief.size()) {
      brief.resize(n);
      if (Ascii(brief)) return text::Narrow(brief);
    }
  }
  return text::Narrow(path);
}

bool FullPath(std::wstring_view file) {
  return (file.size() >= 2 && file[1] == L':') || (!file.empty() && (file[0] == L'\\' || file[0] == L'/'));
}

// Each value of an open key: its name and its data, as the registry holds them.
template <class Each>
void Values(HKEY key, Each each) {
  DWORD names = 0, longest_name = 0, longest_data = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &names, &longest_name,
                       &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  std::wstring name(longest_name + 1, L'\0');
  std::vector<BYTE> data(longest_data + 2 * sizeof(wchar_t));
  for (DWORD i = 0; i < names; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size()), data_size = static_cast<DWORD>(data.size() - 2 * sizeof(wchar_t));
    DWORD type = 0;
    if (RegEnumValueW(key, i, name.data(), &name_size, nullptr, &type, data.data(), &data_size) != ERROR_SUCCESS) {
      continue;
    }
    // The data as text, ended by NULs whether or not the writer ended it.
    std::fill(data.begin() + data_size, data.end(), BYTE{0});
    std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), data_size / sizeof(wchar_t));
    each(std::wstring_view(name.data(), name_size), type, text);
  }
}

HKEY Open(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

std::wstring FontsFolder() {
  std::wstring windows(MAX_PATH, L'\0');
  const UINT n = GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
  if (n == 0 || n >= windows.size()) return L"C:\\Windows\\Fonts";
  windows.resize(n);
  if (windows.back() != L'\\') windows += L'\\';
  return windows + L"Fonts";
}

}  // namespace

void ReadFontTable(HKEY root, std::wstring_view key, FontTable& table) {
  const std::wstring base(key);
  if (HKEY fonts = Open(root, base + L"\\Fonts")) {
    Values(fonts, [&](std::wstring_view name, DWORD type, std::wstring_view data) {
      if (type != REG_SZ && type != REG_EXPAND_SZ) return;
      std::wstring file(data.substr(0, data.find(L'\0')));
      if (type == REG_EXPAND_SZ) {
        std::wstring expanded(32768, L'\0');
        const DWORD n = ExpandEnvironmentStringsW(file.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (n > 0 && n <= expanded.size()) file.assign(expanded.c_str());
      }
      if (file.empty()) return;
      table.fonts.emplace_back(text::Narrow(name), FullPath(file) ? Openable(file) : text::Narrow(file));
    });
    RegCloseKey(fonts);
  }
  if (HKEY links = Open(root, base + L"\\FontLink\\SystemLink")) {
    Values(links, [&](std::wstring_view name, DWORD type, std::wstring_view data) {
      if (type != REG_MULTI_SZ && type != REG_SZ) return;
      std::vector<std::string> entries;
      while (!data.empty()) {
        const std::size_t end = std::min(data.find(L'\0'), data.size());
        if (end == 0) break;  // the empty string that ends the list
        entries.push_back(text::Narrow(data.substr(0, end)));
        data.remove_prefix(std::min(end + 1, data.size()));
      }
      table.links.emplace_back(text::Narrow(name), std::move(entries));
    });
    RegCloseKey(links);
  }
}

FontTable SystemFontTable() {
  FontTable table;
  table.folder = Openable(FontsFolder());
  ReadFontTable(HKEY_LOCAL_MACHINE, kCurrentVersion, table);
  // Fonts a user installs for themself alone are named by their full paths.
  FontTable own;
  ReadFontTable(HKEY_CURRENT_USER, kCurrentVersion, own);
  for (auto& font : own.fonts) table.fonts.push_back(std::move(font));
  return table;
}

std::unique_ptr<FallbackFinder> SystemFallbacks() { return TableFallbacks(SystemFontTable); }

}  // namespace vesk::toolkit
