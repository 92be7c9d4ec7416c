// Schemes and samples made up for the inference tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/app/corrupt/loop.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::infer::testing {

// A scheme that accepts what its test says.
class Fake : public provider::Provider {
 public:
  Fake(std::string id, std::function<bool(std::string_view)> accepts, bool checkDigit = true)
      : id_(std::move(id)), accepts_(std::move(accepts)), checkDigit_(checkDigit) {}
  std::vector<capability::Name> Capabilities() const override {
    if (checkDigit_) return {capability::kIdentifierCheckDigit};
    return {};
  }
  fault::Result<std::string> Generate(const provider::Request&) const override {
    return fault::Fail(fault::Plain("fake: generates nothing"));
  }
  std::string_view ID() const override { return id_; }
  provider::Verdict Validate(std::string_view v) const override {
    return accepts_(v) ? provider::Accepted() : provider::Refused("no");
  }

 private:
  std::string id_;
  std::function<bool(std::string_view)> accepts_;
  bool checkDigit_;
};

class Narrow final : public Fake, public provider::Narrower {
 public:
  Narrow(std::string id, std::function<bool(std::string_view)> accepts,
         std::vector<std::shared_ptr<const provider::Provider>> within)
      : Fake(std::move(id), std::move(accepts)), within_(std::move(within)) {}
  std::vector<std::shared_ptr<const provider::Provider>> Within() const override { return within_; }

 private:
  std::vector<std::shared_ptr<const provider::Provider>> within_;
};

// Values written g + YYYYMMDD + anything: g is f or m (any other letter reads
// no gender), and a month of 00 reads no date.
class Encoding final : public Fake, public provider::GenderEncoder, public provider::DateEncoder {
 public:
  explicit Encoding(std::string id = "XX.person") : Fake(std::move(id), written) {}
  std::optional<provider::Gender> EncodedGender(std::string_view v) const override {
    if (v.empty()) return std::nullopt;
    if (v[0] == 'f') return std::string(provider::kFemale);
    if (v[0] == 'm') return std::string(provider::kMale);
    return std::nullopt;
  }
  fault::Result<std::string> WithGender(std::string_view v, std::string_view) const override { return std::string(v); }
  std::optional<provider::Date> EncodedDate(std::string_view v) const override {
    if (!written(v)) return std::nullopt;
    const provider::Date d{std::stoi(std::string(v.substr(1, 4))), std::stoi(std::string(v.substr(5, 2))),
                           std::stoi(std::string(v.substr(7, 2)))};
    if (d.Month == 0) return std::nullopt;
    return d;
  }
  fault::Result<std::string> WithDate(std::string_view v, provider::Date) const override { return std::string(v); }

 private:
  static bool written(std::string_view v) {
    if (v.size() < 9 || (v[0] != 'f' && v[0] != 'm' && v[0] != 'u')) return false;
    for (size_t i = 1; i < 9; ++i) {
      if (v[i] < '0' || v[i] > '9') return false;
    }
    return true;
  }
};

// Lets the work go on for a number of questions, then stops it.
class Halt final : public corrupt::Halt {
 public:
  explicit Halt(int allowed = -1) : allowed_(allowed) {}
  fault::Status Stopped() override {
    ++asked;
    if (allowed_ >= 0 && asked > allowed_) return fault::Fail(fault::New(fault::Kind::Terminated, "terminated"));
    return {};
  }
  int asked = 0;

 private:
  int allowed_;
};

// A sample of every value, records numbered from 1; blank values are counted
// and left out as the survey does.
inline dataset::Sample SampleOf(std::string field, const std::vector<std::string>& values) {
  dataset::Sample s;
  s.Field = std::move(field);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].find_first_not_of(" \t") == std::string::npos) {
      ++s.Empty;
      continue;
    }
    ++s.NonEmpty;
    s.Values.push_back(values[i]);
    s.Rows.push_back(static_cast<int64_t>(i + 1));
  }
  return s;
}

}  // namespace vesk::infer::testing
