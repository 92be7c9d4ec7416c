// The screen's damage run and the console's vesk corrupt with the line the
// screen shows write the same files (the manifest's time stamp aside).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "internal/gui/takeview/takeview.h"
#include "internal/gui/takeview/testing_test.h"

namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Screen;

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The manifest without the moments of its run.
std::string Timeless(std::string manifest) {
  static const std::regex moment(R"("\d{4}-\d\d-\d\dT[^"]*")");
  return std::regex_replace(manifest, moment, "\"-\"");
}

#ifdef _WIN32
// The words of a PowerShell command line: split at blanks, a word in
// apostrophes taken whole with a doubled apostrophe standing for one.
std::vector<std::string> PowerShellWords(const std::string& line) {
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    while (i < line.size() && line[i] != ' ') {
      if (line[i] != '\'') {
        word += line[i++];
        continue;
      }
      for (++i; i < line.size(); ++i) {
        if (line[i] == '\'' && i + 1 < line.size() && line[i + 1] == '\'') {
          word += '\'';
          ++i;
        } else if (line[i] == '\'') {
          ++i;
          break;
        } else {
          word += line[i];
        }
      }
    }
    words.push_back(word);
  }
  return words;
}

// A word in double quotes as a program's arguments are read on Windows:
// backslashes before the closing quote doubled.
std::string Quoted(const std::string& word) {
  size_t tail = 0;
  while (tail < word.size() && word[word.size() - 1 - tail] == '\\') ++tail;
  return "\"" + word + std::string(tail, '\\') + "\"";
}

std::string CmdWords(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + Quoted(w);
  return out;
}
#endif

TEST(TakeConsole, TheScreensRunAndTheCommandLineWriteTheSameFiles) {
  Folder f;
  Screen s;
  std::string rows = "id,pesel,first_name,city\n";
  for (int i = 0; i < 40; ++i) {
    rows += std::to_string(i + 1) + "," + testing::Pesel(1970 + i % 30, 1 + i % 12, 1 + i % 28, 100 + i * 7) +
            ",Anna,Krakow\n";
  }
  auto path = f.Put("people.csv", rows);
  std::filesystem::create_directories(f.dir / "screen");
  std::filesystem::create_directories(f.dir / "console");
  s.view->Open(path);
  s.work.RunAll();
  s.view->SetLayer("L3", true);
  s.view->SetLayer("UNI", true);
  s.view->SetShare("50%");
  s.view->SetSeed("same-seed");
  s.view->SetManifestChoice("markdown");
  s.view->SetOut((f.dir / "screen").string());
  s.work.RunAll();
  s.view->Start();
  s.work.RunAll();
  ASSERT_EQ(s.view->StageNow(), stageWritten) << (s.view->Failed() ? fault::Says(*s.view->Failed()) : "");

  s.view->SetOut((f.dir / "console").string());
  const std::string line = s.view->CommandText();
  ASSERT_EQ(line.rfind("vesk corrupt ", 0), 0u);
#ifdef _WIN32
  // The line is shown for PowerShell, which this system may not have: its
  // words are read here and handed to the console through cmd.
  const std::string command = "\"" + Quoted(std::filesystem::absolute(VESK_BINARY).string()) + " " +
                              CmdWords(PowerShellWords(line.substr(std::string("vesk ").size()))) + " >NUL 2>&1\"";
#else
  const std::string dir = std::filesystem::path(VESK_BINARY).parent_path().string();
  const std::string command = "PATH='" + dir + "':\"$PATH\" ASAN_OPTIONS=detect_leaks=0 " + line + " >/dev/null 2>&1";
#endif
  ASSERT_EQ(std::system(command.c_str()), 0) << line;

  for (const char* name : {"people.corrupted.csv", "expectation-manifest.json", "expectation-manifest.md"}) {
    SCOPED_TRACE(name);
    auto screen = Bytes(f.dir / "screen" / name), console = Bytes(f.dir / "console" / name);
    ASSERT_FALSE(screen.empty());
    if (std::string(name) == "people.corrupted.csv") {
      EXPECT_EQ(screen, console);
    } else {
      EXPECT_EQ(Timeless(screen), Timeless(console));
    }
  }
}

}  // namespace
}  // namespace vesk::takeview
