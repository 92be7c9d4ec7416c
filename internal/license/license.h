// The notices registry: the outside components the programs link, the
// reference lists the generators draw from, the typefaces and icons built
// into the window, the tool's own terms and the standing notices about
// generated data. Everything here is fixed when the programs are built.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::license {

struct Component {
  std::string Module;   // "module"
  std::string Version;  // "version"
  std::string License;  // "license"
  std::string Source;   // "source"
  std::string Checked;  // "license_checked", YYYY-MM-DD
};

struct DataSource {
  std::string Corpus;  // "corpus", locale and list joined by "/"
  std::string Project;
  std::string Version;
  std::string License;
  std::string Source;
  std::string Checked;
};

struct Asset {
  std::string Asset;  // "asset"
  std::string Project;
  std::string Version;
  std::string License;
  std::string Source;
  std::string Notice;  // "notice_file"
  std::string Checked;
};

// Reference data of one project and version; no JSON form.
struct Source {
  std::string Project;
  std::string Version;
  std::string License;
  std::string Source;
  std::string Checked;
  std::vector<std::string> Lists;  // corpus names, in table order
};

struct Terms {
  std::string License;  // "license"
  std::string Scope;    // "scope", left out of the JSON when empty
};

struct Notices {
  std::string GeneratedData;  // "generated_data"
  std::string SyntheticData;  // "synthetic_data"
  std::string ExampleData;    // "example_data"
};

struct Report {
  std::string Tool;  // "tool_version"
  std::string Author;
  Terms Code;
  Terms Spec;
  std::vector<Component> Components;
  std::vector<DataSource> Data;
  std::vector<Asset> Embedded;
  license::Notices Notices;
  std::string ThirdPartyNotices;  // "third_party_notices", left out of the JSON when empty
};

// The build's tables, in their fixed order.
std::span<const Component> ThirdParty();
std::span<const DataSource> Data();
std::span<const Asset> Embedded();

// Markdown notices of the outside components of each program, ending with a
// line break.
std::string_view CommandLineNotices();
std::string_view WindowNotices();

// This build's report, without notices of outside components.
Report Current();

// The window's report: Current() with the components that ship beside the
// window (in the Windows build the software renderer in its "opengl" folder)
// and the window's notices.
Report WindowReport();

// Rows grouped by project and version, in the order each group first appears.
std::vector<Source> BySource(std::span<const DataSource> data);

// The report as one compact JSON object, members in record order; "<", ">"
// and "&", U+2028 and U+2029 escaped, invalid bytes written as U+FFFD.
std::string JSON(const Report& report);

}  // namespace vesk::license
