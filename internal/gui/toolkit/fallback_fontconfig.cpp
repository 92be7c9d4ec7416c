// The Linux finder: fontconfig is asked for the character and the look, as
// the desktop's own programs ask it.
#include <fontconfig/fontconfig.h>

#include "internal/gui/toolkit/fallback.h"

namespace vesk::toolkit {
namespace {

// The most faces one answer names; the engine takes the first that has the
// character and keeps the others for its neighbours.
constexpr int kAnswers = 4;

class FontconfigFinder : public FallbackFinder {
 public:
  ~FontconfigFinder() override {
    if (config_ != nullptr) FcConfigDestroy(config_);
  }

  std::vector<FaceFile> Candidates(char32_t cp, const FaceWish& wish) override {
    // Loaded on the first character the embedded faces lack, so a window of
    // Latin text never pays for it.
    if (config_ == nullptr && !failed_) {
      config_ = FcInitLoadConfigAndFonts();
      failed_ = config_ == nullptr;
    }
    if (config_ == nullptr) return {};
    std::vector<FaceFile> out;
    if (wish.colour) Ask(cp, wish, true, out);
    Ask(cp, wish, false, out);
    return out;
  }

 private:
  void Ask(char32_t cp, const FaceWish& wish, bool colour, std::vector<FaceFile>& out) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(cp));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    const char* family = colour ? "emoji" : wish.monospace ? "monospace" : "sans-serif";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (colour) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, wish.bold ? FC_WEIGHT_DEMIBOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, wish.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
    if (sorted != nullptr) {
      int taken = 0;
      for (int i = 0; i < sorted->nfont && taken < kAnswers; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp)) continue;
        FcBool is_colour = FcFalse;
        if (colour && (FcPatternGetBool(font, FC_COLOR, 0, &is_colour) != FcResultMatch || !is_colour)) continue;
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FaceFile face{reinterpret_cast<const char*>(file), index};
        bool seen = false;
        for (const auto& f : out) seen = seen || f == face;
        if (seen) continue;
        out.push_back(std::move(face));
        ++taken;
      }
      FcFontSetDestroy(sorted);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
  }

  FcConfig* config_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<FallbackFinder> SystemFallbacks() { return std::make_unique<FontconfigFinder>(); }

}  // namespace vesk::toolkit
