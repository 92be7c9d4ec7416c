#include "internal/license/license.h"

#include <map>

#include "internal/version/version.h"

namespace vesk::license {
namespace embedded {
extern const std::string_view notices_command_line;
extern const std::string_view notices_window;
extern const std::string_view notices_windows_renderer;
}  // namespace embedded

namespace {

// No licence for the tool's own code or for its written documents has been chosen
// yet; SPDX's word for "not stated" keeps the report honest until one is.
constexpr std::string_view kCodeLicense = "NOASSERTION";
constexpr std::string_view kSpecLicense = "NOASSERTION";
constexpr std::string_view kSpecScope = "Applies to spec/ and to the corruption catalog entries built into this binary.";
constexpr std::string_view kAuthor = "HalvexDev";

// Each build lists what it really links: the Windows build its cross-built
// libraries and the mingw-w64 run time, never the Linux system's.
const std::vector<Component>& ThirdPartyTable() {
  static const std::vector<Component> rows{
#if defined(_WIN32)
#include "internal/license/notices/windows-components.inc"
#else
#include "internal/license/notices/components.inc"
#endif
  };
  return rows;
}

// What ships beside the window rather than in it: in the Windows build the
// software renderer in its "opengl" folder.
const std::vector<Component>& BesideTheWindowTable() {
  static const std::vector<Component> rows{
#if defined(_WIN32)
#include "internal/license/notices/windows-renderer.inc"
#endif
  };
  return rows;
}

#if defined(_WIN32)
// The window's notices with the given sections placed after the last linked
// library, ahead of the typefaces.
std::string WithSections(std::string_view notices, std::string_view sections) {
  std::string out(notices);
  size_t at = out.find("\n## IBM Plex Sans and IBM Plex Mono\n");
  at = at == std::string::npos ? out.size() : at + 1;
  std::string piece(sections);
  if (!piece.ends_with("\n")) piece += "\n";
  out.insert(at, piece + "\n");
  return out;
}
#endif

const std::vector<DataSource>& DataTable() {
  // The Faker lists were taken from release v40.35.0 (their file headers say
  // so), and the registry records the release they really came from.
  static const std::string faker = "joke2k/faker";
  static const std::string fakerSource = "https://github.com/joke2k/faker";
  static const std::vector<DataSource> rows{
      {"en-US/postal-places", "U.S. Census Bureau", "2020 vintage", "Public domain, 17 U.S.C. 105",
       "https://www2.census.gov/geo/docs/maps-data/data/rel2020/zcta520/", "2026-08-04"},
      {"en-US/first-names-female", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"en-US/first-names-male", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"en-US/last-names", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"pl-PL/cities", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"pl-PL/first-names-female", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"pl-PL/first-names-male", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"pl-PL/last-names-male", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"pl-PL/last-names-unisex", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
      {"pl-PL/regions", faker, "v40.35.0", "MIT", fakerSource, "2026-08-02"},
  };
  return rows;
}

const std::vector<Asset>& EmbeddedTable() {
  static const std::vector<Asset> rows{
      {"IBM Plex Sans and IBM Plex Mono", "IBM/plex", "1.1.0", "OFL-1.1", "https://github.com/IBM/plex",
       "LICENSE-IBM-Plex-OFL.txt", "2026-09-08"},
      {"Lucide icons", "lucide-icons/lucide", "1.43.0", "ISC AND MIT", "https://github.com/lucide-icons/lucide",
       "LICENSE-lucide-ISC.txt", "2026-09-08"},
  };
  return rows;
}

}  // namespace

std::span<const Component> ThirdParty() { return ThirdPartyTable(); }
std::span<const DataSource> Data() { return DataTable(); }
std::span<const Asset> Embedded() { return EmbeddedTable(); }

std::string_view CommandLineNotices() { return embedded::notices_command_line; }
std::string_view WindowNotices() {
#if defined(_WIN32)
  static const std::string whole = WithSections(embedded::notices_window, embedded::notices_windows_renderer);
  return whole;
#else
  return embedded::notices_window;
#endif
}

Report WindowReport() {
  Report r = Current();
  r.Components.insert(r.Components.end(), BesideTheWindowTable().begin(), BesideTheWindowTable().end());
  r.ThirdPartyNotices = std::string(WindowNotices());
  return r;
}

Report Current() {
  Report r;
  r.Tool = version::Current().Tool;
  r.Author = kAuthor;
  r.Code = {std::string(kCodeLicense), ""};
  r.Spec = {std::string(kSpecLicense), std::string(kSpecScope)};
  r.Components = ThirdPartyTable();
  r.Data = DataTable();
  r.Embedded = EmbeddedTable();
  r.Notices = {
      "Data generated with this tool belongs to you. It is not a derived work, and the license of this tool does not "
      "cover it.",
      "Every value this tool produces is synthetic and is generated for testing. Names, addresses, identifiers and "
      "account numbers do not describe anybody. Where a value resembles a real person, company or institution, that "
      "is a coincidence of arithmetic rather than a record of anything, and it must not be treated as one.",
      "Example values in the catalog and in the tests are illustrative and synthetic. They are chosen to show the "
      "shape of a defect, not to describe any real subject.",
  };
  return r;
}

std::vector<Source> BySource(std::span<const DataSource> data) {
  std::vector<Source> groups;
  std::map<std::string, size_t> index;
  for (const auto& row : data) {
    auto [it, fresh] = index.try_emplace(row.Project + " " + row.Version, groups.size());
    if (fresh) {
      groups.push_back({row.Project, row.Version, row.License, row.Source, row.Checked, {}});
    }
    groups[it->second].Lists.push_back(row.Corpus);
  }
  return groups;
}

}  // namespace vesk::license
