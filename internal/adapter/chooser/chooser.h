// The system's file dialog for one request of the window's picker: choosing
// a file to open, a file to write or a folder. On Windows it is the common
// file dialog; elsewhere the desktop portal's FileChooser, reached over the
// session bus. Where the dialog cannot be used the answer is Unanswered and
// the picker uses the toolkit's own dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include "internal/adapter/dbus/dbus.h"
#endif
#include "internal/fault/fault.h"

namespace vesk::chooser {

// What is to be chosen; the same values as the picker's.
enum class Kind : int { File = 0, Folder = 1, NewFile = 2 };

// One kind of file offered: the text shown and its patterns ("*.json").
struct Sort {
  std::string Name;
  std::vector<std::string> Patterns;
};

struct Question {
  chooser::Kind Kind = Kind::File;
  // The native handle of the window that owns the dialog (a Windows window
  // handle, or an X11 window); 0 for none.
  uintptr_t Parent = 0;
  // Empty leaves the dialog's own title.
  std::string Title;
  // The first is the one offered first.
  std::vector<Sort> Sorts;
  // The name of the catch-all type ("All files").
  std::string Everything;
  // The folder to start in.
  std::string In;
  // The file name suggested for a new file.
  std::string Name;
};

enum class Outcome : int {
  // The dialog was used: Path is the choice, empty when the person cancelled.
  Chosen = 0,
  // Never given here; kept so that the values match the picker's.
  Elsewhere = 1,
  // The dialog could not be used; Path is empty.
  Unanswered = 2,
};

struct Answer {
  std::string Path;
  chooser::Outcome Outcome = Outcome::Unanswered;
  bool operator==(const Answer&) const = default;
};

// Shows the dialog on a thread of its own and waits until it closes; never
// on the drawing thread. A crash on the dialog's thread is raised again here.
Answer Ask(const Question& question);

#ifdef _WIN32
// The dialog's options added to its own for a kind (FOS_ flags).
unsigned optionsFor(Kind kind);
// Whether a dialog's result says the person cancelled (0x800704C7).
bool chooserCancelled(long result);
#else
// Opens the bus the dialog is asked over.
using Connect = std::function<fault::Result<std::unique_ptr<dbus::Bus>>()>;
Answer Ask(const Question& question, Connect connect);

// The portal's names.
inline constexpr std::string_view portalName = "org.freedesktop.portal.Desktop";
inline constexpr std::string_view portalPath = "/org/freedesktop/portal/desktop";
inline constexpr std::string_view chooserInterface = "org.freedesktop.portal.FileChooser";
inline constexpr std::string_view requestInterface = "org.freedesktop.portal.Request";
#endif

// The pieces, open for tests.

// "json" for "*.json"; empty for a pattern that does not start with "*." or
// whose rest holds "*", "?" or ".".
std::string extensionOfPattern(std::string_view pattern);
// That of the first pattern of the first sort; empty without one.
std::string extensionOf(const std::vector<Sort>& sorts);

// One file type of the dialog: the text shown and the patterns.
struct FileType {
  std::string Shown;
  std::vector<std::string> Patterns;
  bool operator==(const FileType&) const = default;
};
// Each sort with patterns as "Name (p1;p2)", then the catch-all ("*.*" on
// Windows, "*" elsewhere); nothing at all when no sort has a pattern.
std::vector<FileType> typesOf(const std::vector<Sort>& sorts, std::string_view everything);
// The text without its characters 0, which no message may carry.
std::string encode(std::string_view text);
// The path of a "file:" address with its escapes decoded; none for another
// scheme, a host other than "localhost", or a broken escape.
std::optional<std::string> PathOfFileURI(std::string_view uri);
// The parent window as the portal names it: "x11:" and the handle in hex,
// empty for none.
std::string parentWindow(uintptr_t parent);

}  // namespace vesk::chooser
