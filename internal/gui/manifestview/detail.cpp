// The detail card: its heading and the blocks of each of its six contents.
#include <utility>

#include "internal/adapter/responsejson/reader.h"
#include "internal/gui/manifestview/view.h"
#include "internal/gui/prose/prose.h"

namespace vesk::manifestview {
namespace {

constexpr const char* kSecondary = "text.secondary";

// The words are shown in the secondary colour unless the caller gives another, as the limits do
// with the colour of their line.
Block paragraph(std::string words, std::string ink = kSecondary) {
  Block b;
  b.Form = Block::Paragraph;
  b.Words = std::move(words);
  b.Ink = std::move(ink);
  return b;
}

Block told(Line line) {
  Block b;
  b.Form = Block::Told;
  b.Said = std::move(line);
  return b;
}

Block envelope(std::vector<Field> fields) {
  Block b;
  b.Form = Block::Envelope;
  b.Fields = std::move(fields);
  return b;
}

}  // namespace

// Fills up to three columns in reading order, with the column length rounded up: seven fields give
// (7 + 2) / 3 = 3, so columns of 3, 3 and 1, while four fields give two columns of 2.
std::vector<std::vector<Field>> Envelope(const std::vector<Field>& fields) {
  std::vector<std::vector<Field>> columns;
  if (fields.empty()) return columns;
  size_t per = (fields.size() + 2) / 3;
  for (size_t at = 0; at < fields.size(); at += per) {
    size_t end = std::min(fields.size(), at + per);
    columns.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(at), fields.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return columns;
}

// Cuts the line at its marks without losing text: the segments joined together are the line again.
// "abcdef" with the mark 2..4 becomes plain "ab", marked "cd" and plain "ef".
std::vector<Segment> MarkedSegments(const Line& line) {
  std::vector<Segment> out;
  const std::string& t = line.Text;
  size_t at = 0;
  for (const Mark& m : line.Marked) {
    if (m.From < 0 || m.To < 0) continue;
    auto from = static_cast<size_t>(m.From), to = static_cast<size_t>(m.To);
    // A mark that is empty, starts before the end of the last one taken, or runs past the text is
    // skipped, and its bytes stay in the plain segments. Marks therefore have to come in
    // increasing order to be drawn.
    if (!(at <= from && from < to && to <= t.size())) continue;
    if (at < from) out.push_back({t.substr(at, from - at), false});
    out.push_back({t.substr(from, to - from), true});
    at = to;
  }
  if (at < t.size()) out.push_back({t.substr(at), false});
  return out;
}

// The index counts from zero and has to be inside the rows, which drawDetail checks before it
// calls; the heading shows it counted from one.
std::vector<Block> View::entryBlocks(int at) const {
  const Row row = screen_->Rows[static_cast<size_t>(at)];
  std::vector<Block> blocks;
  Block head;
  head.Form = Block::Heading;
  head.Words = row.Mutator;
  head.Rest = " · " + row.Place + " · " + text_.T("manifest.detail.entry") + " " + std::to_string(at + 1) + " " +
              text_.T("manifest.facts.of") + " " + std::to_string(screen_->Rows.size());
  blocks.push_back(std::move(head));
  for (const Line& l : row.Detail()) blocks.push_back(told(l));
  return blocks;
}

std::vector<Block> View::runBlocks() const {
  std::vector<Block> blocks;
  const Screen* from = screen_.get();
  // Declared outside the branch because the pointer may refer to it until the fields have been
  // copied.
  Screen waiting;
  if (!hasPromise_) {
    blocks.push_back(paragraph(text_.T("manifest.run.wait")));
    waiting = Waiting(text_);
    from = &waiting;
  }
  std::vector<Field> fields = from->Run;
  fields.insert(fields.end(), from->Counts.begin(), from->Counts.end());
  blocks.push_back(envelope(std::move(fields)));
  return blocks;
}

std::vector<Block> View::limitBlocks() const {
  std::vector<Block> blocks;
  for (const Line& l : screen_->Limits) blocks.push_back(paragraph(l.Text, l.Color));
  return blocks;
}

std::vector<Block> View::unansweredBlocks() const {
  std::vector<Block> blocks;
  blocks.push_back(paragraph(text_.T("manifest.unanswered.said")));
  for (const Line& l : screen_->Unanswered) blocks.push_back(told(l));
  // A count of unanswered rows can be there without lines that tell them, so an empty list gets a
  // paragraph of its own.
  if (screen_->Unanswered.empty()) blocks.push_back(paragraph(text_.T("manifest.unanswered.uncounted")));
  return blocks;
}

std::vector<Block> View::formatBlocks() const {
  std::vector<Block> blocks;
  blocks.push_back(paragraph(text_.T("manifest.format.intro")));
  const auto& tables = Promised().Run.Entities;
  Block example;
  example.Form = Block::Example;
  // A table name goes into the example when the manifest is there and lists at least two tables,
  // and it is the first one's.
  example.Lines = responsejson::Example(hasPromise_ && tables.size() >= 2 ? tables.front().Name : std::string());
  blocks.push_back(std::move(example));
  blocks.push_back(paragraph(text_.T("manifest.format.after")));
  blocks.push_back(paragraph(text_.T("manifest.format.tables")));
  blocks.push_back(paragraph(text_.T("manifest.format.spec")));
  return blocks;
}

// Works out the heading and the blocks from the view's present state and replaces both whole. The
// two parts follow the same precedence, so a change to the order of the cards has to be made in
// both.
void View::drawDetail() {
  // The heading.
  const char* title = "manifest.heading.entry";
  const char* run = "manifest.heading.run";
  const char* limits = "manifest.heading.limits";
  const char* unanswered = "manifest.heading.unanswered";
  // While a file is being read the chosen card is passed over: the title stays that of an entry,
  // and the three controls keep their own words.
  if (reading_.empty()) {
    switch (showing_) {
      case cardRun:
        title = "manifest.heading.run";
        run = "manifest.show-entry";
        break;
      case cardLimits:
        title = "manifest.heading.limits";
        limits = "manifest.show-entry";
        break;
      case cardUnanswered:
        title = "manifest.heading.unanswered";
        unanswered = "manifest.show-entry";
        break;
      case cardFormat:
        title = "manifest.heading.format";
        break;
      case cardUnread:
        // With no failure to tell, the title stays that of an entry, and the content below
        // likewise falls through to the entry or to a prompt.
        if (unread_) title = "manifest.heading.unread";
        break;
      default:
        break;
    }
  }
  auto label = [&](const char* says, const char* own, int64_t count) {
    std::string words = text_.T(says);
    // The count follows a control's own words and is left off once the control offers the way back
    // to the entry. The view makes this a comparison of characters, not of pointers.
    if (std::string_view(says) == own) words += " (" + std::to_string(count) + ")";
    return words;
  };
  Heading h;
  h.Title = text_.T(title);
  h.Run = text_.T(run);
  h.Limits = label(limits, "manifest.heading.limits", static_cast<int64_t>(screen_->Limits.size()));
  h.Unanswered = label(unanswered, "manifest.heading.unanswered", screen_->NeverAnswered);
  // Both cards depend on a compared response, and neither is offered when it would have nothing to
  // list.
  h.OffersLimits = hasResponse_ && !screen_->Limits.empty();
  h.OffersUnanswered = hasResponse_ && screen_->NeverAnswered > 0;
  heading_ = std::move(h);

  // The content, first match wins.
  std::vector<Block> blocks;
  if (!reading_.empty()) {
    blocks.push_back(paragraph(text_.T("manifest.reading")));
  } else if (showing_ == cardUnread && unread_) {
    std::string lead = text_.T(triedWhat_ == theResponse ? "manifest.unreadable-response" : "manifest.unreadable");
    // The lead says which kind of file was tried, and the fault gives the reason after the colon.
    blocks.push_back(told(Line{prose::Standalone(lead + ": " + fault::Says(*unread_)), "state.danger", {}}));
  } else if (showing_ == cardRun) {
    blocks = runBlocks();
  } else if (showing_ == cardLimits) {
    blocks = limitBlocks();
  } else if (showing_ == cardUnanswered) {
    blocks = unansweredBlocks();
  } else if (showing_ == cardFormat) {
    blocks = formatBlocks();
  } else if (hasPromise_ && hasSelected_ && selected_ < static_cast<int>(screen_->Rows.size()) &&
             list_.position(selected_) >= 0) {
    // The selection has passed two tests here: it is an existing row, and the list gives it a
    // position. A selected row without a position gets the prompt to select instead.
    blocks = entryBlocks(selected_);
  } else if (hasPromise_) {
    blocks.push_back(paragraph(text_.T("manifest.detail.select")));
  } else {
    blocks.push_back(paragraph(text_.T("manifest.detail.wait")));
  }
  blocks_ = std::move(blocks);
}

}  // namespace vesk::manifestview
