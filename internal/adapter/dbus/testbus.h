// For tests: a bus daemon of the test's own and fake services on it, so that
// clients are tried against a real bus without touching the person's desktop.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "internal/adapter/dbus/dbus.h"
#include "internal/fault/fault.h"

namespace vesk::dbus::testing {

// A dbus-daemon listening in a temporary folder, with no services it could
// start by itself; stopped (and the folder removed) when it goes.
class PrivateBus {
 public:
  static fault::Result<std::unique_ptr<PrivateBus>> Start();
  ~PrivateBus();
  const std::string& Address() const { return address_; }

 private:
  PrivateBus() = default;
  pid_t pid_ = -1;
  std::filesystem::path folder_;
  std::string address_;
};

// A service that owns a name on the bus and answers calls to one object on a
// thread of its own. The handler runs on that thread with the call; it
// replies through sd-bus itself and gives sd-bus's result.
class FakeService {
 public:
  using Handler = std::function<int(sd_bus_message* call, sd_bus* bus)>;

  // Waits until the name is owned; a failure leaves the service without a
  // thread.
  static fault::Result<std::unique_ptr<FakeService>> Start(const std::string& address, const std::string& name,
                                                           const std::string& path, Handler handler);
  // Gives the name up and stops.
  ~FakeService();
  // Gives the name up now, while the thread goes on.
  void Leave();

 private:
  FakeService() = default;
  void Loop(const std::string& address, const std::string& name, const std::string& path,
            std::function<void(fault::Status)> started);

  Handler handler_;
  std::string name_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> leave_{false};
  std::thread thread_;
};

}  // namespace vesk::dbus::testing
