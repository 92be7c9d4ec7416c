#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <future>
#include <thread>

#include "internal/adapter/chooser/chooser.h"

namespace vesk::chooser {
namespace {

using namespace std::chrono_literals;

// The call itself only hands back a request; the dialog then stays open as
// long as the person likes, so only the call has a time limit.
constexpr auto callTimeout = 25s;

// What the portal's Response carries in its first argument.
enum : uint32_t { responseSuccess = 0, responseCancelled = 1 };

const Answer unanswered{"", Outcome::Unanswered};

bool isFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool nothingAt(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// A token of this process alone, so that two dialogs never share a request.
std::string nextToken() {
  static std::atomic<unsigned> counter{0};
  return "vesk" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1) + 1);
}

// ":1.42" becomes "1_42", as the portal names its request objects.
std::string senderPart(std::string unique) {
  if (unique.starts_with(":")) unique.erase(0, 1);
  for (auto& c : unique) {
    if (c == '.') c = '_';
  }
  return unique;
}

void writeFilter(dbus::Out& out, const FileType& type) {
  out.Open('r', "sa(us)").String(encode(type.Shown)).Open('a', "(us)");
  for (const auto& p : type.Patterns) out.Open('r', "us").Uint(0).String(encode(p)).Close();
  out.Close().Close();
}

// The a{sv} of options of the call.
void writeOptions(dbus::Out& out, const Question& q, const std::string& token) {
  out.Open('a', "{sv}");
  out.Entry("handle_token", "s", [&](dbus::Out& o) { o.String(token); });
  out.Entry("modal", "b", [](dbus::Out& o) { o.Bool(true); });
  if (q.Kind != Kind::NewFile) out.Entry("multiple", "b", [](dbus::Out& o) { o.Bool(false); });
  if (q.Kind == Kind::Folder) {
    out.Entry("directory", "b", [](dbus::Out& o) { o.Bool(true); });
  } else {
    const auto types = typesOf(q.Sorts, q.Everything);
    if (!types.empty()) {
      out.Entry("filters", "a(sa(us))", [&](dbus::Out& o) {
        o.Open('a', "(sa(us))");
        for (const auto& t : types) writeFilter(o, t);
        o.Close();
      });
      out.Entry("current_filter", "(sa(us))", [&](dbus::Out& o) { writeFilter(o, types.front()); });
    }
  }
  if (q.Kind == Kind::NewFile && !q.Name.empty()) {
    out.Entry("current_name", "s", [&](dbus::Out& o) { o.String(encode(q.Name)); });
  }
  const std::string folder = encode(q.In);
  if (isFolder(folder)) {
    // A byte string closed by a 0, as the portal takes paths.
    out.Entry("current_folder", "ay", [&](dbus::Out& o) { o.Bytes(std::string_view(folder.c_str(), folder.size() + 1)); });
  }
  out.Close();
}

// The default extension goes onto a name typed without one, unless a file of
// that name is there: the portal asked about replacing the name as typed, so
// replacing another file unasked would lose it.
std::string withExtension(std::string path, const std::string& extension) {
  if (extension.empty()) return path;
  const size_t slash = path.rfind('/');
  const std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.empty() || last.find('.') != std::string_view::npos) return path;
  const std::string longer = path + "." + extension;
  return nothingAt(longer) ? longer : path;
}

Answer onThisThread(const Question& q, const Connect& connect) {
  auto opened = connect();
  if (!opened) return unanswered;
  dbus::Bus& bus = **opened;

  const std::string token = nextToken();
  std::string handle = std::string(portalPath) + "/request/" + senderPart(bus.UniqueName()) + "/" + token;

  bool ended = false, vanished = false;
  uint32_t response = 2;
  std::vector<std::string> uris;
  const auto onResponse = [&](dbus::In& in) {
    auto code = in.Uint();
    if (!code) return;
    response = *code;
    (void)in.Entries([&](const std::string& key, std::string_view contents, dbus::In& value) -> fault::Result<bool> {
      if (key != "uris" || contents != "as") return false;
      auto list = value.Strings();
      if (!list) return fault::Fail(list.error());
      uris = std::move(*list);
      return true;
    });
    ended = true;
  };
  // Subscribed before the call, so that a quick answer is not missed.
  auto responded = bus.OnSignal({"", handle, std::string(requestInterface), "Response", ""}, onResponse);
  auto gone = bus.OnSignal({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                            std::string(portalName)},
                           [&](dbus::In& in) {
                             (void)in.String();
                             (void)in.String();
                             auto owner = in.String();
                             if (owner && owner->empty()) vanished = true;
                           });
  if (!responded || !gone) return unanswered;

  const bool save = q.Kind == Kind::NewFile;
  auto reply = bus.Call({std::string(portalName), std::string(portalPath), std::string(chooserInterface)},
                        save ? "SaveFile" : "OpenFile",
                        [&](dbus::Out& out) {
                          out.String(parentWindow(q.Parent)).String(encode(q.Title));
                          writeOptions(out, q, token);
                        },
                        callTimeout);
  if (!reply) return unanswered;
  auto given = reply->Args().String();
  if (!given) return unanswered;
  if (*given != handle) {
    // An older portal names the request itself.
    handle = *given;
    responded = bus.OnSignal({"", handle, std::string(requestInterface), "Response", ""}, onResponse);
    if (!responded) return unanswered;
  }
  if (!bus.ProcessUntil([&] { return ended || vanished; })) return unanswered;
  if (!ended) return unanswered;
  if (response == responseCancelled) return {"", Outcome::Chosen};
  if (response != responseSuccess || uris.empty()) return unanswered;
  auto path = PathOfFileURI(uris.front());
  if (!path || path->empty()) return unanswered;
  if (save) return {withExtension(*path, extensionOf(q.Sorts)), Outcome::Chosen};
  return {*path, Outcome::Chosen};
}

}  // namespace

Answer Ask(const Question& question) { return Ask(question, dbus::Bus::Session); }

Answer Ask(const Question& question, Connect connect) {
  // Room for the one answer, so the dialog's thread never waits to give it.
  std::promise<Answer> ending;
  auto answer = ending.get_future();
  std::thread([&question, connect = std::move(connect), ending = std::move(ending)]() mutable {
    try {
      ending.set_value(onThisThread(question, connect));
    } catch (...) {
      ending.set_exception(std::current_exception());
    }
  }).join();
  return answer.get();
}

}  // namespace vesk::chooser
