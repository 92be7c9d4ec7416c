/*
 * Turns a manifest's entries into the rows and lines a screen shows, and lays a verification
 * report's verdicts over them. Making packs the entries into an entryStore, and Entries rebuilds a
 * Row or a single cell from it each time one is read. Judge works out the verdicts against that
 * store without touching the screen, and Apply puts them in only when the screen holds the very
 * same store. Verdicts match entries by index, so the store must stay as it is once Done has
 * handed it over.
 */
#include "internal/gui/manifestview/screen.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "internal/adapter/unicode/unicode.h"
#include "internal/gui/manifestview/changed.h"
#include "internal/gui/manifestview/pair.h"
#include "internal/gui/toolkit/text.h"
#include "internal/text/text.h"

namespace vesk::manifestview {
namespace {

constexpr std::string_view kSecondary = "text.secondary";
constexpr std::string_view kAccent = "text.accent";
constexpr std::string_view kWarning = "state.warning";
constexpr std::string_view kDanger = "state.danger";
constexpr std::string_view kGap = "   ";

// A raw value as the manifest or report spells it, and the catalogue key of its words.
struct keyed {
  std::string_view from;
  std::string_view key;
};

// The array sizes here and below are repeated in the table members of words; a row added to one
// needs the other changed too.
constexpr std::array<keyed, 3> expectationKeys = {{
    {"rejection", "manifest.expectation.rejection"},
    {"acceptance", "manifest.expectation.acceptance"},
    {"warning", "manifest.expectation.warning"},
}};
constexpr std::array<keyed, 2> confidenceKeys = {{
    {"hard", "manifest.detail.hard"},
    {"soft", "manifest.detail.soft"},
}};
constexpr std::array<keyed, 6> failureKeys = {{
    {"undescribed", "manifest.failure.undescribed"},
    {"unimplemented", "manifest.failure.unimplemented"},
    {"run_lacks_capability", "manifest.failure.run-lacks-capability"},
    {"field_type_not_covered", "manifest.failure.field-type-not-covered"},
    {"scheme_not_covered", "manifest.failure.scheme-not-covered"},
    {"declined_by_mutator", "manifest.failure.declined-by-mutator"},
}};
constexpr std::array<keyed, 4> kindKeys = {{
    {verify::kAcceptedNotRejected, "verify.kind.hole"},
    {verify::kRejectedNotAccepted, "verify.kind.overzealous"},
    {verify::kSilence, "verify.kind.silent"},
    {verify::kIncomplete, "verify.kind.missing"},
}};

// One table's keys looked up once: a value and its words.
template <size_t N>
struct table {
  // The views point at the constant key arrays, while the words are owned by the table.
  std::array<std::pair<std::string_view, std::string>, N> known;

  table(const i18n::Catalogue& text, const std::array<keyed, N>& keys) {
    for (size_t i = 0; i < N; ++i) known[i] = {keys[i].from, text.T(keys[i].key)};
  }
  // The words of the value, or null when the table does not know it.
  const std::string* find(std::string_view value) const {
    // A linear scan is enough for tables this small. The pointer returned aims into the table and
    // lasts only as long as it does.
    for (const auto& [from, words] : known) {
      if (from == value) return &words;
    }
    return nullptr;
  }
  // The words of the value, or the value itself.
  std::string_view of(std::string_view value) const {
    // An unknown value is shown as it came instead of being dropped. The result then borrows from
    // the argument, not from the table.
    const std::string* w = find(value);
    return w ? std::string_view(*w) : value;
  }
};

// Every text Build asks of the catalogue, asked once per Build.
struct words {
  // Looks up every key at construction, so a words object made once can serve many rows without
  // going back to the catalogue.
  explicit words(const i18n::Catalogue& text)
      : expectation(text, expectationKeys),
        confidence(text, confidenceKeys),
        failure(text, failureKeys),
        kind(text, kindKeys),
        applied(text.T("manifest.entry.applied")),
        notApplied(text.T("manifest.entry.not-applied")),
        before(text.T("manifest.entry.before")),
        after(text.T("manifest.entry.after")),
        mark(text.T("manifest.confidence.mark")),
        detailNotApplied(text.T("manifest.detail.not-applied")),
        because(text.T("manifest.detail.because")),
        answerAccepted(text.T("manifest.answer.accepted")),
        answerRejected(text.T("manifest.answer.rejected")),
        answerNone(text.T("manifest.answer.none")),
        answerNotSettled(text.T("manifest.answer.not-settled")),
        noAnswer(text.T("verify.no-answer")),
        verdictAccepted(text.T("verify.verdict.accepted")),
        verdictRejected(text.T("verify.verdict.rejected")),
        wholeFile(text.T("manifest.place.whole-file")),
        row(text.T("manifest.place.row")),
        byte(text.T("manifest.place.byte")) {}

