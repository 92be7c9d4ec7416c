/*
 * Turns choices and typed fields into a seeded request, draws its values in the background and
 * keeps what the screen shows: values, note, command line, rows and aside. A choice goes through
 * draw, where produce first fixes the visible rows, then judge builds and checks the request from
 * them, and an accepted one goes to latest_. The result comes back through drawn, which shows the
 * values or hands the failure to refuse. Text typed into a field is stored and at most marked; it
 * takes effect at the next draw. State changes are reported as bits through tell, and settle
 * reports the answer and the command together, so paths that alter either must end there.
 */
#include "internal/gui/quickview/quickview.h"

#include <algorithm>

#include "internal/commandline/commandline.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/theme/theme.h"
#include "internal/text/text.h"

namespace vesk::quickview {

namespace {

std::string Trimmed(std::string_view s) { return std::string(text::TrimSpace(s)); }

// Returns a pointer into the map, or null when the key is absent, so the map must outlive the
// pointer. Passing a temporary map would leave it dangling.
const std::string* Entry(const std::map<std::string, std::string>& m, const std::string& key) {
  const auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

std::string_view RefusedSays(quick::RefusalKind kind) {
  switch (kind) {
    case quick::RefusalKind::UnknownGenerator:
      return "quick.refused.generator";
    case quick::RefusalKind::RoleNotRead:
      return "quick.refused.role";
    case quick::RefusalKind::UnreadableGender:
      return "quick.refused.gender";
    case quick::RefusalKind::UnreadableDate:
      return "quick.refused.date";
    case quick::RefusalKind::CountNotPositive:
      return "quick.refused.count";
    case quick::RefusalKind::CountNotWhole:
      return "quick.refused.count-shape";
    case quick::RefusalKind::Unavailable:
      return "quick.refused.unavailable";
    case quick::RefusalKind::SettingNotRead:
      return "quick.refused.setting";
    case quick::RefusalKind::SettingRefused:
      return "quick.refused.setting-value";
    case quick::RefusalKind::NotRefused:
      break;
  }
  return "";
}

// Checks the shape alone: 2023-02-31 passes, while 2023-2-31 fails because it has nine characters.
bool WrittenAsDate(std::string_view typed) {
  if (typed.size() != 10) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? typed[i] != '-' : (typed[i] < '0' || typed[i] > '9')) return false;
  }
  return true;
}

namespace {

// Replaces the first "%s" only; a pattern without one comes back unchanged.
std::string Filled(std::string pattern, std::string_view value) {
  if (const size_t at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

}  // namespace

// Empty text is let through so that a field being retyped is not marked at once; produce marks an
// empty count itself when values are asked for. The upper bound is inclusive: with a ceiling of
// 100000, 100000 is fine and 100001 is wrong.
bool CountIsWrong(std::string_view typed) {
  const std::string t = Trimmed(typed);
  if (t.empty()) return false;
  const auto [n, refusal] = quick::CountFrom(t);
  return refusal.Refused() || n <= 0 || n > mostShown;
}

std::string CommandFor(const quick::Request& asked) {
  auto line = commandline::New("quick");
  // A count of 1 is left out of the line; any other count is written, so 10 gives --count 10.
  if (asked.Count != 1) line.Flag("--count", std::to_string(asked.Count));
  line.Flag("--locale", asked.Locale);
  if (const auto* g = Entry(asked.Agrees, "gender")) line.Flag("--gender", *g);
  if (const auto* b = Entry(asked.Agrees, "birth_date")) line.Flag("--birth-date", *b);
  for (const auto& name : quick::SettingNames()) {
    if (const auto* v = Entry(asked.Settings, name)) line.Flag(commandline::Setting(name), *v);
  }
  line.Flag("--seed", asked.Seed);
  line.Argument(asked.Generator);
  return line.String();
}

bool SameRequest(const quick::Request& one, const quick::Request& other) {
  return one.Generator == other.Generator && one.Locale == other.Locale && one.Seed == other.Seed &&
         one.Count == other.Count && one.Agrees == other.Agrees && one.Settings == other.Settings;
}

// Fills the two optional functions before construction, because judge calls NewSeed without
// testing it and calling an empty std::function throws. The shared_ptr matters too: produce uses
// weak_from_this, which is empty for a Presenter that no shared_ptr owns, and the results of its
// draws would be dropped.
std::shared_ptr<Presenter> NewPresenter(Services services) {
  if (!services.MaskFits) {
    services.MaskFits = [](std::string_view line) {
      return toolkit::MeasureText(line, theme::TypeSize("type.value"), {.monospace = true}).width <= MaskRoom();
    };
  }
  if (!services.NewSeed) services.NewSeed = [] { return quick::NewSeed(); };
  return std::make_shared<Presenter>(std::move(services));
}

// ---- Construction ----------------------------------------------------------------

Presenter::Presenter(Services services) : s_(std::move(services)), latest_(background::NewLatest(s_.Read)) {
  // No locale is chosen yet, so this first list is made for the empty locale; ChooseLocale
  // rebuilds it.
  generators_ = quick::Generators(locale_);
  choices_ = Choices(s_.Text, generators_, locale_);
  panel_ = Panel(s_.Text);
  locales_ = quick::Locales();
  // The translated "any" is itself an option, and bindings compares the chosen gender with the
  // same catalogue text to leave it out of a request.
  genders_ = {s_.Text.T("quick.gender.any")};
  for (const auto& g : quick::Genders()) genders_.push_back(g);
  for (const auto& [name, field] : SettingFields()) {
    // Indexing creates an empty entry for the setting, so settings_ holds every known name from
    // the start.
    settings_[name];
    setting_invalid_[name] = false;
  }
}

// The generator comes last on purpose. While generator_ is empty, the draws started by the gender
// and locale choices stop early in produce, so only the final choice asks for values. Choosing the
// locale first also means "ssn" is looked up in the list rebuilt for that locale. An option that
// is not offered is skipped.
void Presenter::Open() {
  auto offers = [](const std::vector<std::string>& options, const std::string& o) {
    return std::find(options.begin(), options.end(), o) != options.end();
  };
  const std::string any = s_.Text.T("quick.gender.any");
  if (offers(genders_, any)) {
    ChooseGender(any);
    tell(Choosers);
  }
  TypeCount("10");
  if (offers(locales_, "en-US")) {
    ChooseLocale("en-US");
    tell(Choosers);
  }
  if (offers(generators_, "ssn")) {
    ChooseGenerator("ssn");
    tell(Choosers);
  }
}

void Presenter::SetConfirmers(std::shared_ptr<Confirmer> copyAll, std::shared_ptr<Confirmer> copyCommand) {
  copy_all_ = std::move(copyAll);
  copy_command_ = std::move(copyCommand);
}

void Presenter::tell(unsigned changes) {
  if (Changed && changes) Changed(changes);
}

// ---- Events ---------------------------------------------------------------------

void Presenter::ChooseGenerator(const std::string& generator) {
  generator_ = generator;
  draw();
}

void Presenter::ChooseLocale(const std::string& locale) {
  // The locale must be stored before the reload, which reads locale_ to build the list.
  locale_ = locale;
  reloadGenerators();
  draw();
}

void Presenter::ChooseGender(const std::string& gender) {
  gender_ = gender;
  draw();
}

void Presenter::TypeCount(const std::string& text) {
  count_ = text;
  count_invalid_ = CountIsWrong(text);
  tell(CountMark);
}

void Presenter::TypeBorn(const std::string& text) {
  born_ = text;
  // Typing clears the mark without judging the new text; the date is judged at the next draw.
  markBorn(false);
}

void Presenter::markBorn(bool wrong) {
  // Reports real changes only, so typing in an unmarked field causes no redraw of the mark.
  if (born_invalid_ == wrong) return;
  born_invalid_ = wrong;
  tell(BornMark);
}

void Presenter::TypeSeed(const std::string& text) { seed_ = text; }

void Presenter::TypeSetting(const std::string& name, const std::string& text) {
  settings_[name] = text;
  setting_invalid_[name] = false;
  tell(SettingMarks);
}

void Presenter::Apply() {
  // The same request with the same seed is already on the screen, so a note is shown instead of
  // drawing again.
  if (asksForWhatIsShown()) {
    told_ = s_.Text.T("quick.same-values");
    settle();
    return;
  }
  draw();
}

void Presenter::DrawAgain() {
  // An empty seed field makes judge take a fresh seed, and drawn then writes that seed into the
  // field. Clearing must come before draw, or the old seed would be used again.
  seed_.clear();
  tell(SeedText);
  draw();
}

void Presenter::CountPasteRefused(PasteRefusal why) {
  // A paste that is too long gets the ceiling sentence; any other refusal gets the one about the
  // count's form.
  pasteRefused(why == PasteRefusal::PasteTooLong ? ceilingSays() : s_.Text.T("quick.refused.count-shape"));
}

void Presenter::BornPasteRefused() { pasteRefused(s_.Text.T("quick.refused.date")); }

void Presenter::SeedPasteRefused() {
  pasteRefused(std::to_string(seedLongest) + " " + s_.Text.T("quick.refused.seed-long"));
}

void Presenter::SettingPasteRefused(const std::string& name) { pasteRefused(SettingRefusedSays(s_.Text, name)); }

// ---- Drawing -----------------------------------------------------------------

void Presenter::reloadGenerators() {
  generators_ = quick::Generators(locale_);
  choices_ = Choices(s_.Text, generators_, locale_);
  panel_ = Panel(s_.Text);
  tell(ChoiceList);
}

void Presenter::draw() {
  produce();
  settle();
}

void Presenter::settle() {
  command_shown_ = !command_.empty();
  tell(Answer | Command);
}

void Presenter::produce() {
  // Cleared before the draw starts, so that drawn can tell a note set in the meantime from an old
  // one.
  told_.clear();
  const std::string chosen = generator_;
  if (chosen.empty()) {
    // Drops a draw still under way, whose values would otherwise appear although no generator is
    // chosen.
    latest_.Forget();
    show({}, {}, "");
    showRows("");
    return;
  }
  // Must run before judge: the request takes the locale, gender, date and settings only from rows
  // in showing_, which this call updates.
  showRows(chosen);
  // Unlike while typing, an empty count is wrong here because values are being asked for.
  count_invalid_ = Trimmed(count_).empty() ? true : CountIsWrong(count_);
  tell(CountMark);
  Judged j = judge(chosen);
  if (!j.said.empty()) {
    // A refusal is the newest answer: values still being drawn must not
    // replace it.
    latest_.Forget();
    refuse(std::move(j.said), j.carried);
    return;
  }
  const quick::Request asked = std::move(j.asked);
  // A weak pointer, so a pending draw does not keep a closed screen alive; the result is dropped
  // if the Presenter is gone.
  std::weak_ptr<Presenter> self = weak_from_this();
  // The field's raw text, kept so that drawn can see whether the seed was edited while the values
  // were drawn.
  const std::string seedWhenAsked = seed_;
  latest_.Ask(
      [self, asked, seedWhenAsked](background::Stopper& stale) -> background::Action {
        std::vector<std::string> values;
        // The clamp keeps a negative count from becoming a huge size in the cast and bounds the
        // memory reserved up front.
        values.reserve(static_cast<size_t>(std::clamp<int64_t>(asked.Count, 0, mostShown)));
        auto ran = quick::Each(asked, [&](std::string_view v) -> fault::Status {
          // A newer request stopped this one: its values are not wanted.
          if (auto stop = stale.Stopped(); !stop) return stop;
          values.emplace_back(v);
          return {};
        });
        fault::Result<std::vector<std::string>> got =
            ran ? fault::Result<std::vector<std::string>>(std::move(values))
                : fault::Result<std::vector<std::string>>(fault::Fail(std::move(ran.error())));
        // Copies of the returned action share this one result instead of copying the list. The
        // action moves the values out, so it is good for one run. The drawing lambda works on its
        // own captures; the Presenter is touched only inside the returned action.
        auto kept = std::make_shared<fault::Result<std::vector<std::string>>>(std::move(got));
        return [self, asked, seedWhenAsked, kept] {
          if (auto p = self.lock()) p->drawn(asked, seedWhenAsked, std::move(*kept));
        };
      },
      [self, asked, seedWhenAsked](const fault::Error& crash) -> background::Action {
        return [self, asked, seedWhenAsked, crash] {
          if (auto p = self.lock()) p->drawn(asked, seedWhenAsked, fault::Fail(crash));
        };
      });
}

void Presenter::drawn(const quick::Request& asked, const std::string& seedWhenAsked,
                      fault::Result<std::vector<std::string>> values) {
  if (!values) {
    // A failure over the birth date gets its own sentence and marks the field; an empty answer
    // means some other cause, told in general words.
    std::string said = dateNotHeld(asked, values.error());
    refuse(said.empty() ? fault::Says(values.error()) : std::move(said), "");
    settle();
    return;
  }
  // The field shows the seed of the values, unless it was typed into since.
  if (seed_ == seedWhenAsked && seed_ != asked.Seed) {
    seed_ = asked.Seed;
    tell(SeedText);
  }
  // Taken before the values are moved into show.
  const size_t n = values->size();
  markBorn(false);
  show(std::move(*values), asked, CommandFor(asked));
  // A note told while the values were drawn (a refused paste) stands.
  if (n >= 2 && told_.empty()) told_ = s_.Text.T("quick.may-repeat");
  settle();
}

// Judges in order: the count's form, the seed, the engine's check, then the screen's ceiling. An
// empty said means the request may be drawn. A fresh seed made here reaches the field only through
// drawn, so a refused request leaves the field empty.
Presenter::Judged Presenter::judge(const std::string& chosen) {
  const auto [wanted, counted] = quick::CountFrom(Trimmed(count_));
  if (counted.Refused()) return {{}, s_.Text.T(RefusedSays(counted.Kind)), ""};
  std::string seed = Trimmed(seed_);
  if (seed.empty()) {
    auto fresh = s_.NewSeed();
    if (!fresh) return {{}, fresh.error().Text(), ""};
    seed = std::move(*fresh);
  }
  quick::Request asked = request(chosen, wanted, seed);
  const quick::Refusal refusal = quick::Check(asked);
  if (refusal.Refused()) {
    std::string said = wordRefusal(refusal);
    return {std::move(asked), std::move(said), ""};
  }
  // Above the ceiling the request is valid but too large to show. For 200000 the refusal carries
  // the command line, so the user can still run it outside the window.
  if (wanted <= mostShown) return {std::move(asked), "", ""};
  // Built before asked is moved into the result; the members are initialised in order, so a call
  // placed inside the braces would read a moved-from request.
  std::string line = CommandFor(asked);
  return {std::move(asked), ceilingSays(), std::move(line)};
}

// A locale the generator does not depend on is sent as empty, so changing it does not make the
// request differ.
std::string Presenter::localeAsked() const { return showing_.count("locale") ? locale_ : std::string(); }

std::map<std::string, std::string> Presenter::bindings() const {
  std::map<std::string, std::string> out;
  if (showing_.count("gender") && !gender_.empty() && gender_ != s_.Text.T("quick.gender.any")) {
    out["gender"] = gender_;
  }
  if (showing_.count("birth_date") && !born_.empty()) out["birth_date"] = born_;
  return out;
}

std::map<std::string, std::string> Presenter::settingsAsked() const {
  std::map<std::string, std::string> out;
  for (const auto& [name, typed] : settings_) {
    // Text typed for a setting whose row is hidden stays in settings_ and returns with the row,
    // but is not sent.
    if (showing_.count(name) && !typed.empty()) out[name] = typed;
  }
  return out;
}

quick::Request Presenter::request(const std::string& generator, int64_t count, const std::string& seed) const {
  quick::Request r;
  r.Generator = generator;
  r.Count = count;
  r.Seed = seed;
  r.Locale = localeAsked();
  r.Agrees = bindings();
  r.Settings = settingsAsked();
  return r;
}

std::string Presenter::ceilingSays() const {
  return std::to_string(mostShown) + " " + s_.Text.T("quick.refused.count-many");
}

// Besides choosing the words, marks the field at fault, so call it only for a refusal that will be
// shown.
std::string Presenter::wordRefusal(const quick::Refusal& refusal) {
  if (refusal.Kind == quick::RefusalKind::SettingRefused && SettingFields().count(refusal.Setting)) {
    setting_invalid_[refusal.Setting] = true;
    tell(SettingMarks);
    return SettingRefusedSays(s_.Text, refusal.Setting);
  }
  if (refusal.Kind == quick::RefusalKind::UnreadableDate) {
    markBorn(true);
    // Written as it should be, and still no such day: say that, not the form.
    if (WrittenAsDate(refusal.Value)) return Filled(s_.Text.T("quick.refused.date-none"), refusal.Value);
  }
  return s_.Text.T(RefusedSays(refusal.Kind));
}

std::string Presenter::dateNotHeld(const quick::Request& asked, const fault::Error& failure) {
  const std::string* born = Entry(asked.Agrees, "birth_date");
  // The failure is taken to concern the date when its text contains the date as it was sent.
  if (born == nullptr || born->empty() || failure.Text().find(*born) == std::string::npos) return "";
  markBorn(true);
  // The scheme's own reason, without the generator's name and the date it
  // already gave, then what to do instead.
  const fault::Error* reason = &failure;
  while (reason->Unwrap() != nullptr) reason = reason->Unwrap();
  std::string said = prose::Standalone(Filled(s_.Text.T("quick.refused.date-held"), *born) + ": " + reason->Text());
  if (const std::string instead = fault::InsteadOf(failure); !instead.empty()) {
    said += " " + prose::Standalone(instead);
  }
  return said;
}

// Sets the note and the command but reports nothing; callers settle afterwards. Values that still
// match the choices stay, with a sentence saying so, and the others are cleared.
void Presenter::refuse(std::string said, const std::string& line) {
  said = prose::Standalone(said);
  if (keepsValues()) {
    said += " " + s_.Text.T("quick.refused.kept");
  } else {
    show({}, {}, "");
  }
  told_ = std::move(said);
  // Comes after show, which overwrites command_. Without a carried line the band returns to the
  // line of the values on screen, and hides if they were just cleared.
  command_ = !line.empty() ? line : shown_line_;
}

// Compares generator, locale and gender only. After a refused count, date or setting the old
// values still fit what is chosen, so they stay.
bool Presenter::keepsValues() const {
  if (values_.empty()) return false;
  if (shown_.Generator != generator_ || shown_.Locale != localeAsked()) return false;
  // Held in a local because now points into it.
  const auto b = bindings();
  const std::string* was = Entry(shown_.Agrees, "gender");
  const std::string* now = Entry(b, "gender");
  if (!was || !now) return !was && !now;
  return *was == *now;
}

void Presenter::show(std::vector<std::string> values, quick::Request asked, std::string line) {
  values_ = std::move(values);
  shown_ = std::move(asked);
  // shown_line_ stays with the values, while command_ may later be replaced by a refused request's
  // line.
  shown_line_ = std::move(line);
  command_ = shown_line_;
  unconfirm();
}

void Presenter::unconfirm() {
  // The weak pointer skips a control that has since been destroyed.
  if (auto c = confirmed_.lock()) c->Settle();
  confirmed_.reset();
}

bool Presenter::asksForWhatIsShown() const {
  if (values_.empty()) return false;
  const std::string seed = Trimmed(seed_);
  // An empty seed asks for a fresh one, so it cannot match what is shown.
  if (seed.empty()) return false;
  const auto [count, counted] = quick::CountFrom(Trimmed(count_));
  if (counted.Refused()) return false;
  return SameRequest(shown_, request(generator_, count, seed));
}

void Presenter::pasteRefused(const std::string& rule) {
  // Replaces the note alone: the field, the values and the command stay as they were, and nothing
  // is drawn.
  told_ = s_.Text.T("quick.pasted.none") + " " + rule;
  settle();
}

// ---- Rows and the aside ------------------------------------------------------------

void Presenter::showRows(const std::string& generator) {
  std::set<std::string> rows;
  if (quick::DependsOnLocale(generator)) rows.insert("locale");
  if (!generator.empty() && quick::Reads(generator, "gender", locale_)) rows.insert("gender");
  if (!generator.empty() && quick::Reads(generator, "birth_date", locale_)) rows.insert("birth_date");
  for (const auto& name : quick::SettingsOf(generator)) {
    rows.insert(name);
    if (SettingFields().count(name)) placeholders_[name] = quick::SettingDefault(generator, name);
  }
  tell(Placeholders);
  // Runs before the early return, since a new locale can change the aside while the rows stay the
  // same.
  describe(generator);
  // row_placed_ lets the first call report Rows even when the set is empty and so equals the
  // initial showing_.
  if (rows == showing_ && row_placed_) return;
  showing_ = std::move(rows);
  row_placed_ = true;
  tell(Rows);
}

void Presenter::describe(const std::string& generator) {
  std::pair<std::string, std::string> pair{generator, locale_};
  // The aside depends on this pair, so it is rebuilt only when the generator or locale differs
  // from the last one described.
  if (pair == described_) return;
  described_ = std::move(pair);
  aside_ = AsideOf(s_.Text, generator, locale_, s_.MaskFits);
  tell(AsideChanged);
}

// ---- Copies ---------------------------------------------------------------------

std::string Presenter::Value() const {
  std::string out;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (i > 0) out += '\n';
    out += values_[i];
  }
  return out;
}

void Presenter::CopyAll() {
  if (values_.empty() || !s_.Clipboard) return;
  s_.Clipboard->SetContent(Value());
  confirmOnly(copy_all_);
}

void Presenter::CopyCommand() {
  if (command_.empty() || !s_.Clipboard) return;
  s_.Clipboard->SetContent(command_);
  confirmOnly(copy_command_);
}

void Presenter::CopyOne(const std::shared_ptr<Confirmer>& row, const std::string& value) {
  if (!s_.Clipboard) return;
  s_.Clipboard->SetContent(value);
  confirmOnly(row);
}

// Keeps at most one control confirming: the previous one is settled unless it is the same control.
// A null next, as when no confirmers were set, just leaves none remembered.
void Presenter::confirmOnly(const std::shared_ptr<Confirmer>& next) {
  if (auto c = confirmed_.lock(); c && c != next) c->Settle();
  if (next) next->Confirm();
  confirmed_ = next;
}

// ---- State ---------------------------------------------------------------------

std::string Presenter::Setting(const std::string& name) const {
  const auto* v = Entry(settings_, name);
  return v ? *v : std::string();
}

bool Presenter::SettingInvalid(const std::string& name) const {
  const auto it = setting_invalid_.find(name);
  return it != setting_invalid_.end() && it->second;
}

std::string Presenter::Placeholder(const std::string& name) const {
  const auto* v = Entry(placeholders_, name);
  return v ? *v : std::string();
}

bool Presenter::Drawing() const { return latest_.Running() || latest_.Waiting(); }

}  // namespace vesk::quickview
