/*
 * Turns a filter choice into the list of rows a table shows, and counts rows by their trouble.
 * Order builds the row indices for one filter, and listed pairs that order with its inverse, so a
 * table position and a row index can each be found from the other without a search.
 */
#include "internal/gui/manifestview/show.h"

#include <array>

namespace vesk::manifestview {
namespace {

constexpr std::array<Trouble, 4> troubleFirst = {Disagrees, NotSettled, NotApplied, NoTrouble};

// The trouble a narrowing filter lists; false for the others.
bool troubleShown(Show show, Trouble& trouble) {
  switch (show) {
    case ShowDisagree:
      trouble = Disagrees;
      return true;
    case ShowNotSettled:
      trouble = NotSettled;
      return true;
    case ShowNotApplied:
      trouble = NotApplied;
      return true;
    default:
      return false;
  }
}

void appendWith(const Screen& s, Trouble trouble, std::vector<int>& out) {
  for (size_t i = 0; i < s.Rows.size(); ++i) {
    if (s.Rows.TroubleOf(i) == trouble) out.push_back(static_cast<int>(i));
  }
}

}  // namespace

int64_t Screen::Counted(manifestview::Trouble trouble) const {
  int64_t n = 0;
  for (size_t i = 0; i < Rows.size(); ++i) n += Rows.TroubleOf(i) == trouble ? 1 : 0;
  return n;
}

std::vector<int> Screen::Order(manifestview::Show show) const {
  std::vector<int> out;
  if (show == ShowProblemsFirst) {
    out.reserve(Rows.size());
    // One pass per trouble keeps the rows' own order inside each group: NoTrouble, Disagrees,
    // NoTrouble gives 1, 0, 2.
    for (const Trouble t : troubleFirst) appendWith(*this, t, out);
    return out;
  }
  if (Trouble t; troubleShown(show, t)) {
    appendWith(*this, t, out);
    return out;
  }
  out.reserve(Rows.size());
  for (size_t i = 0; i < Rows.size(); ++i) out.push_back(static_cast<int>(i));
  return out;
}

listing listed(Show show, const Screen& screen) {
  listing l;
  l.order = screen.Order(show);
  // Rows the filter leaves out keep -1; with order {2, 0} over three rows, where becomes {1, -1,
  // 0}.
  l.where.assign(screen.Rows.size(), -1);
  for (size_t at = 0; at < l.order.size(); ++at) l.where[static_cast<size_t>(l.order[at])] = static_cast<int>(at);
  return l;
}

int listing::entry(int at) const {
  if (at < 0 || static_cast<size_t>(at) >= order.size()) return -1;
  return order[static_cast<size_t>(at)];
}

int listing::position(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= where.size()) return -1;
  return where[static_cast<size_t>(index)];
}

// where follows from order and the row count, so comparing its size is enough.
bool listing::same(const listing& other) const { return order == other.order && where.size() == other.where.size(); }

}  // namespace vesk::manifestview
