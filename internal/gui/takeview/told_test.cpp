// Every refusal and failure the window shows is told in whole sentences:
// each begins with a capital and the last ends with a full stop, however the
// engine's message and its "try" sentence were joined.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "internal/adapter/recipefile/recipefile.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/takeview/takeview.h"
#include "internal/gui/takeview/testing_test.h"

namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Screen;

// Whether the text at i begins with a word of a to z only: a sentence's
// first word, which wants a capital, rather than a name such as a file's.
bool SmallWordAt(std::string_view text, size_t i) {
  size_t end = i;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  return end > i && (end == text.size() || text[end] == ' ' || text[end] == ',' || text[end] == ':');
}

// What is wrong with the text as sentences; empty when nothing is.
std::string Broken(std::string_view text) {
  if (text.empty()) return "no words";
  if (SmallWordAt(text, 0)) return "begins with a small letter";
  const char last = text.back();
  if (last != '.' && last != '!' && last != '?') return "has no closing full stop";
  for (size_t at = text.find(". "); at != std::string_view::npos; at = text.find(". ", at + 1)) {
    if (SmallWordAt(text, at + 2)) return "a sentence begins with a small letter at byte " + std::to_string(at + 2);
  }
  return "";
}

void Append(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

constexpr std::string_view kPeople = "id,name\n1,Anna\n2,Jan\n3,Ewa\n";

// The texts the take screen shows for a file that cannot be read: the plan
// box's paragraphs, then the sentence of the question a dropped one asks.
std::vector<std::string> TakeSays(const std::string& bytes, const std::string& delimiter = ",") {
  Folder f;
  Screen s;
  const std::string open = f.Put("people.csv", std::string(kPeople));
  s.view->Open(open);
  s.work.RunAll();
  const std::string bad = f.Put("bad.csv", bytes);
  s.view->SetDelimiter(delimiter);
  s.work.RunAll();
  std::vector<std::string> said;
  if (delimiter == ",") {
    s.view->Dropped({bad});
    s.work.RunAll();
    if (s.asker.Open()) said.push_back(s.asker.Question().Sentence);
    s.view->Open(bad);
    s.work.RunAll();
  }
  for (const auto& p : s.view->Box().Paragraphs) said.push_back(p);
  return said;
}

// The run's failure as the take screen's result card tells it.
std::vector<std::string> RunSays(const std::function<void(const std::string& path)>& meanwhile) {
  Folder f;
  Screen s;
  const std::string path = f.Put("people.csv", std::string(kPeople));
  s.view->Open(path);
  s.work.RunAll();
  s.view->SetLayer("L3", true);
  s.view->Start();
  meanwhile(path);
  s.work.RunAll();
  if (!s.view->Failed()) return {};
  return {prose::Told(*s.view->Failed())};
}

// A recipe file the recipe screen's Open refuses, as its question tells it.
std::vector<std::string> RecipeSays(const std::string& bytes) {
  Folder f;
  auto got = recipefile::Read(f.Put("r.yaml", bytes));
  if (got) return {};
  return {prose::Told(got.error())};
}

TEST(TakeTold, EveryRefusalAndFailureIsToldInWholeSentences) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> shown;
  };
  const Case cases[] = {
      {"a header and no records", [] { return TakeSays("id,name\n"); }},
      {"an empty file", [] { return TakeSays(""); }},
      {"a zero byte", [] { return TakeSays(std::string("id,name\n1,x\"\0\n", 14)); }},
      {"a bare quote", [] { return TakeSays("id,name\n1,x\"y\n"); }},
      {"UTF-16 text", [] { return TakeSays(std::string("\xFF\xFEi\0d\0\n\0", 8)); }},
      {"two columns of one name", [] { return TakeSays("id,id\n1,2\n"); }},
      {"a field separator of two characters", [] { return TakeSays(std::string(kPeople), "ab"); }},
      {"a file grown under the run", [] { return RunSays([](const std::string& p) { Append(p, "4,Ola\n"); }); }},
      {"a file gone before the run", [] {
         return RunSays([](const std::string& p) { std::filesystem::remove(p); });
       }},
      {"a recipe in UTF-16", [] { return RecipeSays(std::string("\xFF\xFEv\0", 4)); }},
      {"a recipe not in UTF-8", [] { return RecipeSays("name: \xC3(\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shown = c.shown();
    ASSERT_FALSE(shown.empty()) << "nothing was refused";
    for (const auto& text : shown) EXPECT_EQ(Broken(text), "") << text;
  }
}

}  // namespace
}  // namespace vesk::takeview