  table<3> expectation;
  table<2> confidence;
  table<6> failure;
  table<4> kind;
  std::string applied, notApplied, before, after, mark, detailNotApplied, because;
  std::string answerAccepted, answerRejected, answerNone, answerNotSettled;
  std::string noAnswer, verdictAccepted, verdictRejected;
  std::string wholeFile, row, byte;
};

// The third member, the marked ranges, starts empty; valuesOf is what fills it.
Line line(std::string text, std::string_view color = {}) { return Line{std::move(text), std::string(color), {}}; }

// An entry as the screen reads it: texts in place, wherever they are kept.
struct entryView {
  // These views borrow from the Defect or the entryStore the entry was read from and must not
  // outlive it, nor a change to that store's texts or pool.
  std::string_view mutator, entity, field, path;
  // Zero stands for no row; placeOf leaves it out.
  int64_t row = 0;
  bool hasByteOffset = false;
  int64_t byteOffset = 0;
  bool whole = false;  // the location names nothing
  bool applied = false;
  bool hasBefore = false, hasAfter = false;
  std::string_view before, after;
  std::string_view expectation, confidence, failureKind, failureReason;
};

// A field added here must also go into entryStore::entry, Making::Add and entryStore::view, or
// rows read from the store will lack what entryRow shows.
entryView viewOf(const manifest::Defect& d) {
  entryView v;
  v.mutator = d.Mutator;
  v.entity = d.Location.Entity;
  v.field = d.Location.Field;
  v.path = d.Location.Path;
  v.row = d.Location.Row;
  v.hasByteOffset = d.Location.HasByteOffset;
  v.byteOffset = d.Location.ByteOffset;
  v.whole = d.Location.Empty();
  v.applied = d.Applied;
  v.hasBefore = d.HasValueBefore;
  v.hasAfter = d.HasValueAfter;
  v.before = d.ValueBefore;
  v.after = d.ValueAfter;
  v.expectation = d.Expectation;
  v.confidence = d.Confidence;
  v.failureKind = d.FailureKind.Text();
  v.failureReason = d.FailureReason;
  return v;
}

// Joins the parts that are there with kGap. If the catalogue's word is "row", entity "orders", row
// 12 and field "email" read as "orders   row 12   email", with a missing field simply closing up.
std::string placeOf(const words& w, const entryView& at) {
  if (at.whole) return w.wholeFile;
  std::string out;
  const auto add = [&](std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += kGap;
    out += part;
  };
  // Names isolated: a Hebrew entity first does not turn the line around.
  add(toolkit::Isolated(at.entity));
  if (at.row != 0) add(w.row + " " + std::to_string(at.row));
  add(toolkit::Isolated(at.field));
  add(toolkit::Isolated(at.path));
  // The offset has a flag of its own because 0 is a real position, the first byte, unlike row 0.
  if (at.hasByteOffset) {
    out += kGap;
    out += w.byte;
    out += ' ';
    out += std::to_string(at.byteOffset);
  }
  return out;
}

// Offsets are traced with the words "before" and "after" and the values abc and abd: the first
// shown text starts at byte 8 and the second at 22. changedMiddle gives 2 to 3 in both, so the
// marks become 10 to 11 and 24 to 25 in the whole line.
Line valuesOf(const words& w, const entryView& d) {
  // The empty line has no text, so Row::Detail leaves it out.
  if (!d.hasBefore && !d.hasAfter) return {};
  const bool both = d.hasBefore && d.hasAfter;
  std::string shownBefore, shownAfter;
  if (both) {
    // A difference of normal form exists only between two values, so a value standing alone gets
    // just its visible form.
    std::tie(shownBefore, shownAfter) = pairShown(d.before, d.after);
  } else {
    if (d.hasBefore) shownBefore = visible(d.before);
    if (d.hasAfter) shownAfter = visible(d.after);
  }
  Line out;
  out.Color = kAccent;
  int quotedBefore = 0, quotedAfter = 0;  // where each shown text starts in the line
  if (d.hasBefore) {
    out.Text += w.before;
    out.Text += " \"";
    quotedBefore = static_cast<int>(out.Text.size());
    out.Text += shownBefore;
    out.Text += '"';
  }
  if (d.hasAfter) {
    // The gap is needed only when a before value precedes; an after value alone starts the line.
    if (!out.Text.empty()) out.Text += kGap;
    out.Text += w.after;
    out.Text += " \"";
    quotedAfter = static_cast<int>(out.Text.size());
    out.Text += shownAfter;
    out.Text += '"';
  }
  if (both) {
    // The ranges count bytes of the shown texts, where one character may have become a notation
    // such as <U+200B>, so the raw values would give wrong positions. A pure insertion leaves one
    // side empty: ab against abc marks nothing before and only the c after.
    const auto [inBefore, inAfter] = changedMiddle(shownBefore, shownAfter);
    if (!inBefore.Empty()) out.Marked.push_back({inBefore.From + quotedBefore, inBefore.To + quotedBefore});
    if (!inAfter.Empty()) out.Marked.push_back({inAfter.From + quotedAfter, inAfter.To + quotedAfter});
  }
  return out;
}

// An entry's key in the report: entity, row, field and mutator.
struct entryKey {
  std::string_view entity;
  int64_t row = 0;
  std::string_view field;
  std::string_view mutator;
  friend bool operator==(const entryKey&, const entryKey&) = default;
};

// Hashes the same four fields that equality compares. Multiplying between the steps makes order
// count, so entity and field swapped do not cancel into the same value.
struct keyHash {
  size_t operator()(const entryKey& k) const {
    const std::hash<std::string_view> h;
    size_t v = h(k.entity);
    v = v * 1000003u ^ std::hash<int64_t>{}(k.row);
    v = v * 1000003u ^ h(k.field);
    v = v * 1000003u ^ h(k.mutator);
    return v;
  }
};

// The report's findings and unsettled rows by key; the first of a key counts.
struct judgment {
  // Keys and pointers both refer into the report, which must outlive this object. try_emplace
  // leaves an existing key alone, which is what makes the first one count.
  explicit judgment(const verify::Report& r) {
    findings.reserve(r.Findings.size());
    for (const auto& f : r.Findings) findings.try_emplace(entryKey{f.Entity, f.Row, f.Field, f.Mutator}, &f);
    unsettled.reserve(r.Unsettled.size());
    for (const auto& u : r.Unsettled) unsettled.try_emplace(entryKey{u.Entity, u.Row, u.Field, u.Mutator}, &u);
  }

