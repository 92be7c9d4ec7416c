// The value source: the table of the 25 named generators and the record that
// answers every question about them and produces values for one locale and
// one seed. The generation engine sees it as its Values, the damage engine as
// its Providers; quick values and the front ends call it directly.
//
// The table is built once, on first use, and never changes afterwards, so
// every operation may be called from any thread; copies of one Source share
// its cache of fitted lists, which guards itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/damage/providers.h"
#include "internal/domain/provider/provider.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::values {

class fittedLists;

// What the recipe reader asks of the generators about the settings written
// under a field.
class Settings {
 public:
  virtual ~Settings() = default;
  // No failure when value is usable for the setting name of generator.
  virtual fault::Status CheckSetting(std::string_view generator, std::string_view name,
                                     std::string_view value) const = 0;
  // The names of the settings generator takes, sorted; empty for none and
  // for a name that is no generator.
  virtual std::vector<std::string> SettingsOf(std::string_view generator) const = 0;
};

class Source final : public generate::Values, public damage::Providers, public Settings {
 public:
  const std::string& Locale() const { return locale_; }
  const seed::Source& Seed() const { return seed_; }
  // The cache shared by this source and its copies; null for a source made
  // without one, which fits lists afresh on every draw.
  fittedLists* Fitted() const { return fitted_.get(); }

  // Registry questions. None draws or fails; a name outside the registry gets
  // the empty answer.
  bool Known(std::string_view generator) const override;
  // All 25 names, sorted by bytes.
  std::vector<std::string> Names() const override;
  std::optional<std::string> RoleOf(std::string_view generator) const override;
  // In this source's locale, sorted.
  std::vector<std::string> RolesRead(std::string_view generator) const override;
  bool ReadsRole(std::string_view generator, std::string_view role) const;
  std::optional<std::string> TypeOf(std::string_view generator) const override;
  bool ProducesType(std::string_view type) const override;
  std::vector<std::string> FilledTypes() const;
  std::optional<std::string> FillerOf(std::string_view type) const;
  std::optional<std::string> TopicOf(std::string_view generator) const;
  std::optional<std::string> NamePartOf(std::string_view generator) const;
  bool DependsOnLocale(std::string_view generator) const;
  // The identifier of the scheme behind the generator.
  std::optional<std::string> ProviderOf(std::string_view generator) const;
  // The countries of the scheme behind the generator, when it is limited to some.
  std::vector<std::string> CountriesOf(std::string_view generator) const;
  std::shared_ptr<const provider::Provider> ProviderNamed(std::string_view scheme) const override;
  // Every scheme of the registry once, sorted by identifier.
  std::vector<std::shared_ptr<const provider::Provider>> Schemes() const;
  // In the locale given, not the source's own; an empty locale is "en-US".
  // A generator outside the registry answers yes.
  generate::Judged CanProduce(std::string_view generator, std::string_view locale) const override;

  // Generator settings.
  // Sorted by bytes; empty for a generator without settings or outside the registry.
  std::vector<std::string> SettingsOf(std::string_view generator) const override;
  std::optional<std::string> SettingDefault(std::string_view generator, std::string_view name) const;
  // The declared check's failure unchanged; CONFIG for a setting the generator does not take.
  fault::Status CheckSetting(std::string_view generator, std::string_view name,
                             std::string_view value) const override;
  // Every setting name of every generator, once each, sorted by bytes.
  std::vector<std::string> SettingNames() const;

  // Producing and judging one value of one field.
  fault::Result<std::string> Produce(const generate::Request& req) const override;
  fault::Status TypeFits(const generate::Request& req) const override;
  generate::Judged Accepts(const generate::Request& req, std::string_view value) const override;
  std::optional<generate::Domain> DomainOf(const generate::Request& req) const override;
  generate::Shape ShapeOf(const generate::Request& req) const override;
  // A field's values for a whole table, settled once: the same values as
  // Produce, with the maker, the span and the lists found ahead.
  std::unique_ptr<generate::FieldValues> Settle(const generate::Request& field) const override;

 private:
  friend Source New(std::string_view locale, std::string_view from);
  Source(std::string locale, seed::Source seed, std::shared_ptr<fittedLists> fitted)
      : locale_(std::move(locale)), seed_(std::move(seed)), fitted_(std::move(fitted)) {}

  std::string locale_;
  seed::Source seed_;
  std::shared_ptr<fittedLists> fitted_;
};

// A source for the locale ("en-US" when empty) and the seed text, kept as
// given (an empty seed stays empty), with a new, empty cache.
Source New(std::string_view locale, std::string_view from);

// The locales the build has lists for.
std::vector<std::string> Locales();

}  // namespace vesk::values
