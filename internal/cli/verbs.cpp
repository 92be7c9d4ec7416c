// The command table of this build. Every command is documented here; each
// adds its row when its body is built.
#include "internal/cli/cli.h"
#include "internal/cli/generate.h"
#include "internal/cli/help.h"
#include "internal/cli/quick.h"
#include "internal/cli/take.h"
#include "internal/cli/validate.h"
#include "internal/cli/verify.h"

namespace vesk::cli {

namespace {

table build() {
  table t;
  for (const auto& doc : commandDocs()) t.document(doc);
  t.add("quick", quickVerb());
  t.add("corrupt", corruptVerb());
  t.add("help", helpVerb());
  t.add("generate", generateVerb());
  t.add("validate", verbOf<noFlags>("validate", {}, noOwnFlags, validateWith,
                                    [](streams& s) { return printCommandHelp(s, "validate"); }));
  t.add("verify", verbOf<noFlags>("verify", {}, noOwnFlags, verifyWith,
                                  [](streams& s) { return printCommandHelp(s, "verify"); }));
  t.help = printHelp;
  t.version = printVersion;
  t.license = printLicense;
  return t;
}

}  // namespace

const table& verbs() {
  static const table t = build();
  return t;
}

}  // namespace vesk::cli
