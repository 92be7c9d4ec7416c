// The damage loop: drives records from a source other than the generation
// engine (a file handed in) into a writer, asking the halt before each one.
#pragma once

#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/fault/fault.h"

namespace vesk::corrupt {

// Where the records come from.
class Source {
 public:
  virtual ~Source() = default;
  // Fills into with the next record and gives true, or gives false at the end.
  virtual fault::Result<bool> Next(dataset::Record& into) = 0;
  // The table the records belong to.
  virtual dataset::Table Table() const = 0;
};

// The same four operations as the generation writer, so one stack serves both.
using Writer = generate::Writer;
// The same stop as generation's, so one control stops either.
using Halt = generate::Halt;

// Begin, every record under the halt, End and Finish. The first failure of the
// source, the halt or the writer is returned unchanged and nothing after it is
// called, so a stop leaves the writer begun but never finished.
fault::Status Run(Source& from, Writer& to, Halt& stop);

}  // namespace vesk::corrupt
