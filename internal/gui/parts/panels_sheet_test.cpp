// The choice panel in each of its three forms, open over a window: a plain
// chooser's list, the grouped list with its search field, headings and foot,
// and the compact suggestion list with its details cut to the width. Drawn
// through the GL painter under Xvfb and compared with the reference a person
// has looked at (testdata/panels.png; VESK_PANELS_SHEET_WRITE names a file
// to write this run's picture to).
#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/panel.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/picture/shooting.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::Object;

constexpr float Width = 900;
constexpr float Height = 620;

// The quick-values screen's generators, in its five groups.
std::vector<Choice> Generators() {
  const struct {
    const char* value;
    const char* detail;
    const char* note;
    const char* group;
  } rows[] = {
      {"currency", "Currency code (ISO 4217)", "", "International"},
      {"email", "Email address that reaches nobody", "", "International"},
      {"uuid", "Random unique ID (UUID)", "", "International"},
      {"first_name", "Given name", "PL US", "People"},
      {"last_name", "Family name", "PL US", "People"},
      {"gender", "Female or male", "", "People"},
      {"birth_date", "Date of birth", "", "People"},
      {"pesel", "National ID number", "PL", "People"},
      {"ssn", "Social Security number", "US", "People"},
      {"pl_id_card", "Identity card number", "PL", "People"},
      {"city", "City or town", "PL US", "Places"},
      {"region", "Province (voivodeship)", "PL", "Places"},
      {"postal_code", "ZIP code", "PL US", "Places"},
      {"iban", "Bank account number", "PL", "Accounts"},
      {"bic", "Test bank code (BIC/SWIFT)", "", "Accounts"},
      {"aba", "Bank routing number", "US", "Accounts"},
      {"card", "Test payment card number", "", "Accounts"},
      {"password", "Password in plain text", "", "Accounts"},
      {"nip", "Tax identification number", "PL", "Commerce"},
      {"regon", "Business register number", "PL", "Commerce"},
      {"ean", "Product barcode number", "", "Commerce"},
      {"isbn", "Book number", "", "Commerce"},
      {"sku", "Product stock code (SKU)", "", "Commerce"},
      {"imei", "Mobile device number", "", "Commerce"},
      {"vin", "Vehicle ID number", "", "Commerce"},
  };
  std::vector<Choice> out;
  for (const auto& r : rows) out.push_back({r.value, r.detail, r.note, r.group});
  return out;
}

// A caption and, under it, the control at its place.
std::shared_ptr<toolkit::Container> Scene(const std::string& caption, const Object& control, float width) {
  auto root = toolkit::NewWithoutLayout({paint::Caption(caption), control});
  root->Objects()[0]->Move({24, 20});
  root->Objects()[0]->Resize({600, 16});
  control->Move({24, 44});
  control->Resize({width, 34});
  return root;
}

class PanelsSheet : public picture::Shooting<screentest::Shooter> {
 protected:
  void SetUp() override { Open({Width, Height}); }
};

TEST_F(PanelsSheet, EachFormOpenMatchesItsReference) {
  if (window->GetCanvas().Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  std::vector<toolkit::Bitmap> parts;

  // Plain: a chooser of output formats, its chosen row marked, the keyboard
  // one row further down.
  auto format = NewSelect({"csv", "json", "sql", "yaml lines", "parquet"}, nullptr);
  format->SetSelected("json");
  window->SetContent(Scene("Plain list: a chooser of options", format, 220));
  format->Open();
  format->Panel()->TypedKey({"Down"});
  parts.push_back(Frame());
  format->ClosePanel();

  // Grouped: the quick-values screen's generators and words, searched.
  auto kinds = NewSelect({}, nullptr);
  kinds->SetChoices(Generators(), {"Type to filter, for example pesel or bank", "kinds", "%d of %d match",
                                   "Enter to pick", "Nothing matches. Try a shorter word, or a country."});
  kinds->SetSelected("email");
  window->SetContent(Scene("Grouped list: search field, headings and counts", kinds, 260));
  kinds->Open();
  for (char32_t c : std::u32string(U"number")) window->GetCanvas().TypeRune(c);
  parts.push_back(Frame());
  kinds->ClosePanel();

  // Compact: the editor's suggestions under a field, details cut to fit.
  auto field = NewFieldEntry();
  field->SetText("generator: ");
  auto dressed = Field(field);
  auto scene = Scene("Compact list: the editor's suggestions", dressed, 360);
  window->SetContent(scene);
  auto panel = NewSuggestionPanel(Generators(), nullptr, nullptr);
  const auto at = *window->GetCanvas().AbsolutePositionOf(*dressed);
  const Placed placed = Place(window->GetCanvas().GetSize(), at, dressed->GetSize(), {300, panel->ContentHeight()},
                              panel->MinSize().height);
  const float height = panel->Fitted(placed.size.height);
  auto overlay = toolkit::NewWithoutLayout({panel});
  window->GetCanvas().AddOverlay(overlay);
  panel->Move(placed.at);
  panel->Resize({placed.size.width, height});
  panel->FitDetails(placed.size.width);
  panel->MoveCurrent(+1);
  parts.push_back(Frame());

  EXPECT_EQ(screentest::LikeReference(screentest::Stack(parts), "testdata/panels.png", "VESK_PANELS_SHEET_WRITE",
                                      "vesk-panels-actual.png"),
            "");
}

}  // namespace
}  // namespace vesk::parts
