// The output section: what a run writes and where. The reader keeps what is
// written; the defaults are the run's and its writers'.
#include "internal/adapter/recipeyaml/reader.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {

// Reads the keys in the order written and fills into.Output directly. A key that is left out keeps
// the value the output already had.
void readOutput(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  const auto pairs = mapping(r, place, value);
  if (!pairs) return;
  recipe::Output& out = into.Output;
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    const std::string where = placeOf(place, *k);
    if (*k == "dir") {
      if (auto t = text(r, where, pair.value)) out.Dir = std::move(*t);
    } else if (*k == "format") {
      out.Format = oneOf(r, where, pair.value, writableFormats);
    } else if (*k == "dialect") {
      out.Dialect = oneOf(r, where, pair.value, writableDialects);
    } else if (*k == "create_tables") {
      out.CreateTables = flag(r, where, pair.value);
    } else if (*k == "file_per_entity") {
      // Tells a written false from a line left out. It is set whatever the value turns out to be.
      out.FilePerEntityGiven = true;
      out.FilePerEntity = flag(r, where, pair.value);
    } else if (*k == "encoding") {
      if (auto t = text(r, where, pair.value)) {
        out.Encoding = std::move(*t);
        // The encoding is stored before it is judged, so a refused one stays in the output beside
        // its problem.
        if (!dataset::UsableEncoding(out.Encoding))
          r.report(where, "this build writes UTF-8 and the recipe asks for " + text::Quote(out.Encoding),
                   joined(writableEncodings), "leave the line out for UTF-8");
      }
    } else if (*k == "delimiter") {
      if (auto t = text(r, where, pair.value)) {
        out.Delimiter = std::move(*t);
        // An empty delimiter passes without a problem, just like a line left out. A semicolon
        // passes as one character, while a quote or a line end is refused.
        if (!out.Delimiter.empty() && !dataset::UsableSeparator(out.Delimiter))
          r.report(where,
                   "the delimiter has to be one character other than a quote or a line end, and the recipe gives " +
                       text::Quote(out.Delimiter),
                   "one character other than a quote or a line end, such as a comma, a semicolon or a tab",
                   "leave the line out for a comma");
      }
    } else {
      r.report(where, "the output section has no such key", joined(outputKeys), "remove the line or check the spelling");
    }
  }
  // Has to follow the loop, since dialect may stand below format. Formats other than sql need no
  // dialect and pass. The problem is placed at format, the line that makes a dialect necessary.
  if (out.Format == "sql" && out.Dialect.empty())
    r.report(placeOf(place, "format"), "the sql form writes statements for one database, and the recipe does not say which",
             joined(writableDialects), "add dialect: under output, naming the database the file will be loaded into");
}

}  // namespace vesk::recipeyaml
