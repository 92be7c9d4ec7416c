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
#include "internal/text/text.h"

namespace vesk::manifestview {
namespace {

constexpr std::string_view kSecondary = "text.secondary";
constexpr std::string_view kAccent = "text.accent";
constexpr std::string_view kWarning = "state.warning";
constexpr std::string_view kDanger = "state.danger";
constexpr std::string_view kGap = "   ";

struct keyed {
  std::string_view from;
  std::string_view key;
};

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
  std::array<std::pair<std::string_view, std::string>, N> known;

  table(const i18n::Catalogue& text, const std::array<keyed, N>& keys) {
    for (size_t i = 0; i < N; ++i) known[i] = {keys[i].from, text.T(keys[i].key)};
  }
  // The words of the value, or null when the table does not know it.
  const std::string* find(std::string_view value) const {
    for (const auto& [from, words] : known) {
      if (from == value) return &words;
    }
    return nullptr;
  }
  // The words of the value, or the value itself.
  std::string_view of(std::string_view value) const {
    const std::string* w = find(value);
    return w ? std::string_view(*w) : value;
  }
};

// Every text Build asks of the catalogue, asked once per Build.
struct words {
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

Line line(std::string text, std::string_view color = {}) { return Line{std::move(text), std::string(color), {}}; }

std::string placeOf(const words& w, const manifest::Location& at) {
  if (at.Empty()) return w.wholeFile;
  std::string out;
  const auto add = [&](std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += kGap;
    out += part;
  };
  add(at.Entity);
  if (at.Row != 0) add(w.row + " " + std::to_string(at.Row));
  add(at.Field);
  add(at.Path);
  if (at.HasByteOffset) {
    out += kGap;
    out += w.byte;
    out += ' ';
    out += std::to_string(at.ByteOffset);
  }
  return out;
}

Line valuesOf(const words& w, const manifest::Defect& d) {
  if (!d.HasValueBefore && !d.HasValueAfter) return {};
  const bool both = d.HasValueBefore && d.HasValueAfter;
  std::string shownBefore, shownAfter;
  if (both) {
    std::tie(shownBefore, shownAfter) = pairShown(d.ValueBefore, d.ValueAfter);
  } else {
    if (d.HasValueBefore) shownBefore = visible(d.ValueBefore);
    if (d.HasValueAfter) shownAfter = visible(d.ValueAfter);
  }
  Line out;
  out.Color = kAccent;
  int quotedBefore = 0, quotedAfter = 0;  // where each shown text starts in the line
  if (d.HasValueBefore) {
    out.Text += w.before;
    out.Text += " \"";
    quotedBefore = static_cast<int>(out.Text.size());
    out.Text += shownBefore;
    out.Text += '"';
  }
  if (d.HasValueAfter) {
    if (!out.Text.empty()) out.Text += kGap;
    out.Text += w.after;
    out.Text += " \"";
    quotedAfter = static_cast<int>(out.Text.size());
    out.Text += shownAfter;
    out.Text += '"';
  }
  if (both) {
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
  explicit judgment(const verify::Report& r) : report(r) {
    findings.reserve(r.Findings.size());
    for (const auto& f : r.Findings) findings.try_emplace(entryKey{f.Entity, f.Row, f.Field, f.Mutator}, &f);
    unsettled.reserve(r.Unsettled.size());
    for (const auto& u : r.Unsettled) unsettled.try_emplace(entryKey{u.Entity, u.Row, u.Field, u.Mutator}, &u);
  }

  const verify::Report& report;
  std::unordered_map<entryKey, const verify::Finding*, keyHash> findings;
  std::unordered_map<entryKey, const verify::Unsettled*, keyHash> unsettled;
};

void judge(const words& w, const judgment& j, const manifest::Defect& d, Row& r) {
  const std::optional<response::Row> answer = j.report.Answer(d);
  if (!answer) {
    r.Answer = line(w.answerNone, kDanger);
    r.Finding = line(w.noAnswer, kDanger);
    r.Trouble = Disagrees;
    return;
  }
  std::string_view sentence = answer->Verdict, word = answer->Verdict;
  if (answer->Verdict == response::kAccepted) {
    sentence = w.verdictAccepted;
    word = w.answerAccepted;
  } else if (answer->Verdict == response::kRejected) {
    sentence = w.verdictRejected;
    word = w.answerRejected;
  }
  const entryKey key{d.Location.Entity, d.Location.Row, d.Location.Field, d.Mutator};
  if (const auto f = j.findings.find(key); f != j.findings.end()) {
    std::string said(sentence);
    said += kGap;
    said += w.kind.of(f->second->Kind);
    said += kGap;
    said += f->second->Detail;
    r.Answer = line(std::string(word), kDanger);
    r.Finding = line(std::move(said), kDanger);
    r.Trouble = Disagrees;
  } else if (const auto u = j.unsettled.find(key); u != j.unsettled.end()) {
    std::string said(sentence);
    said += kGap;
    said += u->second->Reason;
    r.Answer = line(w.answerNotSettled, kWarning);
    r.Finding = line(std::move(said), kWarning);
    r.Trouble = NotSettled;
  } else {
    r.Answer = line(std::string(word), kSecondary);
    r.Finding = line(std::string(sentence), kSecondary);
    r.Trouble = NoTrouble;
  }
}

void fill(const words& w, const judgment* j, const manifest::Defect& d, Row& r) {
  r.Mutator = d.Mutator;
  r.Place = placeOf(w, d.Location);
  r.Applied = d.Applied;
  if (d.Applied) {
    r.Status = line(w.applied, kSecondary);
  } else {
    const std::string* kind = w.failure.find(d.FailureKind.Text());
    r.Status = line(kind ? *kind : w.notApplied, kWarning);
  }
  std::string phrase;
  if (d.Confidence == "soft") {
    phrase = w.mark;
    phrase += ' ';
  }
  phrase += w.expectation.of(d.Expectation);
  std::string certainty = phrase;
  certainty += ", ";
  certainty += w.confidence.of(d.Confidence);
  r.Expect = line(std::move(phrase));
  r.Certainty = line(std::move(certainty), kSecondary);
  r.Values = valuesOf(w, d);
  if (!d.Applied) {
    std::string reason = w.detailNotApplied;
    reason += ": ";
    reason += w.failure.of(d.FailureKind.Text());
    if (!d.FailureReason.empty()) {
      reason += ", ";
      reason += w.because;
      reason += ' ';
      reason += d.FailureReason;
    }
    r.Reason = line(std::move(reason), kWarning);
    r.Trouble = NotApplied;
  } else if (j != nullptr) {
    judge(w, *j, d, r);
  }
}

std::vector<Field> runFields(const i18n::Catalogue& text, const manifest::Manifest& m) {
  const manifest::Run& run = m.Envelope();
  std::vector<Field> out = {
      {text.T("manifest.run.generated"), run.GeneratedAt},  {text.T("manifest.run.seed"), run.Seed},
      {text.T("manifest.run.locale"), run.Locale},          {text.T("manifest.run.spec"), m.SpecVersion()},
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
  const bool several = report.Entities.size() > 1;
  for (const auto& u : report.Unsettled) {
    std::string said;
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
  fill(words(text), nullptr, d, r);
  return r;
}

std::string standalone(std::string_view words) {
  if (words.empty()) return "";
  std::string out;
  const text::Rune first = text::DecodeRune(words, 0);
  if (first.valid && unicode::CategoryOf(first.cp) == unicode::Category::Ll) {
    text::AppendRune(out, text::ToUpper(first.cp));
    out += words.substr(static_cast<size_t>(first.len));
  } else {
    out = words;
  }
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

std::vector<Line> unansweredLines(const i18n::Catalogue& text, const verify::Report& report, int64_t most) {
  const verify::Words said{text.T("manifest.place.row"), text.T("manifest.place.rows"), text.T("manifest.list.and"),
                           text.T("manifest.list.more")};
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

Screen Build(const i18n::Catalogue& text, const manifest::Manifest& promised, const Comparison* comparison) {
  Screen s;
  s.Run = runFields(text, promised);
  const int64_t requested = promised.Requested(), applied = promised.Applied();
  s.Counts = {
      {text.T("manifest.count.requested"), std::to_string(requested)},
      {text.T("manifest.count.applied"), std::to_string(applied)},
      {text.T("manifest.count.not-applied"), std::to_string(requested - applied)},
  };
  const words w(text);
  std::optional<judgment> j;
  if (comparison != nullptr) j.emplace(comparison->Report);
  const std::vector<manifest::Defect>& defects = promised.Entries();
  s.Rows.reserve(defects.size());
  for (const auto& d : defects) fill(w, j ? &*j : nullptr, d, s.Rows.emplace_back());
  if (comparison == nullptr) return s;

  const verify::Report& report = comparison->Report;
  s.NeverAnswered = report.NeverReacted;
  s.Unanswered = detail::unansweredLines(text, report, spansNamed);
  s.Agreed = report.Findings.empty();
  s.Compared = report.Compared;
  s.Disagreed = s.Counted(Disagrees);
  s.Unsettled = unsettledLines(report);
  s.Limits.reserve(report.Limits.size());
  for (const auto& limit : report.Limits) s.Limits.push_back(line(detail::standalone(limit), kSecondary));
  return s;
}

Screen WithComparison(const i18n::Catalogue& text, Screen base, const manifest::Manifest& promised,
                      const Comparison& comparison) {
  const std::vector<manifest::Defect>& defects = promised.Entries();
  if (base.Rows.size() != defects.size()) return Build(text, promised, &comparison);
  base.Run = runFields(text, promised);
  const int64_t requested = promised.Requested(), applied = promised.Applied();
  base.Counts = {
      {text.T("manifest.count.requested"), std::to_string(requested)},
      {text.T("manifest.count.applied"), std::to_string(applied)},
      {text.T("manifest.count.not-applied"), std::to_string(requested - applied)},
  };
  const words w(text);
  const judgment j(comparison.Report);
  for (size_t i = 0; i < defects.size(); ++i) {
    Row& r = base.Rows[i];
    if (!defects[i].Applied) continue;
    // What an earlier comparison said of the row goes first.
    r.Answer = {};
    r.Finding = {};
    r.Trouble = NoTrouble;
    judge(w, j, defects[i], r);
  }
  const verify::Report& report = comparison.Report;
  base.NeverAnswered = report.NeverReacted;
  base.Unanswered = detail::unansweredLines(text, report, spansNamed);
  base.Agreed = report.Findings.empty();
  base.Compared = report.Compared;
  base.Disagreed = base.Counted(Disagrees);
  base.Unsettled = unsettledLines(report);
  base.Limits.clear();
  base.Limits.reserve(report.Limits.size());
  for (const auto& limit : report.Limits) base.Limits.push_back(line(detail::standalone(limit), kSecondary));
  return base;
}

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

const Line& Row::Outcome() const { return Applied && !Answer.Text.empty() ? Answer : Status; }

std::vector<Line> Row::Detail() const {
  std::vector<Line> out;
  for (const Line* l : {&Certainty, &Values, &Reason, &Finding}) {
    if (!l->Text.empty()) out.push_back(*l);
  }
  return out;
}

}  // namespace vesk::manifestview
