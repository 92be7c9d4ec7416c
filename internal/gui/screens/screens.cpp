/*
 * Builds the brand shown in the sidebar and the fixed sample texts for the catalogue of controls.
 * WindowBrand starts from Brand and adds nothing but links, so name, version and promise are the
 * same in both. Nothing is kept between calls; each call returns a fresh value.
 */
#include "internal/gui/screens/screens.h"

#include "internal/version/version.h"

namespace vesk::screens {

shell::Brand Brand(const i18n::Catalogue& text) {
  return {text.T("window.title"), "v" + version::Current().Tool, text.T("sidebar.offline"), {}};
}

shell::Brand WindowBrand(const i18n::Catalogue& text, std::shared_ptr<outward::Desktop> desktop, background::Read read,
                         outward::Refused refused) {
  shell::Brand brand = Brand(text);
  // The arguments are moved into Links and must not be used below. The loop takes each link by
  // mutable reference so its name, icon and action can be moved out, and keeps their order.
  for (auto& link : outward::Links(text, std::move(desktop), std::move(read), std::move(refused))) {
    brand.Links.push_back({std::move(link.Name), std::move(link.Icon), std::move(link.Open)});
  }
  return brand;
}

Samples CatalogueSamples() {
  Samples s;
  s.Word = "Generate";
  s.Long = "Write every table of this recipe into the chosen directory and keep the manifest beside it";
  // The parentheses matter: braces would read 64 as a character and give the two-letter text "@W".
  s.Extreme = std::string(64, 'W');
  s.Lines =
      "entities:\n"
      "  customer:\n"
      "    count: 10\n"
      "    fields:\n"
      "      pesel: {generator: PL.pesel}\n"
      "      last_name: {generator: last_name}\n"
      "      city: {generator: city}\n"
      "      note: {generator: text, length: 400, note: a line longer than any area that shows it}\n"
      "corruption:\n"
      "  layers: [L2, L3]\n"
      "  share: 5";
  s.Values = {"pl-PL", "en-US", "Łódź"};
  s.Table = {
      {"Row", "Field", "Damage"},
      {"1", "pesel", "L3.checksum.off_by_one"},
      {"2", "last_name", "L2.string.empty"},
      {"3", "gender", "L2.coercion.text_to_number"},
      {"4", "quantity", "L2.type.string_in_numeric"},
      {"5", "birth_date", "L2.date.impossible"},
      {"6", "ssn", "L3.sentinel.placeholder_value"},
  };
  return s;
}

}  // namespace vesk::screens