  std::unordered_map<entryKey, const verify::Finding*, keyHash> findings;
  std::unordered_map<entryKey, const verify::Unsettled*, keyHash> unsettled;
};

// What the comparison says of one applied entry.
struct answered {
  // The short word for the outcome column; finding holds the full sentence for the row's details.
  Line answer;
  Line finding;
  Trouble trouble = NoTrouble;
};

// Checks in order of weight: no answer at all, then a finding, then an unsettled row, and only
// then agreement. An entry whose key is in both maps is therefore shown as a disagreement.
answered judge(const words& w, const judgment& j, const entryView& d, const response::Row* answer) {
  if (answer == nullptr) return {line(w.answerNone, kDanger), line(w.noAnswer, kDanger), Disagrees};
  // A verdict that is neither accepted nor rejected stays as the response gave it, in the word and
  // in the sentence alike.
  std::string_view sentence = answer->Verdict, word = answer->Verdict;
  if (answer->Verdict == response::kAccepted) {
    sentence = w.verdictAccepted;
    word = w.answerAccepted;
  } else if (answer->Verdict == response::kRejected) {
    sentence = w.verdictRejected;
    word = w.answerRejected;
  }
  // Must be built from the same fields as the keys in judgment, or findings would silently fail to
  // match their entries.
  const entryKey key{d.entity, d.row, d.field, d.mutator};
  if (const auto f = j.findings.find(key); f != j.findings.end()) {
    std::string said(sentence);
    said += kGap;
    said += w.kind.of(f->second->Kind);
    said += kGap;
    said += f->second->Detail;
    return {line(std::string(word), kDanger), line(std::move(said), kDanger), Disagrees};
  }
  if (const auto u = j.unsettled.find(key); u != j.unsettled.end()) {
    std::string said(sentence);
    said += kGap;
    said += u->second->Reason;
    // The column says that the answer is not settled, in place of the verdict; the verdict itself
    // is still told in the sentence.
    return {line(w.answerNotSettled, kWarning), line(std::move(said), kWarning), NotSettled};
  }
  return {line(std::string(word), kSecondary), line(std::string(sentence), kSecondary), NoTrouble};
}

Line statusOf(const words& w, const entryView& d) {
  if (d.applied) return line(w.applied, kSecondary);
  // An unknown failure kind gets the general words here, since the column has to read as a status.
  // The reason line in fill shows the raw kind instead.
  const std::string* kind = w.failure.find(d.failureKind);
  return line(kind ? *kind : w.notApplied, kWarning);
}

std::string phraseOf(const words& w, const entryView& d) {
  std::string phrase;
  // Only a soft confidence is marked; a hard or unknown one leaves the expectation's words bare.
  if (d.confidence == "soft") {
    phrase = w.mark;
    phrase += ' ';
  }
  phrase += w.expectation.of(d.expectation);
  return phrase;
}

// Everything of the row but what a comparison says.
void fill(const words& w, const entryView& d, Row& r) {
  r.Mutator = d.mutator;
  r.Place = placeOf(w, d);
  r.Applied = d.applied;
  r.Status = statusOf(w, d);
  std::string phrase = phraseOf(w, d);
  // Copied before phrase is moved into Expect below.
  std::string certainty = phrase;
  certainty += ", ";
  certainty += w.confidence.of(d.confidence);
  r.Expect = line(std::move(phrase));
  r.Certainty = line(std::move(certainty), kSecondary);
  r.Values = valuesOf(w, d);
  // Only an entry that was not applied gets a reason line. Its trouble is set here, and since
  // verdicts are laid over applied entries only, it stays.
  if (!d.applied) {
    std::string reason = w.detailNotApplied;
    reason += ": ";
    reason += w.failure.of(d.failureKind);
    if (!d.failureReason.empty()) {
      reason += ", ";
      reason += w.because;
      reason += ' ';
      reason += d.failureReason;
    }
    r.Reason = line(std::move(reason), kWarning);
    r.Trouble = NotApplied;
  }
}

// The inks a compact line may carry.
constexpr std::array<std::string_view, 4> kInks = {"", kSecondary, kWarning, kDanger};

// Packs a colour into its position in kInks, so kDanger becomes 3. A colour not listed there
// becomes 0, the empty one, so a new colour used by judge has to be added to kInks to survive.
uint8_t inkOf(std::string_view color) {
  for (size_t i = 0; i < kInks.size(); ++i) {
    if (kInks[i] == color) return static_cast<uint8_t>(i);
  }
  return 0;
}

// Texts kept once each, by number.
struct interned {
  std::vector<std::string> texts;
  std::unordered_map<std::string, uint32_t, textHash, std::equal_to<>> ids;

