// Producing the values of a quick request, one row each.
#include <string>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/provider/provider.h"
#include "internal/quick/quick.h"

namespace vesk::quick {

fault::Status Each(const Request& req, const Take& take) {
  const values::Source src = values::New(req.Locale, req.Seed);

  // One request serves every row: Produce never changes it and the agreement
  // is read-only, so only the row moves.
  generate::Request ask;
  ask.Generator = req.Generator;
  ask.At = seed::Coordinate{"quick", FirstRow, req.Generator, "value"};
  ask.Agrees = provider::NewAgreement({req.Agrees.begin(), req.Agrees.end()});
  for (const auto& [name, value] : req.Settings) ask.Settings.push_back({name, value});

  for (int64_t row = FirstRow; row < req.Count; ++row) {
    ask.At.Row = row;
    auto value = src.Produce(ask);
    if (!value) return fault::Fail(std::move(value.error()));
    if (auto ok = take(*value); !ok) return ok;
  }
  return {};
}

fault::Result<std::vector<std::string>> Run(const Request& req) {
  std::vector<std::string> out;
  auto done = Each(req, [&out](std::string_view value) -> fault::Status {
    out.emplace_back(value);
    return {};
  });
  if (!done) return fault::Fail(std::move(done.error()));
  return out;
}

}  // namespace vesk::quick
