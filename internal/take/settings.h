// The settings of damaging a CSV file handed in, their defaults, and the
// checks that refuse unusable settings before anything is opened or written.
// A refusal is not a failure: the front ends word it by its kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/catalog/catalog.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::take {

// The name of the manifest every run writes beside the damaged copy.
inline constexpr std::string_view ManifestName = "expectation-manifest.json";

// A plain value.
struct Settings {
  std::string Out;                         // folder of the copy, the manifest and its export
  std::string Seed;                        // seed of every draw of the damage
  std::vector<std::string> Layers;         // catalog layers, in the order given
  std::string Rows;                        // share of rows, such as "5%"
  std::string PerRow;                      // "exactly_one", "any" or empty
  std::vector<std::string> ExcludeFields;  // columns never damaged
  std::string Delimiter;                   // of the file handed in and of the copy
  std::string Locale;
  bool Overwrite = false;  // existing output files may be replaced
  std::string Manifest;    // export form, or empty for none

  // The damage policy of these settings, with no condition.
  recipe::Policy Policy() const;
  // Out taken relative to the source's folder: empty becomes that folder, a
  // rooted Out stays, any other is joined to it. The console does not use it.
  Settings Beside(std::string_view source) const;
};

Settings Defaults();

enum class RefusalKind : int {
  NotRefused = 0,
  NoLayers = 1,
  UnknownLayer = 2,
  UnreadableDelimiter = 3,
  UnknownManifestForm = 4,
  UnreadableShare = 5,
  UnknownPerRow = 6,
  WouldOverwriteSource = 7,
  UnknownLocale = 8,
};

// The kind's name as written above; "NotRefused" for any other value.
std::string_view Name(RefusalKind kind);

struct Refusal {
  RefusalKind Kind = RefusalKind::NotRefused;
  std::string Value;                 // the refused value, or the source path
  std::vector<std::string> Allowed;  // what would be accepted, where there is a list

  bool Refused() const { return Kind != RefusalKind::NotRefused; }
  bool operator==(const Refusal&) const = default;
};

// The first refusal in a fixed order: layers, delimiter, export form, share,
// per-row word, locale. Seed, excluded columns, Out and Overwrite are left to
// the run.
Refusal Check(const Settings& settings, const catalog::Catalog& described);

// WouldOverwriteSource when an output file a run would write is the source,
// also by another path or through a link. Out is used unchanged.
Refusal CheckOutput(std::string_view source, const Settings& settings);

// The written text split at commas, each piece trimmed, empty pieces dropped.
std::vector<std::string> NamesIn(std::string_view written);

// The source's file name without its last extension, then ".corrupted.csv".
std::string OutputName(std::string_view source);

// The locales the build carries lists for, sorted.
std::vector<std::string> Locales();

// The layers of the catalog's entries, once each, in byte order.
std::vector<std::string> LayersIn(const catalog::Catalog& described);

// "exactly_one", "any".
std::vector<std::string> PerRowChoices();

// Whether the two paths name one file: equal once made absolute and cleaned,
// or one file by device and inode once links are followed. A path that
// cannot be made absolute or looked at is a different file.
bool sameFile(std::string_view written, std::string_view source);

}  // namespace vesk::take
