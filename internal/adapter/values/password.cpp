// Passwords of 12 to 16 characters that hold every character class, in a
// seeded order, and never begin with a character a spreadsheet reads as the
// start of a formula.
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "internal/adapter/values/registry.h"

namespace vesk::values {
namespace {

constexpr std::array<std::string_view, 4> kClasses = {
    "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", "!#$%&*+-=?@^_"};
// Holds the four classes of kClasses joined in order, 26 + 26 + 10 + 13 = 75 characters. A change
// to one has to be made in the other, and a change of size or order shifts what existing seeds
// draw.
constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&*+-=?@^_";
static_assert(kAlphabet.size() == 75);
constexpr std::string_view kFormulaStarts = "=+-@";

// A suffix such as ":char:12", put together on the stack.
class numbered {
 public:
  // The longest head here, ":shuffle:", takes 9 characters and an int64_t at most 20, so 32 are
  // enough. The view points into this object's own room_, so it may be used only while the object
  // lives; the temporaries below last until their draw is done.
  numbered(std::string_view head, int64_t n) {
    head.copy(room_.data(), head.size());
    const auto end = std::to_chars(room_.data() + head.size(), room_.data() + room_.size(), n).ptr;
    view_ = std::string_view(room_.data(), static_cast<size_t>(end - room_.data()));
  }
  std::string_view View() const { return view_; }

 private:
  std::array<char, 32> room_;
  std::string_view view_;
};

char drawFrom(const Source& src, const generate::Request& req, std::string_view part, std::string_view alphabet) {
  return alphabet[static_cast<size_t>(drawAt(src, req, part, static_cast<int64_t>(alphabet.size())))];
}

}  // namespace

std::span<const std::string_view> passwordClasses() { return kClasses; }
std::string_view passwordAlphabet() { return kAlphabet; }

fault::Result<std::string> password(const Source& src, const generate::Request& req) {
  int64_t longest = passwordLongest;
  if (req.HasMaxLength && req.MaxLength < longest) longest = req.MaxLength;
  // The floor must not be below the number of classes, because the first loop writes one place for
  // each class.
  if (longest < passwordFloor) {
    return fault::Fail(fault::New(fault::Kind::Config,
                                  "a password holds a lowercase letter, an uppercase letter, a digit and a symbol, "
                                  "so it needs at least " +
                                      std::to_string(passwordFloor) + " characters, and " + req.At.Field +
                                      " accepts " + std::to_string(req.MaxLength))
                           .DoInstead("raise max_length to " + std::to_string(passwordFloor) + " or more"));
  }
  // A limit under the usual shortest length fixes the length: with a limit of 9 both ends are 9
  // and the draw has one outcome.
  const int64_t shortest = std::min(longest, passwordShortest);
  const int64_t length = shortest + drawAt(src, req, ":length", longest - shortest + 1);

  std::string out(static_cast<size_t>(length), ' ');
  for (size_t i = 0; i < kClasses.size(); ++i) {
    out[i] = drawFrom(src, req, numbered(":class:", static_cast<int64_t>(i)).View(), kClasses[i]);
  }
  for (int64_t at = static_cast<int64_t>(kClasses.size()); at < length; ++at) {
    out[static_cast<size_t>(at)] = drawFrom(src, req, numbered(":char:", at).View(), kAlphabet);
  }
  // A Fisher-Yates shuffle. Place n may swap with itself, hence the bound n + 1. Without it the
  // first four places would always show the classes in order.
  for (int64_t n = length - 1; n >= 1; --n) {
    const int64_t j = drawAt(src, req, numbered(":shuffle:", n).View(), n + 1);
    std::swap(out[static_cast<size_t>(n)], out[static_cast<size_t>(j)]);
  }
  // This runs after the shuffle, which decides the first character. A swap only moves characters,
  // so every class is still present: "=a7B" becomes "a=7B".
  if (kFormulaStarts.find(out[0]) != std::string_view::npos) {
    // The lowercase letter guarantees a character that is not a symbol.
    const std::string_view symbols = kClasses[3];
    for (size_t i = 1; i < out.size(); ++i) {
      if (symbols.find(out[i]) == std::string_view::npos) {
        std::swap(out[0], out[i]);
        break;
      }
    }
  }
  return out;
}

}  // namespace vesk::values
