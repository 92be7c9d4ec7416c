#include "internal/adapter/responsejson/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <optional>

#include "internal/adapter/json/reader.h"
#include "internal/adapter/json/writer.h"
#include "internal/text/text.h"
#include "internal/version/version.h"

namespace vesk::responsejson {

namespace {

struct datasetDocument {
  std::optional<int64_t> RowsTotal;
};

struct document {
  std::string SpecVersion;
  std::optional<datasetDocument> Dataset;
  bool HasRows = false;
  // The rows of the last list of rows, read as the text was: each row goes
  // straight into its record and its piece of the tree is dropped.
  std::vector<response::Row> Rows;
  std::optional<fault::Error> RowsFailure;  // the first row that did not read
};

// Why a document could not be read.
struct misread {
  fault::Error err;
  bool trailing = false;  // a document was read and something followed it
};

constexpr std::array<std::string_view, 3> kTop = {"spec_version", "dataset", "rows"};
constexpr std::array<std::string_view, 1> kDataset = {"rows_total"};
constexpr std::array<std::string_view, 7> kRow = {"entity", "row", "verdict", "code", "message", "stored", "warnings"};

std::string Placed(json::Position p, std::string_view what) {
  return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " + std::string(what);
}

// One JSON reading into the document records; `strict` refuses members the
// format does not name.
class Reading {
 public:
  explicit Reading(bool strict) : strict_(strict) {}

  fault::Status Top(const json::Node& n, document& out) const {
    // A document that is null decodes to nothing, as a missing member does.
    if (n.IsNull()) return {};
    if (auto ok = Object(n, kTop); !ok) return ok;
    if (auto ok = Text(n, "spec_version", out.SpecVersion); !ok) return ok;
    if (const auto d = n.Find("dataset")) {
      if (auto ok = Object(*d, kDataset); !ok) return ok;
      datasetDocument ds;
      if (const auto t = d->Find("rows_total")) {
        auto v = t->AsInt();
        if (!v) return fault::Fail(v.error());
        ds.RowsTotal = *v;
      }
      out.Dataset = ds;
    }
    if (const auto rows = n.Find("rows")) {
      if (auto ok = rows->Expect(json::Type::Array); !ok) return ok;
      // The last list of rows is the one found here; its rows were read as
      // it was.
      out.HasRows = true;
      if (out.RowsFailure) return fault::Fail(*out.RowsFailure);
    }
    return {};
  }

  fault::Status Row(const json::Node& n, response::Row& out) const {
    if (n.IsNull()) return {};
    if (auto ok = Object(n, kRow); !ok) return ok;
    if (auto ok = Text(n, "entity", out.Entity); !ok) return ok;
    if (const auto v = n.Find("row")) {
      auto r = v->AsInt();
      if (!r) return fault::Fail(r.error());
      out.Number = *r;
    }
    if (auto ok = Text(n, "verdict", out.Verdict); !ok) return ok;
    if (auto ok = Text(n, "code", out.Code); !ok) return ok;
    if (auto ok = Text(n, "message", out.Message); !ok) return ok;
    if (const auto s = n.Find("stored")) {
      // Field names, all of them accepted; a null value says nothing.
      if (auto ok = s->Expect(json::Type::Object); !ok) return ok;
      out.HasStored = true;
      for (size_t i = 0; i < s->size(); ++i) {
        const json::Node v = s->at(i);
        if (v.IsNull()) continue;
        auto t = v.AsString();
        if (!t) return fault::Fail(t.error());
        out.Stored.Set(std::string(s->name(i)), std::move(*t));
      }
    }
    if (const auto w = n.Find("warnings")) {
      if (auto ok = w->Expect(json::Type::Array); !ok) return ok;
      out.HasWarnings = true;
      out.Warnings.reserve(w->size());
      for (size_t i = 0; i < w->size(); ++i) {
        std::string& item = out.Warnings.emplace_back();
        const json::Node v = w->at(i);
        if (v.IsNull()) continue;
        auto t = v.AsString();
        if (!t) return fault::Fail(t.error());
        item = std::move(*t);
      }
    }
    return {};
  }

