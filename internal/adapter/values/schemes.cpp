// The generators that stand for an identifier scheme with a twist of their
// own (the postal code, the BIC), and the two lists that need no embedded
// file: the published test card numbers and the currency codes.
#include <array>
#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"
#include "internal/adapter/provider/us/postal.h"
#include "internal/adapter/values/registry.h"

namespace vesk::values {
namespace {

// ISO 4217 codes of currencies in use; funds, metals, drawing rights, the
// test code and the code for no currency are left out.
constexpr std::array<std::string_view, 155> kCurrencyCodes = {
    "AED", "AFN", "ALL", "AMD", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BHD", "BIF", "BMD",
    "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHF", "CLP", "CNY", "COP", "CRC",
    "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL",
    "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HTG", "HUF", "IDR", "ILS", "INR", "IQD", "IRR",
    "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP",
    "LKR", "LRD", "LSL", "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR", "MWK",
    "MXN", "MYR", "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR",
    "PLN", "PYG", "QAR", "RON", "RSD", "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLE",
    "SOS", "SRD", "SSP", "STN", "SVC", "SYP", "SZL", "THB", "TJS", "TMT", "TND", "TOP", "TRY", "TTD", "TWD",
    "TZS", "UAH", "UGX", "USD", "UYU", "UZS", "VED", "VES", "VND", "VUV", "WST", "XAF", "XCD", "XCG", "XOF",
    "XPF", "YER", "ZAR", "ZMW", "ZWG"};

struct cardList {
  std::vector<std::string> numbers;
  std::vector<std::string_view> views;
};

const cardList& cards() {
  static const cardList made = [] {
    cardList c;
    c.numbers = intl::Card::Published();
    for (const auto& n : c.numbers) c.views.emplace_back(n);
    return c;
  }();
  return made;
}

}  // namespace

std::span<const std::string_view> currencyCodes() { return kCurrencyCodes; }

corpus::Entries cardEntries() { return cards().views; }

fault::Result<std::string> postalCode(const Source& src, const generate::Request& req) {
  if (src.Locale().substr(0, 2) == "pl") {
    return fault::Fail(fault::New(fault::Kind::Config, "this build has no register of postal codes for " + src.Locale() +
                                                           ", so a postal code cannot be produced there"));
  }
  static const us::Postal scheme;
  return scheme.Generate(provider::Request{src.Seed(), req.At, req.Agrees});
}

fault::Result<std::string> bic(const Source& src, const generate::Request& req) {
  const std::string& locale = src.Locale();
  const size_t dash = locale.rfind('-');
  const intl::BIC scheme(dash == std::string::npos ? std::string() : locale.substr(dash + 1));
  return scheme.Generate(provider::Request{src.Seed(), req.At, req.Agrees});
}

fault::Result<listing> cardNumbers(const Source&, const generate::Request&) {
  return listing{cardEntries(), "the published test card numbers", "card"};
}

fault::Result<listing> currencies(const Source&, const generate::Request&) {
  return listing{currencyCodes(), "the ISO 4217 currency codes", "currency"};
}

}  // namespace vesk::values
