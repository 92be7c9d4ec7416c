/*
 * Turns a damage policy into seeded orders for single rows, and into a forecast of their number.
 * The entries of the listed layers are merged into one walk, a start on it is drawn once, and each
 * chosen row takes the entries from start plus the number of rows chosen before it. NewSelector
 * settles all that can fail, so Orders has no failure to report. Expect goes through the same
 * helpers and draw coordinates as the selector, and a change to one side alone would make forecast
 * and run disagree.
 */
#include "internal/app/corrupt/orders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "internal/app/corrupt/cannot.h"
#include "internal/text/text.h"

namespace vesk::corrupt {
namespace {

constexpr std::string_view kSetLevel = "L5";

fault::Error configFailure(std::string message) { return fault::New(fault::Kind::Config, std::move(message)); }

// Blank text gives the default share. The checks run on the trimmed text, while the messages quote
// the text as it was written, spaces included.
fault::Result<share> shareOf(std::string_view written) {
  const std::string_view trimmed = text::TrimSpace(written);
  if (trimmed.empty()) return share{defaultShare, false};
  const std::string quoted = text::Quote(written);
  if (trimmed.back() != '%') {
    return fault::Fail(configFailure(
        "policy.rows says " + quoted +
        ", and this build reads a percentage such as 5%. Particular row numbers are named in the recipe format and "
        "are not read yet, so write a percentage or remove the line"));
  }
  const auto number = text::ParseFloat(trimmed.substr(0, trimmed.size() - 1));
  if (!number) {
    return fault::Fail(
        configFailure("policy.rows says " + quoted + ", which is not a number followed by a percent sign"));
  }
  const double percent = *number;
  // Must come before the range check: NaN compares false with both bounds and would pass it.
  if (std::isnan(percent) || std::isinf(percent)) {
    return fault::Fail(
        configFailure("policy.rows says " + quoted + ", which is not a number this build can count rows with")
            .DoInstead("write a plain number between 0 and 100 followed by a percent sign"));
  }
  if (percent < 0 || percent > 100) {
    return fault::Fail(
        configFailure("policy.rows says " + quoted + ", and a share of rows runs from 0% to 100%"));
  }
  return share{percent, percent >= 100};
}

// An entry's place in the walk: over/under, and its layer's position.
struct placed {
  // The place is the fraction over/under, kept as two integers so that equal places compare as
  // exactly equal.
  catalog::Entry entry;
  int64_t over = 0;
  int64_t under = 0;
  int64_t layer = 0;
};

// Spreads each layer evenly over the walk: entry j of n in layer k of L sits at ((L+1)j + k+1) /
// ((L+1)n). With layers (a, b) and (c), a is at 1/6, b at 4/6 and c at 2/3. The last two tie, and
// the earlier layer goes first, giving a, b, c.
std::vector<catalog::Entry> walkOf(const std::vector<std::vector<catalog::Entry>>& layers) {
  const int64_t L = static_cast<int64_t>(layers.size());
  std::vector<placed> all;
  for (int64_t k = 0; k < L; ++k) {
    const auto& of = layers[static_cast<size_t>(k)];
    const int64_t n = static_cast<int64_t>(of.size());
    for (int64_t j = 0; j < n; ++j) all.push_back({of[static_cast<size_t>(j)], (L + 1) * j + k + 1, (L + 1) * n, k});
  }
  std::stable_sort(all.begin(), all.end(), [](const placed& a, const placed& b) {
    // Cross-multiplied to avoid rounding. under is above zero here, since a layer without entries
    // puts nothing into the list.
    const int64_t left = a.over * b.under, right = b.over * a.under;
    if (left != right) return left < right;
    return a.layer < b.layer;
  });
  std::vector<catalog::Entry> walk;
  walk.reserve(all.size());
  for (auto& p : all) walk.push_back(std::move(p.entry));
  return walk;
}

// Capped at the length of the walk, so one row never gets the same position twice; an empty walk
// gives 0. A word other than "any" counts as one order.
int64_t perRowOf(const recipe::Policy& policy, size_t walk) {
  const int64_t wanted = policy.PerRow == "any" ? perRowManyCount : 1;
  return std::min<int64_t>(wanted, static_cast<int64_t>(walk));
}

// A set-level entry needs a second row to span.
bool spans(const catalog::Entry& e, int64_t ofRows) { return e.Layer != kSetLevel || ofRows >= 2; }

// The next row, wrapping to the first: row is from 0 and the result from 1, so row 2 of 3 gives 3
// % 3 + 1 = 1. Needs ofRows of at least 2, which spans checks beforehand; with 1 a row would be
// its own partner.
int64_t partnerOf(const catalog::Entry& e, int64_t row, int64_t ofRows) {
  if (e.Layer != kSetLevel) return 0;
  return (row + 1) % ofRows + 1;
}

std::string identify(std::string_view entity, int64_t row, std::string_view mutator) {
  return std::string(entity) + "-" + std::to_string(row) + "-" + std::string(mutator);
}

bool excluded(const recipe::Policy& policy, std::string_view field) {
  return std::find(policy.ExcludeFields.begin(), policy.ExcludeFields.end(), field) != policy.ExcludeFields.end();
}

// An entry that lists no field types, or has kNone among them, gets an order without a field.
bool aimsAtField(const catalog::Entry& e) {
  const auto& types = e.AppliesTo.FieldTypes;
  return !types.empty() && std::find(types.begin(), types.end(), catalog::kNone) == types.end();
}

fault::Status somethingToDamage(const recipe::Policy& policy, const recipe::SchemaView& view) {
  std::vector<std::string> bare;
  for (const std::string& entity : view.EntityNames()) {
    const auto fields = view.FieldsOf(entity);
    // Skipped because all_of is true for an empty list and would report an entity that has no
    // fields to exclude.
    if (fields.empty()) continue;
    const bool every =
        std::all_of(fields.begin(), fields.end(), [&](const recipe::FieldInfo& f) { return excluded(policy, f.Name); });
    if (every) bare.push_back(entity);
  }
  if (bare.empty()) return {};
  std::string names;
  for (size_t i = 0; i < bare.size(); ++i) names += (i ? ", " : "") + bare[i];
  return fault::Fail(
      configFailure("policy.exclude_fields leaves nothing to damage in " + names + ", because it names every field " +
                    (bare.size() == 1 ? "the entity has" : "those entities have"))
          .DoInstead("remove a name from the list, or drop the policy"));
}

// The coordinate names no entity, so there is one start for the whole run and not one per table.
// An empty walk returns before the draw, which needs a range to pick from.
int64_t startOf(const seed::Source& source, size_t walk) {
  if (walk == 0) return 0;
  return source.IntN(seed::CoordinateRef("", 0, "", "corrupt:walk"), static_cast<int64_t>(walk));
}

// Shared by Selector::chosen and Expect, so the forecast counts the same rows the run picks.
seed::Coordinate blockAt(std::string_view entity) { return {std::string(entity), 0, "", "corrupt:block"}; }

}  // namespace

// A layer listed twice contributes its entries twice.
std::vector<catalog::Entry> entriesOf(const recipe::Policy& policy, const catalog::Catalog& described) {
  std::vector<std::vector<catalog::Entry>> layers;
  layers.reserve(policy.Layers.size());
  for (const std::string& layer : policy.Layers) layers.push_back(described.InLayer(layer));
  return walkOf(layers);
}

fault::Status UsablePerRow(std::string_view written) {
  if (written.empty() || written == PerRowChoices[0] || written == PerRowChoices[1]) return {};
  return fault::Fail(configFailure("per_row says " + text::Quote(written) + ", and this engine knows " +
                                   std::string(PerRowChoices[0]) + " and " + std::string(PerRowChoices[1])));
}

fault::Status UsableShare(std::string_view written) {
  auto read = shareOf(written);
  if (!read) return fault::Fail(std::move(read.error()));
  return {};
}

fault::Result<Selector> NewSelector(const recipe::Policy& policy, const catalog::Catalog& described,
                                    std::shared_ptr<const recipe::SchemaView> view, const seed::Source& source) {
  auto read = shareOf(policy.Rows);
  if (!read) return fault::Fail(std::move(read.error()));
  Selector s;
  s.policy = policy;
  s.share = *read;
  s.entries = entriesOf(policy, described);
  s.source = source;
  // Needs the entries first, because the draw ranges over their number.
  s.start = startOf(source, s.entries.size());
  // Looks through view before it is moved into the selector below; after the move the pointer
  // would be null.
  if (auto ok = somethingToDamage(policy, *view); !ok) return fault::Fail(std::move(ok.error()));
  s.view = std::move(view);
  return s;
}

bool Selector::chosen(std::string_view entity, int64_t row) {
  if (share.all) return true;
  // haveBlocks tells a share not built yet from one built for an entity with an empty name.
  if (!haveBlocks || shareEntity != entity) {
    blocks = source.MakeShare(blockAt(entity), share.percent);
    // The memo belongs to the share just replaced and must be reset with it.
    blocksMemo = {};
    shareEntity = entity;
    haveBlocks = true;
  }
  return blocks.Takes(row, blocksMemo);
}

// The reference points into the selector's cache and holds until a call for another entity refills
// it.
const std::vector<recipe::FieldInfo>& Selector::fieldsOf(std::string_view entity) {
  if (!haveFields || fieldsEntity != entity) {
    fields = view->FieldsOf(entity);
    fieldsEntity = entity;
    haveFields = true;
  }
  return fields;
}

// Draws among the fields that fit fully. If none does, it falls back to the first field of a
// fitting type, then to the first one not excluded, and leaves Instead empty in both cases.
void Selector::fieldFor(const catalog::Entry& e, std::string_view entity, int64_t row, Order& into) {
  if (!aimsAtField(e)) return;
  // candidates: available (not excluded), typed (type covered), covered
  // (scheme and column capabilities too).
  const recipe::FieldInfo* firstAvailable = nullptr;
  const recipe::FieldInfo* firstTyped = nullptr;
  std::vector<const recipe::FieldInfo*> covered;
  for (const recipe::FieldInfo& f : fieldsOf(entity)) {
    if (excluded(policy, f.Name)) continue;
    if (firstAvailable == nullptr) firstAvailable = &f;
    if (!e.CoversFieldType(f.Type)) continue;
    if (firstTyped == nullptr) firstTyped = &f;
    if (e.CoversProvider(f.Scheme) && columnCannot(e.Requires, f).empty()) covered.push_back(&f);
  }
  if (!covered.empty()) {
    // Keyed by entity, row and entry, so the pick does not depend on earlier draws. With a, b and
    // c covered and k = 1, Field is b and Instead is a, c.
    const int64_t k = source.IntN(seed::CoordinateRef(entity, row, e.ID, "corrupt:field"),
                                  static_cast<int64_t>(covered.size()));
    into.Field = covered[static_cast<size_t>(k)]->Name;
    for (size_t i = 0; i < covered.size(); ++i)
      if (static_cast<int64_t>(i) != k) into.Instead.push_back(covered[i]->Name);
    return;
  }
  if (firstTyped != nullptr) {
    into.Field = firstTyped->Name;
  } else if (firstAvailable != nullptr) {
    into.Field = firstAvailable->Name;
  }
}

std::vector<Order> Selector::Orders(std::string_view entity, int64_t row, int64_t ofRows) {
  std::vector<Order> orders;
  if (entries.empty() || !chosen(entity, row)) return orders;
  // Advances once per chosen row, even if all its orders are dropped below. With start 3, five
  // entries and three orders a row, the first chosen row takes positions 3, 4, 0 and the next one
  // 4, 0, 1.
  const int64_t t = taken++;
  const int64_t n = static_cast<int64_t>(entries.size());
  const int64_t count = perRowOf(policy, entries.size());
  for (int64_t i = 0; i < count; ++i) {
    const catalog::Entry& e = entries[static_cast<size_t>((start + t + i) % n)];
    if (!spans(e, ofRows)) {
      // A dropped order is counted but not replaced by the next entry, so the row simply gets
      // fewer.
      ++unpartnered;
      continue;
    }
    Order o;
    o.Mutator = e.ID;
    o.Entity = entity;
    // Rows are asked for from 0 but named from 1, here and in the ID. The field draw and the
    // partner take the position from 0.
    o.Row = row + 1;
    fieldFor(e, entity, row, o);
    o.ID = identify(entity, row + 1, e.ID);
    o.Partner = partnerOf(e, row, ofRows);
    orders.push_back(std::move(o));
  }
  return orders;
}

fault::Result<Expected> Expect(const recipe::Policy& policy, const catalog::Catalog& described,
                               const seed::Source& source, std::string_view entity, int64_t rows) {
  auto read = shareOf(policy.Rows);
  if (!read) return fault::Fail(std::move(read.error()));
  const std::vector<catalog::Entry> walk = entriesOf(policy, described);
  Expected out;
  out.Rows = rows;
  // With nothing to order, no rows are reported as chosen, whatever the share says.
  if (walk.empty()) return out;
  out.Chosen = source.MakeShare(blockAt(entity), read->all ? 100.0 : read->percent).Within(rows);
  const int64_t start = startOf(source, walk.size());
  const int64_t n = static_cast<int64_t>(walk.size());
  const int64_t count = perRowOf(policy, walk.size());
  // Only a table of fewer than two rows drops anything, and it has at most
  // one chosen row; every larger table receives every order.
  if (rows >= 2) {
    // At 5%, 2000 rows give 100 chosen ones; with three orders a row that makes 300 defects.
    out.Defects = out.Chosen * count;
    return out;
  }
  for (int64_t t = 0; t < out.Chosen; ++t) {
    for (int64_t i = 0; i < count; ++i) {
      const catalog::Entry& e = walk[static_cast<size_t>((start + t + i) % n)];
      if (spans(e, rows)) {
        ++out.Defects;
      } else {
        ++out.Unpartnered;
      }
    }
  }
  return out;
}

}  // namespace vesk::corrupt
