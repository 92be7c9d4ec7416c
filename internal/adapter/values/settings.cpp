// Generator settings: which a generator takes, their defaults and checks,
// and the value a generator reads while it produces. The registry is the
// same for every source, so the source's locale and seed play no part.
#include <algorithm>
#include <string>
#include <vector>

#include "internal/adapter/values/registry.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

const setting* declared(std::string_view generator, std::string_view name) {
  const auto* g = Row(generator);
  if (!g) return nullptr;
  for (const auto& s : g->settings) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace

fault::Result<std::string_view> valueIn(const setting& s, const generate::Request& req) {
  std::string_view value = s.fallback;
  for (const auto& p : req.Settings) {
    if (p.Name == s.name) {
      value = p.Value;
      break;
    }
  }
  // The default goes through the check too, so a recipe whose setting was
  // refused cannot produce values either.
  if (auto ok = s.check(value); !ok) return fault::Fail(std::move(ok.error()));
  return value;
}

std::vector<std::string> Source::SettingsOf(std::string_view generator) const {
  std::vector<std::string> names;
  if (const auto* g = Row(generator)) {
    for (const auto& s : g->settings) names.emplace_back(s.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> Source::SettingDefault(std::string_view generator, std::string_view name) const {
  if (const setting* s = declared(generator, name)) return std::string(s->fallback);
  return std::nullopt;
}

fault::Status Source::CheckSetting(std::string_view generator, std::string_view name, std::string_view value) const {
  const setting* s = declared(generator, name);
  if (!s) {
    return fault::Fail(fault::New(fault::Kind::Config,
                                  std::string(generator) + " takes no setting called " + text::Quote(name)));
  }
  return s->check(value);
}

std::vector<std::string> Source::SettingNames() const {
  std::vector<std::string> names;
  for (const auto& g : Rows()) {
    for (const auto& s : g.settings) {
      if (std::find(names.begin(), names.end(), s.name) == names.end()) names.emplace_back(s.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vesk::values
