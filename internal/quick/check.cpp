// Judging a quick request before anything is produced.
#include <algorithm>
#include <string>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/domain/provider/provider.h"
#include "internal/quick/quick.h"
#include "internal/text/text.h"

namespace vesk::quick {
namespace {

Refusal refusal(RefusalKind kind, std::string value) {
  Refusal r;
  r.Kind = kind;
  r.Value = std::move(value);
  return r;
}

// The embedded locales, in their own order, in which the generator can produce.
std::vector<std::string> producingLocales(const values::Source& src, std::string_view generator) {
  std::vector<std::string> out;
  for (auto& locale : values::Locales()) {
    if (src.CanProduce(generator, locale).Yes) out.push_back(std::move(locale));
  }
  return out;
}

// Every generator that reads the role in the source's locale, in name order.
std::vector<std::string> readersOf(const values::Source& src, std::string_view role) {
  std::vector<std::string> out;
  for (auto& name : src.Names()) {
    if (src.ReadsRole(name, role)) out.push_back(std::move(name));
  }
  return out;
}

// Every generator that takes a setting of the name, in name order.
std::vector<std::string> takersOf(const values::Source& src, std::string_view setting) {
  std::vector<std::string> out;
  for (auto& name : src.Names()) {
    const auto taken = src.SettingsOf(name);
    if (std::find(taken.begin(), taken.end(), setting) != taken.end()) out.push_back(std::move(name));
  }
  return out;
}

// The request's settings in byte order of their names (the map's own order).
Refusal checkSettings(const values::Source& src, const Request& req) {
  const auto taken = src.SettingsOf(req.Generator);
  for (const auto& [name, value] : req.Settings) {
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
      Refusal r = refusal(RefusalKind::SettingNotRead, req.Generator);
      r.Setting = name;
      r.Allowed = takersOf(src, name);
      return r;
    }
    if (auto ok = src.CheckSetting(req.Generator, name, value); !ok) {
      Refusal r = refusal(RefusalKind::SettingRefused, value);
      r.Setting = name;
      r.Reason = std::move(ok.error());
      return r;
    }
  }
  return {};
}

}  // namespace

Refusal CheckCount(int64_t count) {
  if (count < FewestAtOnce) return refusal(RefusalKind::CountNotPositive, std::to_string(count));
  return {};
}

std::pair<int64_t, Refusal> CountFrom(std::string_view text) {
  auto n = text::ParseInt(text);
  if (!n) return {0, refusal(RefusalKind::CountNotWhole, std::string(text))};
  return {*n, Refusal{}};
}

Refusal Check(const Request& req) {
  const values::Source src = values::New(req.Locale, req.Seed);

  if (!src.Known(req.Generator)) {
    Refusal r = refusal(RefusalKind::UnknownGenerator, req.Generator);
    r.Allowed = src.Names();
    return r;
  }
  if (Refusal r = CheckCount(req.Count); r.Refused()) return r;
  // A generator whose values follow the locale has nothing to follow in a
  // locale this build does not embed, whatever else it could produce.
  const auto embedded = values::Locales();
  const bool unknownLocale = std::find(embedded.begin(), embedded.end(), src.Locale()) == embedded.end();
  if (!src.CanProduce(req.Generator, src.Locale()).Yes || (unknownLocale && src.DependsOnLocale(req.Generator))) {
    Refusal r = refusal(RefusalKind::Unavailable, req.Generator);
    r.Locale = req.Locale;
    r.Allowed = producingLocales(src, req.Generator);
    return r;
  }
  for (const auto& [role, value] : req.Agrees) {
    if (!src.ReadsRole(req.Generator, role)) {
      Refusal r = refusal(RefusalKind::RoleNotRead, req.Generator);
      r.Role = role;
      r.Locale = req.Locale;
      r.Allowed = readersOf(src, role);
      return r;
    }
  }
  if (auto it = req.Agrees.find(std::string(provider::kRoleGender)); it != req.Agrees.end()) {
    if (!provider::ParseGender(it->second)) {
      Refusal r = refusal(RefusalKind::UnreadableGender, it->second);
      r.Role = provider::kRoleGender;
      r.Allowed = AcceptedGenders();
      return r;
    }
  }
  if (auto it = req.Agrees.find(std::string(provider::kRoleBirthDate)); it != req.Agrees.end()) {
    if (!text::ParseISODate(it->second)) {
      Refusal r = refusal(RefusalKind::UnreadableDate, it->second);
      r.Role = provider::kRoleBirthDate;
      return r;
    }
  }
  return checkSettings(src, req);
}

}  // namespace vesk::quick
