/*
 * Runs a real dbus-daemon in a temporary folder and puts fake services on it for tests. Starting
 * the daemon writes its configuration, spawns it and reads back the address it prints, which
 * clients and services then connect to. Each service runs its own connection on its own thread;
 * other threads steer it only through two atomic flags. Services should go before the daemon they
 * are connected to.
 */
#include "internal/adapter/dbus/testbus.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>

extern char** environ;

namespace vesk::dbus::testing {

fault::Result<std::unique_ptr<PrivateBus>> PrivateBus::Start() {
  std::unique_ptr<PrivateBus> bus(new PrivateBus);
  // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/vesk-bus-XXXXXX";
  if (!::mkdtemp(pattern)) return fault::Fail(fault::System("mkdtemp", errno));
  // From here on, any early return lets the destructor remove the folder.
  bus->folder_ = pattern;
  const auto config = bus->folder_ / "bus.conf";
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:path="
                        << (bus->folder_ / "bus").string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  int out[2];
  if (::pipe(out) != 0) return fault::Fail(fault::System("pipe", errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe, which is where --print-address=1 sends the
  // address.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "dbus-daemon", nofork = "--nofork", print = "--print-address=1",
              conf = "--config-file=" + config.string();
  char* argv[] = {program.data(), nofork.data(), print.data(), conf.data(), nullptr};
  // posix_spawnp returns the error number itself rather than setting errno.
  const int e = ::posix_spawnp(&bus->pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (e != 0) {
    ::close(out[0]);
    // The pid is not reliable after a failed spawn; -1 keeps the destructor from signalling it.
    bus->pid_ = -1;
    return fault::Fail(fault::System("starting dbus-daemon", e));
  }
  // Reading stops at the newline or at end of file. The latter is seen only because the parent's
  // write end was closed above; otherwise a daemon that died silently would hang the test.
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  if (line.empty()) return fault::Fail(fault::New(fault::Kind::IO, "dbus-daemon gave no address"));
  bus->address_ = line;
  return bus;
}

PrivateBus::~PrivateBus() {
  // A pid of -1 must not reach kill, which would take it as every process it may signal. The child
  // is reaped before its folder is removed.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

namespace {

int called(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<FakeService::Handler*>(userdata);
  uint8_t type = 0;
  // Returning 0 tells sd-bus that the message was not handled here.
  if (sd_bus_message_get_type(m, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return 0;
  return (*self)(m, sd_bus_message_get_bus(m));
}

}  // namespace

fault::Result<std::unique_ptr<FakeService>> FakeService::Start(const std::string& address, const std::string& name,
                                                                const std::string& path, Handler handler) {
  std::unique_ptr<FakeService> service(new FakeService);
  service->handler_ = std::move(handler);
  service->name_ = name;
  std::promise<fault::Status> started;
  auto ready = started.get_future();
  // The promise is captured by reference, so Loop must report on every path, and once only:
  // silence would leave Start waiting, and a second set_value would throw.
  service->thread_ = std::thread([s = service.get(), address, name, path, &started] {
    s->Loop(address, name, path, [&started](fault::Status ok) { started.set_value(std::move(ok)); });
  });
  auto ok = ready.get();
  if (!ok) {
    // Loop has reported its failure and is returning, so the join is short and the destructor
    // finds no thread to join.
    service->thread_.join();
    return fault::Fail(ok.error());
  }
  return service;
}

void FakeService::Loop(const std::string& address, const std::string& name, const std::string& path,
                       std::function<void(fault::Status)> started) {
  auto bus = Bus::At(address);
  if (!bus) return started(fault::Fail(bus.error()));
  sd_bus* raw = (*bus)->Raw();
  sd_bus_slot* slot = nullptr;
  // The object is added before the name is requested, so whoever sees the name owned can already
  // call it.
  int r = sd_bus_add_object(raw, &slot, path.c_str(), called, &handler_);
  Slot served(slot);
  if (r >= 0) r = sd_bus_request_name(raw, name.c_str(), 0);
  if (r < 0) return started(fault::Fail(fault::System("serving " + name, -r)));
  started({});
  bool left = false;
  while (!stop_.load()) {
    // left makes sure the name is released once, however many rounds follow.
    if (leave_.load() && !left) {
      sd_bus_release_name(raw, name.c_str());
      left = true;
    }
    r = sd_bus_process(raw, nullptr);
    if (r < 0) break;
    // A positive result means there may be more to process, so only 0 waits, for at most 20 ms;
    // that bounds how long an idle loop overlooks stop_ or leave_.
    if (r == 0) sd_bus_wait(raw, 20'000);
  }
}

void FakeService::Leave() { leave_.store(true); }

FakeService::~FakeService() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace vesk::dbus::testing
