#include "internal/take/settings.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>

#include "internal/adapter/winapi/winapi.h"
#endif

#include <algorithm>
#include <cerrno>

#include "internal/adapter/manifestexport/manifestexport.h"
#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/sourcecsv/sourcecsv.h"
#include "internal/adapter/store/path.h"
#include "internal/adapter/store/store.h"
#include "internal/adapter/values/values.h"
#include "internal/app/corrupt/orders.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/text/text.h"

namespace vesk::take {

recipe::Policy Settings::Policy() const {
  recipe::Policy p;
  p.Layers = Layers;
  p.Rows = Rows;
  p.PerRow = PerRow;
  p.ExcludeFields = ExcludeFields;
  return p;
}

Settings Settings::Beside(std::string_view source) const {
  Settings s = *this;
  // A source written with backslashes is a Windows path on every platform:
  // its folder ends at the last separator of either kind, and the folder
  // given is joined to it with the backslash the path itself uses.
  const size_t cut = source.find_last_of("/\\");
  if (cut != std::string_view::npos && source[cut] == '\\') {
    std::string folder(source.substr(0, cut));
    if (folder.empty() || folder.back() == ':') folder += '\\';
    if (Out.empty()) {
      s.Out = folder;
    } else if (!store::Rooted(Out)) {
      s.Out = folder + (folder.back() == '\\' ? "" : "\\") + Out;
    }
    return s;
  }
  s.Out = store::Under(store::Dir(source), Out);
  return s;
}

Settings Defaults() {
  Settings s;
  s.Out = ".";
  s.Seed = "0";
  s.Rows = std::string(corrupt::DefaultShare);
  s.Delimiter = ",";
  s.Locale = "en-US";
  return s;
}

std::string_view Name(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::NoLayers: return "NoLayers";
    case RefusalKind::UnknownLayer: return "UnknownLayer";
    case RefusalKind::UnreadableDelimiter: return "UnreadableDelimiter";
    case RefusalKind::UnknownManifestForm: return "UnknownManifestForm";
    case RefusalKind::UnreadableShare: return "UnreadableShare";
    case RefusalKind::UnknownPerRow: return "UnknownPerRow";
    case RefusalKind::WouldOverwriteSource: return "WouldOverwriteSource";
    case RefusalKind::UnknownLocale: return "UnknownLocale";
    case RefusalKind::NotRefused: break;
  }
  return "NotRefused";
}

namespace {

bool Holds(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The output names a run would write, in order.
std::vector<std::string> Outputs(std::string_view source, std::string_view form) {
  std::vector<std::string> names{OutputName(source), std::string(ManifestName)};
  if (auto exported = manifestexport::FileFor(form); !exported.empty()) names.push_back(std::move(exported));
  return names;
}

// Against the working folder; empty when there is none to be had.
std::string Absolute(std::string_view path) {
#ifdef _WIN32
  // The system's own rules: drive letters, a folder per drive, shares.
  const std::wstring wide = winapi::Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return {};
  full.resize(got);
  return store::Clean(winapi::Narrow(full));
#else
  if (!path.empty() && path[0] == '/') return store::Clean(path);
  std::string here(256, '\0');
  while (::getcwd(here.data(), here.size()) == nullptr) {
    if (errno != ERANGE) return {};
    here.resize(here.size() * 2);
  }
  here.resize(here.find('\0'));
  return store::Join(here, path);
#endif
}

#ifdef _WIN32
// The volume and the file's index on it name one file whatever the path.
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE h = CreateFileW(winapi::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok != 0;
}
#endif

}  // namespace

Refusal Check(const Settings& settings, const catalog::Catalog& described) {
  const auto layers = LayersIn(described);
  if (settings.Layers.empty()) return {RefusalKind::NoLayers, "", layers};
  for (const auto& layer : settings.Layers) {
    if (!Holds(layers, layer)) return {RefusalKind::UnknownLayer, layer, layers};
  }
  if (!dataset::UsableSeparator(settings.Delimiter)) {
    return {RefusalKind::UnreadableDelimiter, settings.Delimiter, {}};
  }
  if (!settings.Manifest.empty() && !manifestexport::Usable(settings.Manifest)) {
    return {RefusalKind::UnknownManifestForm, settings.Manifest, manifestexport::Forms()};
  }
  if (!corrupt::UsableShare(settings.Rows)) return {RefusalKind::UnreadableShare, settings.Rows, {}};
  if (!corrupt::UsablePerRow(settings.PerRow)) return {RefusalKind::UnknownPerRow, settings.PerRow, PerRowChoices()};
  if (const auto locales = Locales(); !Holds(locales, settings.Locale)) {
    return {RefusalKind::UnknownLocale, settings.Locale, locales};
  }
  return {};
}

Refusal CheckOutput(std::string_view source, const Settings& settings) {
  for (const auto& name : Outputs(source, settings.Manifest)) {
    if (sameFile(store::Join(settings.Out, name), source)) {
      return {RefusalKind::WouldOverwriteSource, std::string(source), {}};
    }
  }
  return {};
}

bool sameFile(std::string_view written, std::string_view source) {
  const std::string a = Absolute(written);
  const std::string b = Absolute(source);
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
#ifdef _WIN32
  // Windows paths differ in case and in short names for one file; a link or
  // a second name meets the same volume and index.
  BY_HANDLE_FILE_INFORMATION x{};
  BY_HANDLE_FILE_INFORMATION y{};
  if (!Identity(a, x) || !Identity(b, y)) return false;
  return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
#else
  // stat follows links, so a link to the source and a second name for it
  // (a hard link, a bind mount) meet at the same device and inode.
  struct stat x {};
  struct stat y {};
  if (::stat(a.c_str(), &x) != 0 || ::stat(b.c_str(), &y) != 0) return false;
  return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

std::vector<std::string> NamesIn(std::string_view written) {
  std::vector<std::string> out;
  while (true) {
    const size_t comma = written.find(',');
    const auto piece = text::TrimSpace(written.substr(0, comma));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    written.remove_prefix(comma + 1);
  }
  return out;
}

std::string OutputName(std::string_view source) { return sourcecsv::EntityOf(source) + ".corrupted.csv"; }

std::vector<std::string> Locales() {
  auto out = values::Locales();
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> LayersIn(const catalog::Catalog& described) {
  return mutators::Coverage{described}.Layers();
}

std::vector<std::string> PerRowChoices() {
  return {std::string(corrupt::PerRowChoices[0]), std::string(corrupt::PerRowChoices[1])};
}

}  // namespace vesk::take
