// The console program. Commands arrive with the console's own modules; for now
// it reports the versions this build speaks.
#include <cstdio>
#include <string_view>

#include "internal/version/version.h"

int main(int argc, char** argv) {
  const auto v = vesk::version::Current();
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("vesk %s (catalog %s, manifest format %s, recipe schema %s)\n", v.Tool.c_str(), v.Catalog.c_str(),
                v.Manifest.c_str(), v.Recipe.c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: vesk --version\n");
  return 2;
}