  // A text's number is its position in texts, so the two containers must grow together. The same
  // text always gets the same number back, and nothing is ever removed.
  uint32_t of(std::string_view t) {
    if (const auto it = ids.find(t); it != ids.end()) return it->second;
    const auto id = static_cast<uint32_t>(texts.size());
    texts.emplace_back(t);
    ids.emplace(std::string(t), id);
    return id;
  }
};

}  // namespace

// The entries of a manifest as the model keeps them.
struct entryStore {
  explicit entryStore(const i18n::Catalogue& text) : w(text) {}

  // Offsets instead of views, because the pool may move its bytes whenever it grows.
  struct span {
    uint32_t at = 0, size = 0;
  };
  struct entry {
    // Numbers of texts: the mutator, the place's entity and field, the
    // expectation, the confidence, the failure kind and its reason.
    uint32_t mutator = 0, entity = 0, field = 0, expectation = 0, confidence = 0, failureKind = 0, failureReason = 0;
    // Kept one after another without looking for repeats, unlike the numbered texts above.
    span path, before, after;  // in pool
    int64_t row = 0, byteOffset = 0;
    bool applied = false, hasByteOffset = false, hasBefore = false, hasAfter = false, whole = false;
  };

  // Fixed when the store is made, so rows read later keep the wording of the catalogue given to
  // Making.
  words w;
  std::vector<std::string> texts;
  std::string pool;
  std::vector<entry> entries;

