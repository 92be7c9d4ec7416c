// A small compact JSON writer for the licence report, kept local until the
// shared JSON adapter can take its place.
#include <initializer_list>
#include <utility>

#include "internal/license/license.h"
#include "internal/text/text.h"

namespace vesk::license {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void Escaped(std::string& out, std::string_view s) {
  out.push_back('"');
  for (size_t i = 0; i < s.size();) {
    const text::Rune r = text::DecodeRune(s, i);
    i += static_cast<size_t>(r.len);
    if (!r.valid) {
      // Bytes that are not valid UTF-8 become the escape for the replacement character, so they do
      // not reach the output.
      out += "\\ufffd";
      continue;
    }
    switch (r.cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '<': case '>': case '&': case 0x2028: case 0x2029: break;
      default:
        if (r.cp >= 0x20) {
          text::AppendRune(out, r.cp);
          continue;
        }
    }
    out += "\\u";
    // Four hex digits, highest first: 0x2028 gives 2, 0, 2, 8. Four are enough, since no code
    // point above 0x2029 gets here.
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(r.cp >> shift) & 0xF]);
  }
  out.push_back('"');
}

// Members of one object, written in the order added.
class Object {
 public:
  // The opening brace is written here and the closing one by the destructor, so the scope of the
  // variable decides where the object ends.
  explicit Object(std::string& out) : out_(out) { out_.push_back('{'); }
  ~Object() { out_.push_back('}'); }
  // A copy would write a second closing brace.
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Writes the comma, if one is due, and the key, then returns the buffer; the caller must append
  // exactly one value before the next key.
  std::string& Key(std::string_view key) {
    if (!first_) out_.push_back(',');
    first_ = false;
    Escaped(out_, key);
    out_.push_back(':');
    return out_;
  }
  void Text(std::string_view key, std::string_view value) { Escaped(Key(key), value); }
  void TextUnlessEmpty(std::string_view key, std::string_view value) {
    if (!value.empty()) Text(key, value);
  }
  void Texts(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    for (const auto& [k, v] : members) Text(k, v);
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void WriteTerms(std::string& out, const Terms& t) {
  Object o(out);
  o.Text("license", t.License);
  o.TextUnlessEmpty("scope", t.Scope);
}

// Each row's object ends with the loop body, so its brace is written before the next comma. No
// rows give [].
template <class Row, class Fn>
void Array(std::string& out, const std::vector<Row>& rows, Fn write) {
  out.push_back('[');
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.push_back(',');
    Object o(out);
    write(o, rows[i]);
  }
  out.push_back(']');
}

}  // namespace

std::string JSON(const Report& r) {
  std::string out;
  {
    // The enclosing block ends this object before out is returned, so the last brace is in the
    // text.
    Object o(out);
    o.Text("tool_version", r.Tool);
    o.Text("author", r.Author);
    // The object for the terms lives inside the call and is closed before the next key is written.
    WriteTerms(o.Key("code"), r.Code);
    WriteTerms(o.Key("spec"), r.Spec);
    Array(o.Key("components"), r.Components, [](Object& c, const Component& x) {
      c.Texts({{"module", x.Module}, {"version", x.Version}, {"license", x.License}, {"source", x.Source},
               {"license_checked", x.Checked}});
    });
    Array(o.Key("data"), r.Data, [](Object& c, const DataSource& x) {
      c.Texts({{"corpus", x.Corpus}, {"project", x.Project}, {"version", x.Version}, {"license", x.License},
               {"source", x.Source}, {"license_checked", x.Checked}});
    });
    Array(o.Key("embedded"), r.Embedded, [](Object& c, const Asset& x) {
      c.Texts({{"asset", x.Asset}, {"project", x.Project}, {"version", x.Version}, {"license", x.License},
               {"source", x.Source}, {"notice_file", x.Notice}, {"license_checked", x.Checked}});
    });
    {
      // In a block of its own, so that it closes before the outer object goes on with its last
      // member.
      Object n(o.Key("notices"));
      n.Texts({{"generated_data", r.Notices.GeneratedData},
               {"synthetic_data", r.Notices.SyntheticData},
               {"example_data", r.Notices.ExampleData}});
    }
    o.TextUnlessEmpty("third_party_notices", r.ThirdPartyNotices);
  }
  return out;
}

}  // namespace vesk::license