 private:
  fault::Status Object(const json::Node& n, std::span<const std::string_view> names) const {
    if (auto ok = n.Expect(json::Type::Object); !ok) return ok;
    if (!strict_) return {};
    if (const auto i = n.Unknown(names)) {
      return fault::Fail(fault::Plain(Placed(n.name_node(*i).position(),
                                             "the member " + text::Quote(n.name(*i)) + " is not one the format names")));
    }
    return {};
  }

  template <typename Out>
  static fault::Status Text(const json::Node& n, std::string_view key, Out& out) {
    const auto v = n.Find(key);
    if (!v) return {};
    auto s = v->AsString();
    if (!s) return fault::Fail(s.error());
    out = std::move(*s);
    return {};
  }

  bool strict_;
};

std::expected<document, misread> documentOf(std::string_view raw, bool strict) {
  document out;
  const Reading reading(strict);
  // A first reading counts the rows, so their list is made once at its size
  // rather than doubled as it grows.
  size_t count = 0;
  const json::Elements counting{"rows", [&] { count = 0; }, [&](json::Node) { ++count; }};
  if (!json::ParseFirstEach(raw, counting)) count = 0;
  const json::Elements rows{
      "rows",
      [&] {
        out.Rows.clear();
        out.Rows.reserve(count);
        out.RowsFailure.reset();
      },
      [&](json::Node n) {
        if (out.RowsFailure) return;
        if (auto ok = reading.Row(n, out.Rows.emplace_back()); !ok) {
          out.RowsFailure = std::move(ok.error());
          out.Rows.clear();
        }
      }};
  auto doc = json::ParseFirstEach(raw, rows);
  if (!doc) return std::unexpected(misread{doc.error(), false});
  if (auto ok = reading.Top(doc->Root(), out); !ok) return std::unexpected(misread{ok.error(), false});
  // Is there a second document?
  auto more = json::MoreFollows(raw, doc->End());
  if (!more) return std::unexpected(misread{more.error(), true});
  if (*more) return std::unexpected(misread{fault::Plain("there is more than one document in the file"), true});
  return out;
}

fault::Error within(const misread& m, const std::string& path) {
  if (m.trailing) {
    return fault::Wrap(fault::Kind::Config, m.err, path + " carries more than one document, and a run is one record");
  }
  return fault::Wrap(fault::Kind::Config, m.err,
                     path + " is not a response record this build can read. See vesk help verify for the "
                            "shape, and check the member names");
}

// A record without a version would otherwise read as one of an unknown
// major version written as nothing.
fault::Error noVersion(const std::string& path) {
  return fault::New(fault::Kind::Config,
                    path + " does not say which version of the response format it is written to: its member "
                           "\"spec_version\" is missing or blank")
      .DoInstead("write \"spec_version\": \"" + std::string(kSpeaks) + "\" into the record's top object");
}

fault::Error unreadableVersion(const std::string& path, std::string_view claimed) {
  return fault::New(fault::Kind::Config,
                    path + " is written to version " + fault::Shorten(claimed) +
                        " of the response format, and this build speaks " + std::string(kSpeaks) +
                        ". A different major version is one where what a field means has changed, so a comparison "
                        "against it would be a verdict on your application drawn from a document this build cannot "
                        "read")
      .DoInstead("write the record to a version this build speaks, or use a build that speaks the one it is written to");
}

response::Record asRecord(document d) {
  response::Record r;
  r.SpecVersion = std::move(d.SpecVersion);
  if (d.Dataset && d.Dataset->RowsTotal) {
    r.RowsTotal = *d.Dataset->RowsTotal;
    r.HasRowsTotal = true;
  }
  if (d.HasRows) {
    r.HasRows = true;
    r.Rows = std::move(d.Rows);
  }
  return r;
}

}  // namespace

namespace detail {

fault::Result<std::string> bytesOf(const std::string& path, boundedfile::Input& file) {
  auto raw = boundedfile::Read(file, MaxSize);
  if (raw) return raw;
  const fault::Error& err = raw.error();
  const std::string mb = std::to_string(MaxSize / 1048576);
  if (fault::Is(err, boundedfile::ErrTooLarge)) {
    return fault::Fail(fault::New(fault::Kind::Data, path + " is larger than " + mb +
                                                         " MB, which is as much of a response record as this build "
                                                         "reads at once")
                           .DoInstead("split the run into smaller datasets, or report the rows that matter rather than "
                                      "every row"));
  }
  if (fault::Is(err, boundedfile::ErrChangedWhileRead)) {
    return fault::Fail(fault::New(fault::Kind::Data,
                                  path + " grew past " + mb + " MB while it was being read, so something else is writing it")
                           .DoInstead("compare against a record the application has finished writing"));
  }
  return fault::Fail(fault::Wrap(fault::Kind::IO, err, "cannot read the response record " + path).Marked(fault::ErrUnreadable));
}

fault::Result<response::Record> decode(const std::string& path, std::string_view raw) {
  // Where the text ends before any value, the decoder's place says less than this.
  if (raw.empty()) return fault::Fail(within(misread{fault::Plain("the file is empty"), false}, path));
  // One leading UTF-8 byte order mark is passed over, as recipes pass it.
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  auto strict = documentOf(raw, true);
  std::optional<document> doc;
  if (strict) {
    doc = std::move(*strict);
  } else {
    // A record of a later minor version may carry members this build does not
    // know; read it as far as this build understands it.
    auto lenient = documentOf(raw, false);
    if (lenient) {
      const auto reading = version::Compatibility(kSpeaks, lenient->SpecVersion);
      if (reading == version::Reading::Later) {
        doc = std::move(*lenient);
      } else if (text::TrimSpace(lenient->SpecVersion).empty()) {
        return fault::Fail(noVersion(path));
      } else if (reading == version::Reading::Unreadable) {
        return fault::Fail(unreadableVersion(path, lenient->SpecVersion));
      }
    }
    if (!doc) return fault::Fail(within(strict.error(), path));
  }

  response::Record record = asRecord(std::move(*doc));
  if (const auto problems = record.Problems(); !problems.empty()) {
    return fault::Fail(fault::New(fault::Kind::Config, path + " cannot be compared: " + fault::Sentences(problems)));
  }
  // Checked after the content, so a record refused for what it says is
  // refused for that whatever its version.
  if (version::Compatibility(kSpeaks, record.SpecVersion) == version::Reading::Unreadable) {
    return fault::Fail(unreadableVersion(path, record.SpecVersion));
  }
  return record;
}

}  // namespace detail

fault::Result<response::Record> Load(const std::string& path) {
  const int fd = boundedfile::OpenRead(path);
  if (fd < 0) {
    return fault::Fail(fault::Wrap(fault::Kind::IO, fault::System("open", errno), "cannot read the response record " + path)
                           .Marked(fault::ErrUnreadable));
  }
  boundedfile::Descriptor file(fd);
  auto raw = detail::bytesOf(path, file);
  ::close(fd);
  if (!raw) return fault::Fail(raw.error());
  return detail::decode(path, *raw);
}

std::vector<std::string> Example(std::string_view entity) {
  std::string named;
  if (!entity.empty()) named = "\"entity\": " + json::Quoted(entity, json::Style::Document) + ", ";
  return {
      R"({"spec_version": "0.2", "rows": [)",
      "  {" + named + R"("row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},)",
      "  {" + named + R"("row": 2, "verdict": "accepted"}]})",
  };
}

}  // namespace vesk::responsejson