  // The view holds only until the pool next changes.
  std::string_view in(span s) const { return std::string_view(pool).substr(s.at, s.size); }
  // Gives back what viewOf gave for the same entry, with the views now pointing into this store.
  entryView view(size_t at) const {
    const entry& e = entries[at];
    entryView v;
    v.mutator = texts[e.mutator];
    v.entity = texts[e.entity];
    v.field = texts[e.field];
    v.path = in(e.path);
    v.row = e.row;
    v.hasByteOffset = e.hasByteOffset;
    v.byteOffset = e.byteOffset;
    v.whole = e.whole;
    v.applied = e.applied;
    v.hasBefore = e.hasBefore;
    v.hasAfter = e.hasAfter;
    v.before = in(e.before);
    v.after = in(e.after);
    v.expectation = texts[e.expectation];
    v.confidence = texts[e.confidence];
    v.failureKind = texts[e.failureKind];
    v.failureReason = texts[e.failureReason];
    return v;
  }
};

// What a comparison says of each entry, its texts kept once each.
struct verdicts {
  struct said {
    uint32_t answer = 0, finding = 0;  // in texts
    // Positions in kInks.
    uint8_t answerInk = 0, findingInk = 0;
    Trouble trouble = NoTrouble;
  };
  std::vector<std::string> texts;
  std::vector<said> rows;  // one per entry; the applied ones' only are read

