// The entries as one filter of the entries table lists them.
#pragma once

#include <vector>

#include "internal/gui/manifestview/screen.h"

namespace vesk::manifestview {

struct listing {
  std::vector<int> order;  // at each position, the index into Rows
  std::vector<int> where;  // for each index into Rows, its position or -1

  int rows() const { return static_cast<int>(order.size()); }
  // The index into Rows at the position, -1 past the list.
  int entry(int at) const;
  // The position of the index into Rows, -1 when it is not listed.
  int position(int index) const;
  // Both list the same entries in the same order over equally many rows.
  bool same(const listing& other) const;
};

listing listed(Show show, const Screen& screen);

}  // namespace vesk::manifestview
