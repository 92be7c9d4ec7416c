/*
 * Times a search for the middle of a value, a mutator lookup by identifier, and then the damage of
 * one cell by a range of mutators. A captured benchmark pairs an identifier with a cell: Cell
 * fills the target, and BM_Damage looks the mutator up, tries it once untimed and then repeats it
 * row by row. The capture macro puts its arguments inside the function it registers, so Cell is
 * evaluated again at each run and the row starts from 0. The shared providers and the sample name
 * sit at namespace scope, where that function can reach them.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/mutators/position.h"
#include "internal/adapter/provider/intl/intl.h"
#include "internal/adapter/provider/pl/pesel.h"
#include "internal/adapter/provider/us/ssn.h"

namespace {

using vesk::mutator::Parameters;
using vesk::mutator::Target;

// The middle of a value is sought once per insertion damage, for every cell
// that damage falls on.
void BM_MiddleOf(benchmark::State& state) {
  // Argument 0 takes the name, 31 characters in 35 bytes since four of its letters need two bytes
  // in UTF-8. Argument 1 takes plain ASCII, 29 characters in 29 bytes.
  const std::string value = state.range(0) == 0 ? "Katarzyna Wiśniewska-Żółkiewska" : "jan.kowalski.1984@example.com";
  for (auto _ : state) benchmark::DoNotOptimize(vesk::mutators::middleOf(value));
  // size() counts bytes, so the name adds 35 an iteration and not 31.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_MiddleOf)->Arg(0)->Arg(1);

void BM_Lookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vesk::mutators::Lookup("UNI.zero_width.space"));
}
BENCHMARK(BM_Lookup);

// One cell as the damaging writer hands it over, with the catalog's defaults.
Target Cell(std::string value, Parameters params, std::shared_ptr<const vesk::provider::Provider> scheme = nullptr,
            std::string part = "") {
  Target t;
  t.Value = std::move(value);
  t.Field.Name = "column";
  t.Field.NamePart = std::move(part);
  // The length counts as declared by this flag together with the number; kName, at 20 characters,
  // is well within it.
  t.Field.HasMaxLength = true;
  t.Field.MaxLength = 40;
  t.At = {"customer", 0, "column", "corrupt"};
  // A fixed seed text keeps the source the same from run to run, so that timings compare like with
  // like.
  t.Source = vesk::seed::Source("benchmark seed");
  t.Provider = std::move(scheme);
  t.Params = std::move(params);
  return t;
}

// Damage of one mutator, a cell per iteration at successive rows, so that
// the seeded ones draw afresh each time.
void BM_Damage(benchmark::State& state, std::string_view id, Target target) {
  const vesk::mutator::Mutator* m = vesk::mutators::Lookup(id);
  // The null test comes first, as the trial call goes through the pointer. Without the trial, a
  // mutator that declines the cell would be timed as if it had damaged it.
  if (m == nullptr || !m->Damage(target).Applied()) {
    state.SkipWithError("the damage is not applied to this cell");
    return;
  }
  for (auto _ : state) {
    auto o = m->Damage(target);
    benchmark::DoNotOptimize(o);
    // The target was taken by value, so moving the row on changes this run's copy alone.
    ++target.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
}

// Shared by the cells below: a target holds a reference to its provider and copies none of its
// data.
const auto kPESEL = std::make_shared<vesk::pl::PESEL>();
const auto kSSN = std::make_shared<vesk::us::SSN>();
const auto kISBN = std::make_shared<vesk::intl::ISBN>();
const std::string kName = "Katarzyna Wiśniewska";

// Parameter values are spelled with their type, here and below, because a bare literal would
// arrive as a character array or an int.
BENCHMARK_CAPTURE(BM_Damage, string_in_numeric, "L2.type.string_in_numeric",
                  Cell("1250", {{"value", std::string("n/a")}}));
BENCHMARK_CAPTURE(BM_Damage, exceeds_maxlength, "L2.string.exceeds_maxlength",
                  Cell(kName, {{"overshoot", int64_t{1}}, {"unit", std::string("characters")}}));
BENCHMARK_CAPTURE(BM_Damage, string_empty, "L2.string.empty", Cell(kName, {}));
// The number starts out valid: the weights 1, 3, 7, 9 over its first ten digits sum to 278, so the
// check digit is 10 - 8 = 2, which is its last digit.
BENCHMARK_CAPTURE(BM_Damage, off_by_one, "L3.checksum.off_by_one",
                  Cell("08282298762", {{"position", std::string("last")}}, kPESEL));
BENCHMARK_CAPTURE(BM_Damage, transposed_digits_pesel, "L3.checksum.transposed_digits",
                  Cell("08282298762", {{"position", std::string("random")}}, kPESEL));
// The same mutator on 13 digits instead of 11, under another checksum. Weights 1 and 3 in turn
// give 128 over the first twelve digits, so the check digit is 2 here too.
BENCHMARK_CAPTURE(BM_Damage, transposed_digits_isbn, "L3.checksum.transposed_digits",
                  Cell("9788374951012", {{"position", std::string("random")}}, kISBN));
BENCHMARK_CAPTURE(BM_Damage, range_unassigned, "L3.range.unassigned",
                  Cell("666-12-3456", {{"target", std::string("structurally_never_issued")}}, kSSN));
// The digits 082822 read as 22 August 2008, since a PESEL adds 20 to the month for births from
// 2000 to 2099.
BENCHMARK_CAPTURE(BM_Damage, national_id_vs_birthdate, "L4.coherence.national_id_vs_birthdate",
                  Cell("08282298762", {{"drift_years", int64_t{5}}}, kPESEL));
// The tenth digit carries the sex, and 4, being even, stands for female.
BENCHMARK_CAPTURE(BM_Damage, national_id_vs_gender, "L4.coherence.national_id_vs_gender",
                  Cell("85011412345", {}, kPESEL));
BENCHMARK_CAPTURE(BM_Damage, emoji_basic, "UNI.emoji.basic", Cell(kName, {{"position", std::string("end")}}));
BENCHMARK_CAPTURE(BM_Damage, emoji_zwj_sequence, "UNI.emoji.zwj_sequence", Cell(kName, {}));
BENCHMARK_CAPTURE(BM_Damage, zero_width_space, "UNI.zero_width.space",
                  Cell(kName, {{"position", std::string("middle")}}));
BENCHMARK_CAPTURE(BM_Damage, nfc_vs_nfd, "UNI.normalization.nfc_vs_nfd", Cell(kName, {{"form", std::string("NFD")}}));
// The NFD damage of a value of 20, 40 and 80 KB: a letter and its combining
// marks out of canonical order.
void BM_NFDOfMarks(benchmark::State& state) {
  std::string value = "a";
  // One pair is four bytes, hence the division: argument 20 gives 5,000 pairs, or 20,000 bytes
  // after the letter. Acute has combining class 230 and dot below 220, so every pair has to be
  // reordered.
  for (int64_t i = 0; i < state.range(0) * 1000 / 4; ++i) value += "\xcc\x81\xcc\xa3";
  BM_Damage(state, "UNI.normalization.nfc_vs_nfd", Cell(std::move(value), {{"form", std::string("NFD")}}));
}
// Lengths double, so a linear cost doubles from one to the next, while a quadratic one would grow
// fourfold.
BENCHMARK(BM_NFDOfMarks)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Damage, non_idempotent, "UNI.normalization.non_idempotent", Cell(kName, {}));
BENCHMARK_CAPTURE(BM_Damage, turkish_dotless_i, "UNI.case.turkish_dotless_i", Cell(kName, {}));
// The null provider is written out to reach the last argument, the name part, which the cells
// above leave empty.
BENCHMARK_CAPTURE(BM_Damage, name_apostrophe, "REV.name.apostrophe", Cell("Nowak", {}, nullptr, "surname"));
BENCHMARK_CAPTURE(BM_Damage, name_diacritics, "REV.name.diacritics", Cell("Nowak", {}, nullptr, "surname"));
BENCHMARK_CAPTURE(BM_Damage, name_null_surname, "REV.name.null_surname", Cell("Nowak", {}, nullptr, "surname"));
BENCHMARK_CAPTURE(BM_Damage, name_cjk, "REV.name.cjk", Cell("Anna Nowak", {}, nullptr, "full"));

}  // namespace
