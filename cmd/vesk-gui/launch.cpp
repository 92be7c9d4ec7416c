/*
 * Turns the window's command line into a Launch or a refusal the person can act on. A flag set
 * parses two switches; a request for help is answered through the caller's writer, while a failed
 * parse or a leftover argument ends in a usage error built from the same set.
 */
#include "cmd/vesk-gui/launch.h"

#include <algorithm>
#include <map>

namespace vesk::guientry {
namespace {

// Keyed by flag name without the dash. The help text looks names up with at(), which throws on a
// missing key, so a new switch needs an entry here too.
const std::map<std::string_view, std::string_view> kDescriptions = {
    {"catalogue", "open the catalogue of controls, every control of the window in every state, instead of the window"},
    {"software-gl",
     "draw the window with the software renderer from the opengl folder beside the program instead of the graphics "
     "driver, as a computer without an OpenGL driver gets it (Windows only)"},
};

}  // namespace

fault::Error refusal(std::string_view what, std::string_view why, const flags::Set& set) {
  std::vector<std::string> allowed;
  for (const auto& name : set.Names()) allowed.push_back("-" + name);
  // Names() does not include -h; added before the sort, it lands between -catalogue and
  // -software-gl.
  allowed.push_back("-h");
  std::sort(allowed.begin(), allowed.end());
  std::string joined;
  for (const auto& a : allowed) joined += (joined.empty() ? "" : ", ") + a;
  std::string text = "error: " + std::string(what) + "\n       " + std::string(why) + "\n       allowed: " + joined +
                     "\n       try: vesk-gui -h lists every flag the window accepts";
  return fault::New(fault::Kind::Usage, std::move(text));
}

fault::Result<Launch> arguments(std::span<const std::string> args, const Writer& out) {
  Launch l;
  l.given.assign(args.begin(), args.end());
  flags::Set set("vesk-gui");
  bool& catalogue = set.Switch("catalogue");
  bool& software = set.Switch("software-gl");
  if (auto parsed = set.Parse(args); !parsed) {
    // Help arrives as a parse error yet returns a successful Launch, before the switches are
    // copied: "-catalogue -h foo" leaves catalogue false and foo unrefused.
    if (fault::Is(parsed.error(), flags::HelpAsked)) {
      l.help = true;
      std::string usage = "Usage: vesk-gui [flags]\nOpens the window. The flags are:\n";
      for (const auto& name : set.Names()) {
        usage += "  -" + name + "\n    \t" + std::string(kDescriptions.at(name)) + "\n";
      }
      out(usage);
      return l;
    }
    return fault::Fail(refusal(parsed.error().Text(), "this build of the window does not define that flag", set));
  }
  // Words after "--" end up here as well, even when they look like flags.
  if (!set.Args().empty()) {
    return fault::Fail(refusal("unexpected argument: " + set.Args().front(),
                               "the window takes flags and nothing else on its command line", set));
  }
  l.catalogue = catalogue;
  l.softwareGL = software;
  return l;
}

}  // namespace vesk::guientry
