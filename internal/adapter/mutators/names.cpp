// Real-looking names that over-strict validation tends to refuse, put in
// place of a person's name: the expected answer is acceptance. The lists are
// this module's own, short and constant.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/names.h"
#include "internal/domain/provider/draw.h"

namespace vesk::mutators {
namespace {

using mutator::Outcome;
using mutator::Target;
using namespace std::string_view_literals;

constexpr std::array kApostropheSurnames = {"O'Brien"sv, "O'Connor"sv, "D'Angelo"sv, "D'Arcy"sv};
constexpr std::array kApostropheWhole = {"Sean O'Brien"sv, "Mary O'Connor"sv, "Marco D'Angelo"sv,
                                         "Claire D'Arcy"sv};

constexpr std::array kDiacriticsGiven = {"Łukasz"sv, "Małgorzata"sv, "Józef"sv, "José"sv, "François"sv, "Jiří"sv};
constexpr std::array kDiacriticsSurnames = {"Wójcik"sv, "Kędzierski"sv, "Gałązka"sv,
                                            "Dvořák"sv, "Müller"sv,     "Gonçalves"sv};
// Written out rather than joined from the two lists above, because a Polish surname can change
// with gender: Małgorzata takes Kędzierska where the surname list has Kędzierski.
constexpr std::array kDiacriticsWhole = {"Łukasz Wójcik"sv,  "Małgorzata Kędzierska"sv, "Józef Gałązka"sv,
                                         "José Gonçalves"sv, "François Lefèvre"sv,      "Jiří Dvořák"sv};

constexpr std::array kNullSurnames = {"Null"sv};
constexpr std::array kNullWhole = {"Anna Null"sv, "John Null"sv};

constexpr std::array kCJKGiven = {"美咲"sv, "翔太"sv, "伟明"sv, "민준"sv};
constexpr std::array kCJKSurnames = {"佐藤"sv, "欧阳"sv, "诸葛"sv, "남궁"sv};
constexpr std::array kCJKWhole = {"李明"sv, "王芳"sv, "张伟"sv, "刘洋"sv};

// The longest list; fitting names are gathered on the stack.
constexpr size_t kMostNames = 6;

// Picks one name that differs from the current value and fits the column, drawn from the seed. The
// suffix becomes part of the draw's purpose, so two name mutators on the same cell draw
// separately.
Outcome replacedByName(const Target& target, std::span<const std::string_view> names, std::string_view suffix) {
  if (names.empty())
    return mutator::Skipped("nothing says this column holds the kind of name this damage supplies, and that name is "
                            "expected accepted only in such a column");
  std::array<std::string_view, kMostNames> fitting;
  size_t fits = 0;
  bool differs = false;
  for (std::string_view name : names) {
    if (name == target.Value) continue;
    // Set before the length test, so that "already has this name" and "every name is too long" end
    // in different reasons.
    differs = true;
    // The bound keeps the array from overflowing; a list longer than kMostNames would lose its
    // later fitting names without notice.
    if (target.Field.Fits(name) && fits < fitting.size()) fitting[fits++] = name;
  }
  // Reached when no listed name differs from the value, as with "Null" in a surname column, whose
  // list has one entry.
  if (!differs) return mutator::Unfit("the value already is " + target.Value + ", so supplying it changes nothing");
  if (fits == 0)
    return mutator::Skipped("the column allows at most " + std::to_string(target.Field.MaxLength) + " " +
                            target.Field.Unit().Name +
                            ", and every name this damage can supply is longer, so the application would be right "
                            "to refuse it");
  const provider::Suffixed purpose(target.At.Purpose, suffix);
  // The draw is limited to the fitting names, and fits is at least one here. For "Anna Null" in a
  // full-name column with room, only "John Null" remains, so the index is 0.
  const int64_t k = target.Source.IntN(
      seed::CoordinateRef(target.At.Entity, target.At.Row, target.At.Field, purpose.View()),
      static_cast<int64_t>(fits));
  return mutator::Done(std::string(fitting[static_cast<size_t>(k)]));
}

}  // namespace

// An unknown or empty part yields an empty span, which replacedByName turns into a skip.
std::span<const std::string_view> nameLists::For(const recipe::NamePart& part) const {
  if (part == "given") return given;
  if (part == "surname") return surnames;
  if (part == "full") return whole;
  return {};
}

const nameLists& apostropheNames() {
  // Given names have no entry, so a given-name column is skipped. The spans point at constants of
  // static storage, so the returned reference stays valid for the whole program.
  static constexpr nameLists lists{{}, kApostropheSurnames, kApostropheWhole};
  return lists;
}

const nameLists& diacriticNames() {
  static constexpr nameLists lists{kDiacriticsGiven, kDiacriticsSurnames, kDiacriticsWhole};
  return lists;
}

const nameLists& nullSurnameNames() {
  // A column of given names is skipped here too, since the name at issue is a surname.
  static constexpr nameLists lists{{}, kNullSurnames, kNullWhole};
  return lists;
}

const nameLists& cjkNames() {
  static constexpr nameLists lists{kCJKGiven, kCJKSurnames, kCJKWhole};
  return lists;
}

// The column's name part selects the list, so a surname column never receives a full name.
Outcome nameApostrophe::Damage(const Target& target) const {
  return replacedByName(target, apostropheNames().For(target.Field.NamePart), ":name-apostrophe");
}

Outcome nameDiacritics::Damage(const Target& target) const {
  return replacedByName(target, diacriticNames().For(target.Field.NamePart), ":name-diacritics");
}

Outcome nameNullSurname::Damage(const Target& target) const {
  return replacedByName(target, nullSurnameNames().For(target.Field.NamePart), ":name-null-surname");
}

Outcome nameCJK::Damage(const Target& target) const {
  return replacedByName(target, cjkNames().For(target.Field.NamePart), ":name-cjk");
}

}  // namespace vesk::mutators
