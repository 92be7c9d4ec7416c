// The setting controls' effects and the plan card's words.
#include <algorithm>

#include "internal/gui/takeview/takeview.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::takeview {

// The labels follow the order of take::PerRowChoices, and ValueOfPerRowLabel searches the same
// list, so every label made here can be turned back into its value.
std::vector<std::string> PerRowLabels(const i18n::Catalogue& text) {
  std::vector<std::string> out;
  for (const auto& w : take::PerRowChoices()) out.push_back(damageparts::PerRowLabel(text, w));
  return out;
}

// Makes each choice's label again in the same catalogue and compares, so in English "Any number"
// gives "any". A label that matches no choice comes back unchanged.
std::string ValueOfPerRowLabel(const i18n::Catalogue& text, const std::string& label) {
  for (const auto& w : take::PerRowChoices()) {
    if (damageparts::PerRowLabel(text, w) == label) return w;
  }
  return label;
}

// The command line is told first because it follows the settings even with no file open. Without
// an open file the method stops there, before the last run is forgotten and the screen drawn
// again.
void Presenter::settingChanged() {
  tell(Command);
  if (!opened_) return;
  ForgetLastRun();
  redraw();
}

void Presenter::SetExclude(const std::string& typed) {
  chosen_.ExcludeFields = take::NamesIn(typed);
  settingChanged();
}

void Presenter::SetPerRowLabel(const std::string& label) {
  chosen_.PerRow = ValueOfPerRowLabel(s_.text, label);
  settingChanged();
}

void Presenter::SetManifestChoice(const std::string& picked) {
  chosen_.Manifest = damageparts::FormNamed(s_.text, picked);
  settingChanged();
}

std::optional<PlanCard> Presenter::PlanCardNow() {
  // No card is made before a file is open and described, nor while a refusal stands, so callers
  // must check the optional.
  if (!opened_ || !s_.described || RefusalNow()) return std::nullopt;
  auto plan = PlanNow();
  if (!plan) return std::nullopt;
  const auto& t = s_.text;
  PlanCard card;
  const auto& e = plan->Expected;
  card.FileCaption = t.T("take.plan.file");
  card.Lines.push_back(damageparts::Pair(t, "take.plan.chosen",
                                         std::to_string(e.Chosen) + " " + t.T("take.plan.of") + " " + std::to_string(e.Rows)));
  // With no record chosen, a warning takes the place of the counts of defects and of unpartnered
  // records.
  if (e.Chosen == 0) {
    card.Lines.push_back(damageparts::Warning(t, {"take.plan.none-chosen", "take.none.do"}));
  } else {
    card.Lines.push_back(damageparts::Pair(t, "take.result.ordered", std::to_string(e.Defects)));
    if (e.Unpartnered > 0) {
      for (auto& l : damageparts::Unpartnered(t, e.Unpartnered)) card.Lines.push_back(std::move(l));
    }
  }
  card.Planned = plan->Planned;
  card.WritesCaption = t.T("take.plan.writes");
  card.Writes = toolkit::IsolatedList(plan->Writes) + " " + t.T("take.plan.writes-to") + " " + toolkit::Isolated(plan->Out);
  if (inTheWay_) {
    // Held weakly because the look at the folder may end after the presenter is gone; the callback
    // then does nothing.
    std::weak_ptr<Presenter> weak = weak_from_this();
    auto found = inTheWay_->Look(plan->Out, plan->Writes, [weak] {
      if (auto self = weak.lock()) self->redraw();
    });
    if (!found.empty()) card.There = inTheWay_->Said(found, chosen_.Overwrite, t.T("take.setting.overwrite"));
  }
  card.EveryOrder = t.T("take.plan.every-order");
  return card;
}

}  // namespace vesk::takeview
