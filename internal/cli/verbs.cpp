// The command table of this build. Each command adds its row here, together
// with its documentation, when it is built.
#include "internal/cli/cli.h"

namespace vesk::cli {

namespace {

table build() {
  table t;
  t.version = printVersion;
  return t;
}

}  // namespace

const table& verbs() {
  static const table t = build();
  return t;
}

}  // namespace vesk::cli
