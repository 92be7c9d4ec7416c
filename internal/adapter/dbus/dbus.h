// A small client of the desktop's message bus (D-Bus) over sd-bus: method
// calls with their replies, and signals handed to a handler while the caller
// waits. One Bus belongs to one thread at a time; nothing here locks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace vesk::dbus {

// Marks a call whose destination is not on the bus and cannot be started.
inline constexpr fault::Mark ErrNoService{"no such service on the bus"};

// Writes the arguments of a message. The first failure sticks: later writes
// do nothing and Done gives it.
class Out {
 public:
  explicit Out(sd_bus_message* m) : m_(m) {}
  Out& String(std::string_view s);
  Out& Path(std::string_view s);
  Out& Uint(uint32_t v);
  Out& Bool(bool v);
  Out& Strings(std::span<const std::string> list);  // as
  Out& Bytes(std::string_view bytes);                // ay
  // A container: 'a' array, 'r' structure, 'e' dictionary entry, 'v' variant,
  // with the signature of what it holds.
  Out& Open(char type, const char* contents);
  Out& Close();
  // One a{sv} entry holding a value of the given signature written by fill.
  Out& Entry(std::string_view key, const char* contents, const std::function<void(Out&)>& fill);
  fault::Status Done() const;

 private:
  void Note(int r);
  sd_bus_message* m_;
  int failed_ = 0;
};

// Reads the arguments of a message in order.
class In {
 public:
  explicit In(sd_bus_message* m) : m_(m) {}
  fault::Result<std::string> String();  // s or o
  fault::Result<uint32_t> Uint();
  fault::Result<std::vector<std::string>> Strings();
  // Walks an a{sv}: each value is offered to take with its signature, inside
  // its variant; take gives whether it read the value, else it is skipped.
  fault::Status Entries(const std::function<fault::Result<bool>(const std::string& key, std::string_view contents, In& value)>& take);

 private:
  sd_bus_message* m_;
};

// A received message, kept until it goes.
class Message {
 public:
  Message() = default;
  explicit Message(sd_bus_message* m);  // takes a reference of its own
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  Message(Message&& o) noexcept : m_(o.m_) { o.m_ = nullptr; }
  Message& operator=(Message&& o) noexcept;
  ~Message();
  In Args() const { return In(m_); }

 private:
  sd_bus_message* m_ = nullptr;
};

// A registration that ends when it goes: a signal handler or a served object.
class Slot {
 public:
  Slot() = default;
  explicit Slot(sd_bus_slot* s) : s_(s) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  Slot(Slot&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Slot& operator=(Slot&& o) noexcept;
  ~Slot();

 private:
  sd_bus_slot* s_ = nullptr;
};

// Where a method call goes.
struct Target {
  std::string destination;  // a bus name
  std::string path;         // an object path
  std::string interface;
};

// Which signals a handler is given; an empty field matches anything. arg0 is
// the first argument, a text.
struct Match {
  std::string sender;
  std::string path;
  std::string interface;
  std::string member;
  std::string arg0;
};

class Bus {
 public:
  // The person's session bus: DBUS_SESSION_BUS_ADDRESS, else the user's
  // default bus. Fails when there is none.
  static fault::Result<std::unique_ptr<Bus>> Session();
  // The bus at a D-Bus address ("unix:path=/run/user/1000/bus").
  static fault::Result<std::unique_ptr<Bus>> At(const std::string& address);
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // This connection's own name on the bus (":1.42").
  std::string UniqueName() const;

  // Calls member and waits for its reply at most timeout. A D-Bus error
  // reply is a failure with the error's name and message; ErrNoService marks
  // a destination that is not there.
  fault::Result<Message> Call(const Target& target, std::string_view member, const std::function<void(Out&)>& args,
                              std::chrono::milliseconds timeout);
  // Hands every matching signal to on while Process or ProcessUntil run.
  fault::Result<Slot> OnSignal(const Match& match, std::function<void(In&)> on);
  // Handles what arrives until done() holds; fails when the connection ends.
  fault::Status ProcessUntil(const std::function<bool()>& done);
  // Handles what has arrived, waiting at most wait for the first message;
  // fails when the connection ends.
  fault::Status Process(std::chrono::milliseconds wait);

  sd_bus* Raw() const { return bus_; }

 private:
  explicit Bus(sd_bus* bus) : bus_(bus) {}
  sd_bus* bus_;
};

// The text of a match rule; refused when a value holds a quote or a
// backslash, which a rule could not carry as written.
fault::Result<std::string> Rule(const Match& match);

}  // namespace vesk::dbus
