/*
 * Copies records from a source into a writer through one reused record, polling the halt before
 * each read, so even the end of the source is seen only after a poll.
 */
#include "internal/app/corrupt/loop.h"

namespace vesk::corrupt {

fault::Status Run(Source& from, Writer& to, Halt& stop) {
  const dataset::Table table = from.Table();
  if (auto ok = to.Begin(table); !ok) return ok;
  dataset::Record record;
  for (;;) {
    if (auto ok = stop.Stopped(); !ok) return ok;
    auto more = from.Next(record);
    if (!more) return fault::Fail(std::move(more.error()));
    if (!*more) break;
    if (auto ok = to.Write(record); !ok) return ok;
  }
  if (auto ok = to.End(table); !ok) return ok;
  return to.Finish();
}

}  // namespace vesk::corrupt