  // Call this and finding only for applied entries. The others keep number 0, which is whatever
  // text was numbered first, not an empty one.
  Line answer(const said& s) const { return line(texts[s.answer], kInks[s.answerInk]); }
  Line finding(const said& s) const { return line(texts[s.finding], kInks[s.findingInk]); }
};

namespace {

// The basic fields are listed even when empty, the optional ones only when they have a value, and
// the row counts come last. Waiting shows the same order without the optional fields.
std::vector<Field> runFields(const i18n::Catalogue& text, std::string_view specVersion, const manifest::Run& run) {
  std::vector<Field> out = {
      {text.T("manifest.run.generated"), run.GeneratedAt},  {text.T("manifest.run.seed"), run.Seed},
      {text.T("manifest.run.locale"), run.Locale},          {text.T("manifest.run.spec"), std::string(specVersion)},
      {text.T("manifest.run.catalog"), run.CatalogVersion},
  };
  const std::pair<std::string_view, const std::string*> optional[] = {
      {"manifest.run.source", &run.Source},
      {"manifest.run.recipe", &run.Recipe},
      {"manifest.run.policy", &run.Policy},
      {"manifest.run.tag", &run.Tag},
  };
  for (const auto& [key, value] : optional) {
    if (!value->empty()) out.push_back({text.T(key), *value});
  }
  out.push_back({text.T("manifest.run.rows-total"), std::to_string(run.RowsTotal)});
  out.push_back({text.T("manifest.run.rows-mutated"), std::to_string(run.RowsMutated)});
  return out;
}

std::vector<Line> unsettledLines(const verify::Report& report) {
  std::vector<Line> out;
  out.reserve(report.Unsettled.size());
  // The entity is named only where there is more than one to confuse.
  const bool several = report.Entities.size() > 1;
  for (const auto& u : report.Unsettled) {
    std::string said;
    // Row 0 means the remark belongs to no single row, so the reason stands alone. Otherwise, with
    // several entities, a line reads like "orders   12   email   " and then the reason.
    if (u.Row != 0) {
      if (several) {
        said += u.Entity;
        said += kGap;
      }
      said += std::to_string(u.Row);
      said += kGap;
      said += u.Field;
      said += kGap;
    }
    said += u.Reason;
    out.push_back(line(std::move(said), kWarning));
  }
  return out;
}

}  // namespace

namespace detail {

Row entryRow(const i18n::Catalogue& text, const manifest::Defect& d) {
  Row r;
  // Looks up all the words for a single row and fills in no verdict; rows read through Entries
  // reuse the store's words instead.
  fill(words(text), viewOf(d), r);
  return r;
}

// Makes a sentence of a phrase: "rows 3 and 5" becomes "Rows 3 and 5.", while "Done!" stays as it
// is. Empty input gives empty output, not a lone full stop.
std::string standalone(std::string_view words) {
  if (words.empty()) return "";
  std::string out;
  const text::Rune first = text::DecodeRune(words, 0);
  // Only a valid lowercase letter is raised. It is decoded as a whole code point because its
  // capital may take a different number of bytes.
  if (first.valid && unicode::CategoryOf(first.cp) == unicode::Category::Ll) {
    text::AppendRune(out, text::ToUpper(first.cp));
    out += words.substr(static_cast<size_t>(first.len));
  } else {
    out = words;
  }
  // The text is not empty here, so there is a last byte. Comparing bytes works in UTF-8, where no
  // byte of a longer character equals an ASCII mark.
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

std::vector<Line> unansweredLines(const i18n::Catalogue& text, const verify::Report& report, int64_t most) {
  const verify::Words said{text.T("manifest.place.row"), text.T("manifest.place.rows"), text.T("manifest.list.and"),
                           text.T("manifest.list.more")};
  // With a single entity the row list becomes a sentence of its own; with more, each line opens
  // with the entity's name and the list follows as it is.
  const bool alone = report.Entities.size() < 2;
  std::vector<Line> out;
  out.reserve(report.Unanswered.size());
  for (const auto& u : report.Unanswered) {
    const std::string rows = verify::Said(u.Spans, most, said);
    out.push_back(line(alone ? standalone(rows) : u.Entity + std::string(kGap) + rows, kDanger));
  }
  return out;
}

}  // namespace detail

Making::Making(const i18n::Catalogue& text) : text_(text), store_(std::make_shared<entryStore>(text)) {
  // The empty text is number 0.
  store_->texts.emplace_back();
  // The number fields of an entry default to 0, so they read as empty text. This map and the
  // store's texts must start in step, since a number is a position in texts.
  ids_.emplace(std::string(), 0);
}

void Making::Add(const manifest::Defect& d) {
  entryStore& s = *store_;
  // Finds or adds a text that tends to repeat across entries, such as a mutator or a field name,
  // and gives its number.
  const auto id = [&](std::string_view t) -> uint32_t {
    if (const auto it = ids_.find(t); it != ids_.end()) return it->second;
    const auto n = static_cast<uint32_t>(s.texts.size());
    s.texts.emplace_back(t);
    ids_.emplace(std::string(t), n);
    return n;
  };
  // The offset is taken before appending, so it is where the text will begin.
  const auto kept = [&](std::string_view t) {
    entryStore::span at{static_cast<uint32_t>(s.pool.size()), static_cast<uint32_t>(t.size())};
    s.pool += t;
    return at;
  };
  const entryView v = viewOf(d);
  // The reference stays valid because id and kept grow the texts and the pool, never entries. The
  // views in v borrow from d, so that growth does not disturb them either.
  entryStore::entry& e = s.entries.emplace_back();
  e.mutator = id(v.mutator);
  e.entity = id(v.entity);
  e.field = id(v.field);
  e.expectation = id(v.expectation);
  e.confidence = id(v.confidence);
  e.failureKind = id(v.failureKind);
  e.failureReason = id(v.failureReason);
  e.path = kept(v.path);
  e.before = kept(v.before);
  e.after = kept(v.after);
  e.row = v.row;
  e.byteOffset = v.byteOffset;
  e.applied = v.applied;
  e.hasByteOffset = v.hasByteOffset;
  e.hasBefore = v.hasBefore;
  e.hasAfter = v.hasAfter;
  e.whole = v.whole;
  applied_ += d.Applied ? 1 : 0;
}

// Call it once, after the last Add: it gives the store away and drops the numbering, leaving
// nothing to add to.
Screen Making::Done(std::string_view specVersion, const manifest::Run& run) {
  Screen s;
  s.Run = runFields(text_, specVersion, run);
  const auto requested = static_cast<int64_t>(store_->entries.size());
  s.Counts = {
      {text_.T("manifest.count.requested"), std::to_string(requested)},
      {text_.T("manifest.count.applied"), std::to_string(applied_)},
      {text_.T("manifest.count.not-applied"), std::to_string(requested - applied_)},
  };
  store_->entries.shrink_to_fit();
  store_->pool.shrink_to_fit();
  // Swapping with an empty map releases the memory at once, which clear need not do.
  decltype(ids_)().swap(ids_);
  s.Rows.kept_ = std::move(store_);
  return s;
}

// Without a comparison the rows carry no verdicts and applied entries show their status. With one,
// the judgment is made from this very screen, so the store check in Apply holds.
Screen Build(const i18n::Catalogue& text, const manifest::Manifest& promised, const Comparison* comparison) {
  Making making(text);
  for (const auto& d : promised.Entries()) making.Add(d);
  Screen s = making.Done(promised.SpecVersion(), promised.Envelope());
  if (comparison == nullptr) return s;
  const verify::Report& report = comparison->Report;
  Apply(s, Judge(text, s, report, Answering{[&report](std::string_view entity, int64_t row) {
                   return report.Answered(entity, row);
                 }}));
  return s;
}

Judgment Judge(const i18n::Catalogue& text, const Screen& model, const verify::Report& report, const Answering& answers) {
  Judgment out;
  // Shares the store, which keeps it alive and lets Apply recognise the screen the verdicts were
  // made for.
  out.Of = model.Rows.kept_;
  auto said = std::make_shared<verdicts>();
  if (out.Of) {
    const entryStore& store = *out.Of;
    const words w(text);
    const judgment j(report);
    interned texts;
    // One slot per entry, so that index i means the same entry here and in the store; entries not
    // applied keep the defaults.
    said->rows.resize(store.entries.size());
    for (size_t i = 0; i < store.entries.size(); ++i) {
      if (!store.entries[i].applied) continue;
      const entryView d = store.view(i);
      // Without a lookup function every applied entry counts as unanswered, and so as a
      // disagreement.
      const answered a = judge(w, j, d, answers.At ? answers.At(d.entity, d.row) : nullptr);
      said->rows[i] = {texts.of(a.answer.Text), texts.of(a.finding.Text), inkOf(a.answer.Color),
                       inkOf(a.finding.Color), a.trouble};
    }
    // Moved only after the loop, when no more texts will be numbered.
    said->texts = std::move(texts.texts);
  }
  out.Said = std::move(said);
  out.NeverAnswered = report.NeverReacted;
  out.Unanswered = detail::unansweredLines(text, report, spansNamed);
  // Looks at findings alone; unsettled rows do not count against agreement.
  out.Agreed = report.Findings.empty();
  out.Compared = report.Compared;
  out.Unsettled = unsettledLines(report);
  out.Limits.reserve(report.Limits.size());
  for (const auto& limit : report.Limits) out.Limits.push_back(line(detail::standalone(limit), kSecondary));
  return out;
}

// Returns false and leaves the model untouched when the judgment belongs to another store.
// Verdicts are found by index, so laid over other entries they would speak of the wrong rows.
bool Apply(Screen& model, Judgment judged) {
  if (!judged.Of || model.Rows.kept_ != judged.Of || !judged.Said) return false;
  // What an earlier comparison said of the rows goes.
  model.Rows.said_ = std::move(judged.Said);
  model.NeverAnswered = judged.NeverAnswered;
  model.Unanswered = std::move(judged.Unanswered);
  model.Agreed = judged.Agreed;
  model.Compared = judged.Compared;
  // Has to follow the change of said_, because the troubles of the rows are read from it.
  model.Disagreed = model.Counted(Disagrees);
  model.Unsettled = std::move(judged.Unsettled);
  model.Limits = std::move(judged.Limits);
  return true;
}

// Reuses the rows of base rather than packing the manifest again. Only the number of entries is
// compared, so base must have been made from this same manifest.
Screen WithComparison(const i18n::Catalogue& text, Screen base, const manifest::Manifest& promised,
                      const Comparison& comparison) {
  if (base.Rows.size() != promised.Entries().size()) return Build(text, promised, &comparison);
  const verify::Report& report = comparison.Report;
  const Answering answers{[&report](std::string_view entity, int64_t row) { return report.Answered(entity, row); }};
  // A base without a store is refused even when the counts match, as with a Waiting screen and an
  // empty manifest, and the screen is then built anew.
  if (!Apply(base, Judge(text, base, report, answers))) return Build(text, promised, &comparison);
  return base;
}

size_t Entries::kept() const { return kept_ ? kept_->entries.size() : 0; }

size_t Entries::size() const { return kept() + given_.size(); }

// Builds the row afresh on every call and returns it by value, so changing it does not change the
// screen.
Row Entries::operator[](size_t at) const {
  const size_t n = kept();
  // Stored entries come first and given rows after them: with 3 stored and 2 given, index 4 is
  // given_[1].
  if (at >= n) return given_[at - n];
  Row r;
  const entryView d = kept_->view(at);
  fill(kept_->w, d, r);
  if (d.applied && said_) {
    const verdicts::said& s = said_->rows[at];
    r.Answer = said_->answer(s);
    r.Finding = said_->finding(s);
    r.Trouble = s.trouble;
  }
  return r;
}

// Gives the same trouble as the full row would, without composing its texts; the two must be kept
// in agreement.
Trouble Entries::TroubleOf(size_t at) const {
  const size_t n = kept();
  if (at >= n) return given_[at - n].Trouble;
  if (!kept_->entries[at].applied) return NotApplied;
  return said_ ? said_->rows[at].trouble : NoTrouble;
}

// Composes one cell only, and must match what Row::Cell gives for the same row and column.
Line Entries::Cell(size_t at, int column) const {
  const size_t n = kept();
  if (at >= n) return given_[at - n].Cell(column);
  const entryView d = kept_->view(at);
  const words& w = kept_->w;
  switch (column) {
    case 0:
      return line(std::string(d.mutator));
    case 1:
      return line(placeOf(w, d), kSecondary);
    case 2:
      return line(phraseOf(w, d));
    case 3:
      if (d.applied && said_) {
        const verdicts::said& s = said_->rows[at];
        // An empty verdict leaves an empty answer, and the cell then falls back to the status, as
        // Row::Outcome does.
        if (!said_->texts[s.answer].empty()) return said_->answer(s);
      }
      return statusOf(w, d);
    default:
      return {};
  }
}

// The headings with empty values and no rows, to stand until a manifest has been read. The keys
// follow the order of runFields and Making::Done, so the fields keep their relative order when the
// values arrive.
Screen Waiting(const i18n::Catalogue& text) {
  Screen s;
  for (const std::string_view key :
       {"manifest.run.generated", "manifest.run.seed", "manifest.run.locale", "manifest.run.spec",
        "manifest.run.catalog", "manifest.run.rows-total", "manifest.run.rows-mutated"}) {
    s.Run.push_back({text.T(key), ""});
  }
  for (const std::string_view key :
       {"manifest.count.requested", "manifest.count.applied", "manifest.count.not-applied"}) {
    s.Counts.push_back({text.T(key), ""});
  }
  return s;
}

// Same columns in the same order as Cell; a change to one belongs in the other and in
// Entries::Cell.
std::vector<Line> Row::Cells() const { return {line(Mutator), line(Place, kSecondary), Expect, Outcome()}; }

Line Row::Cell(int column) const {
  switch (column) {
    case 0:
      return line(Mutator);
    case 1:
      return line(Place, kSecondary);
    case 2:
      return Expect;
    case 3:
      return Outcome();
    default:
      return {};
  }
}

// Returns a reference into the row, so it must not be kept longer than the row.
const Line& Row::Outcome() const { return Applied && !Answer.Text.empty() ? Answer : Status; }

std::vector<Line> Row::Detail() const {
  std::vector<Line> out;
  // This is the order of display. Lines without text are skipped, so an applied entry shows no
  // reason and one without a verdict no finding.
  for (const Line* l : {&Certainty, &Values, &Reason, &Finding}) {
    if (!l->Text.empty()) out.push_back(*l);
  }
  return out;
}

}  // namespace vesk::manifestview
