/*
 * Wraps sd-bus so that its return codes become faults and its reference counts follow C++
 * lifetimes. A call is filled in through Out, sent by Bus::Call and answered with a Message, whose
 * arguments are read in order through In. Signals take another path: OnSignal registers a handler
 * with the connection, and it runs only when sd-bus dispatches messages, which Process and
 * ProcessUntil drive. The handler lives as long as the Slot that OnSignal returns.
 */
#include "internal/adapter/dbus/dbus.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

namespace vesk::dbus {
namespace {

// sd-bus reports failures as negative errno values, so the sign is dropped: -110 is passed on as
// 110.
fault::Error failed(std::string_view what, int r) { return fault::System(what, r < 0 ? -r : r); }

// Without a filled-in error only the return code is left to report. Otherwise the text is the
// error's name, followed by its message if that is not empty. The strings are copied, so the
// caller may free e afterwards.
fault::Error replyError(const sd_bus_error& e, int r) {
  if (!sd_bus_error_is_set(&e)) return failed("the call", r);
  std::string text = e.name;
  if (e.message && *e.message) text += ": " + std::string(e.message);
  fault::Error err = fault::New(fault::Kind::IO, "the bus answered " + text);
  if (sd_bus_error_has_name(&e, SD_BUS_ERROR_SERVICE_UNKNOWN) || sd_bus_error_has_name(&e, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
    err.Marked(ErrNoService);
  }
  return err;
}

// Gives the std::function a heap address that can travel through sd-bus as the void* userdata.
struct Handler {
  std::function<void(In&)> on;
};

// The message is only borrowed for the length of the call, so a handler must copy what it wants to
// keep and not hold on to the In.
int signalled(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* h = static_cast<Handler*>(userdata);
  In in(m);
  h->on(in);
  return 0;
}

void dropHandler(void* userdata) { delete static_cast<Handler*>(userdata); }

}  // namespace

// Keeps the first failure only. Later ones would mostly be consequences of it, and the writers
// check failed_ before they touch the message again.
void Out::Note(int r) {
  if (r < 0 && failed_ == 0) failed_ = r;
}

Out& Out::String(std::string_view s) {
  if (!failed_) {
    // A string_view need not end in a zero byte, which sd-bus relies on. The append copies the
    // text into the message, so the temporary may go.
    const std::string copy(s);
    Note(sd_bus_message_append_basic(m_, 's', copy.c_str()));
  }
  return *this;
}

Out& Out::Path(std::string_view s) {
  if (!failed_) {
    const std::string copy(s);
    Note(sd_bus_message_append_basic(m_, 'o', copy.c_str()));
  }
  return *this;
}

Out& Out::Uint(uint32_t v) {
  if (!failed_) Note(sd_bus_message_append_basic(m_, 'u', &v));
  return *this;
}

Out& Out::Bool(bool v) {
  // For type 'b' sd-bus reads an int through the pointer; the address of a one-byte bool would
  // make it read past the value.
  int b = v ? 1 : 0;
  if (!failed_) Note(sd_bus_message_append_basic(m_, 'b', &b));
  return *this;
}

// An empty list still opens and closes the array, so the message carries an empty one and not a
// missing argument.
Out& Out::Strings(std::span<const std::string> list) {
  Open('a', "s");
  for (const auto& s : list) String(s);
  return Close();
}

Out& Out::Bytes(std::string_view bytes) {
  if (!failed_) Note(sd_bus_message_append_array(m_, 'y', bytes.data(), bytes.size()));
  return *this;
}

Out& Out::Open(char type, const char* contents) {
  if (!failed_) Note(sd_bus_message_open_container(m_, type, contents));
  return *this;
}

Out& Out::Close() {
  if (!failed_) Note(sd_bus_message_close_container(m_));
  return *this;
}

// Nests key and variant inside the entry, and the two Close calls end first the variant, then the
// entry. So fill must write exactly one value of signature contents and close every container it
// opens. The caller has to have opened the surrounding array with "{sv}". After an earlier failure
// fill is not run at all.
Out& Out::Entry(std::string_view key, const char* contents, const std::function<void(Out&)>& fill) {
  Open('e', "sv").String(key).Open('v', contents);
  if (!failed_) fill(*this);
  return Close().Close();
}

fault::Status Out::Done() const {
  if (failed_) return fault::Fail(failed("writing a message", failed_));
  return {};
}

// Peeking first lets one method read both a string and an object path, since the read must name
// the exact type. A peek of 0 means the end of the message or of the container being read. The
// pointer that comes back belongs to the message, hence the copy.
fault::Result<std::string> In::String() {
  char type = 0;
  const char* contents = nullptr;
  int r = sd_bus_message_peek_type(m_, &type, &contents);
  if (r <= 0) return fault::Fail(fault::New(fault::Kind::IO, "the message ends before a text"));
  if (type != 's' && type != 'o') return fault::Fail(fault::New(fault::Kind::IO, "the message holds no text here"));
  const char* s = nullptr;
  r = sd_bus_message_read_basic(m_, type, &s);
  if (r < 0) return fault::Fail(failed("reading a message", r));
  return std::string(s ? s : "");
}

fault::Result<uint32_t> In::Uint() {
  uint32_t v = 0;
  const int r = sd_bus_message_read_basic(m_, 'u', &v);
  // Zero is the end of the data and a negative result another type or a broken message; both give
  // the same fault.
  if (r <= 0) return fault::Fail(fault::New(fault::Kind::IO, "the message holds no number here"));
  return v;
}

fault::Result<std::vector<std::string>> In::Strings() {
  char** list = nullptr;
  const int r = sd_bus_message_read_strv(m_, &list);
  if (r < 0) return fault::Fail(failed("reading a message", r));
  std::vector<std::string> out;
  // Unlike the text in String, this list is allocated for the caller, so each element and then the
  // array itself must be freed. A list that was never set stays null and gives an empty vector.
  for (char** p = list; p && *p; ++p) {
    out.emplace_back(*p);
    free(*p);
  }
  free(list);
  return out;
}

fault::Status In::Entries(
    const std::function<fault::Result<bool>(const std::string&, std::string_view, In&)>& take) {
  int r = sd_bus_message_enter_container(m_, 'a', "{sv}");
  if (r <= 0) return fault::Fail(fault::New(fault::Kind::IO, "the message holds no a{sv} here"));
  // Each round enters one entry and leaves it again; 0 means the array has no more entries. For an
  // entry with key "id" and a text as its value, name is "id" and inner is "s". A return in the
  // middle leaves containers entered, so the message cannot be read on from there after a failure.
  while ((r = sd_bus_message_enter_container(m_, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read_basic(m_, 's', &key)) < 0) return fault::Fail(failed("reading a message", r));
    const std::string name(key ? key : "");
    char type = 0;
    const char* contents = nullptr;
    if ((r = sd_bus_message_peek_type(m_, &type, &contents)) < 0) return fault::Fail(failed("reading a message", r));
    const std::string inner(contents ? contents : "");
    if ((r = sd_bus_message_enter_container(m_, 'v', inner.c_str())) < 0) {
      return fault::Fail(failed("reading a message", r));
    }
    // take must either read the whole value and give true, or read nothing and give false. The
    // skip covers the full signature from the current position, and sd-bus refuses to leave a
    // container that still holds unread data.
    auto took = take(name, inner, *this);
    if (!took) return fault::Fail(took.error());
    if (!*took && (r = sd_bus_message_skip(m_, inner.c_str())) < 0) return fault::Fail(failed("reading a message", r));
    // The first exit leaves the variant, the second the dictionary entry.
    if ((r = sd_bus_message_exit_container(m_)) < 0) return fault::Fail(failed("reading a message", r));
    if ((r = sd_bus_message_exit_container(m_)) < 0) return fault::Fail(failed("reading a message", r));
  }
  if (r < 0) return fault::Fail(failed("reading a message", r));
  if ((r = sd_bus_message_exit_container(m_)) < 0) return fault::Fail(failed("reading a message", r));
  return {};
}

Message::Message(sd_bus_message* m) : m_(sd_bus_message_ref(m)) {}

Message& Message::operator=(Message&& o) noexcept {
  // Without this check a self-move would release the message and then leave the object empty.
  // Releasing a null pointer is harmless, so an empty target needs no case of its own.
  if (this != &o) {
    sd_bus_message_unref(m_);
    m_ = o.m_;
    o.m_ = nullptr;
  }
  return *this;
}

Message::~Message() { sd_bus_message_unref(m_); }

Slot& Slot::operator=(Slot&& o) noexcept {
  if (this != &o) {
    sd_bus_slot_unref(s_);
    s_ = o.s_;
    o.s_ = nullptr;
  }
  return *this;
}

// Dropping the last reference ends the registration and, for a slot from OnSignal, runs
// dropHandler, which deletes the handler.
Slot::~Slot() { sd_bus_slot_unref(s_); }

fault::Result<std::unique_ptr<Bus>> Bus::Session() {
  sd_bus* bus = nullptr;
  const int r = sd_bus_open_user(&bus);
  if (r < 0) return fault::Fail(fault::Wrap(fault::Kind::IO, failed("connect", r), "there is no session bus"));
  return std::unique_ptr<Bus>(new Bus(bus));
}

fault::Result<std::unique_ptr<Bus>> Bus::At(const std::string& address) {
  sd_bus* bus = nullptr;
  int r = sd_bus_new(&bus);
  // Each step runs only if the one before succeeded, so r holds the first failure. Address and
  // client mode must be set before the start; client mode makes sd-bus say hello to the bus and
  // get a unique name.
  if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
  if (r >= 0) r = sd_bus_start(bus);
  if (r < 0) {
    sd_bus_unref(bus);
    return fault::Fail(fault::Wrap(fault::Kind::IO, failed("connect", r), "the bus at " + address + " did not answer"));
  }
  return std::unique_ptr<Bus>(new Bus(bus));
}

// Flushing first sends messages that are still queued, which a plain close would drop.
Bus::~Bus() { sd_bus_flush_close_unref(bus_); }

std::string Bus::UniqueName() const {
  const char* name = nullptr;
  if (sd_bus_get_unique_name(bus_, &name) < 0 || !name) return {};
  return name;
}

fault::Result<Message> Bus::Call(const Target& target, std::string_view member, const std::function<void(Out&)>& args,
                                 std::chrono::milliseconds timeout) {
  sd_bus_message* m = nullptr;
  const std::string name(member);
  int r = sd_bus_message_new_method_call(bus_, &m, target.destination.c_str(), target.path.c_str(),
                                         target.interface.c_str(), name.c_str());
  if (r < 0) return fault::Fail(failed("making a call", r));
  Out out(m);
  if (args) args(out);
  // A message whose arguments failed to write is released here and never sent.
  if (auto ok = out.Done(); !ok) {
    sd_bus_message_unref(m);
    return fault::Fail(ok.error());
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // sd-bus counts in microseconds, so 250 ms becomes 250000. Signals that arrive during the wait
  // are queued and reach their handlers in a later Process or ProcessUntil.
  r = sd_bus_call(bus_, m, static_cast<uint64_t>(timeout.count()) * 1000, &error, &reply);
  sd_bus_message_unref(m);
  if (r < 0) {
    fault::Error err = replyError(error, r);
    sd_bus_error_free(&error);
    return fault::Fail(std::move(err));
  }
  // Message takes a reference of its own, so the one sd_bus_call handed over is released right
  // after; otherwise the reply would leak.
  Message answer(reply);
  sd_bus_message_unref(reply);
  return answer;
}

fault::Result<std::string> Rule(const Match& match) {
  // Empty fields add nothing: with only member set to "Changed" the rule is
  // type='signal',member='Changed'.
  std::string rule = "type='signal'";
  const auto add = [&](const char* key, const std::string& value) -> fault::Status {
    if (value.empty()) return {};
    if (value.find_first_of("'\\") != std::string::npos) {
      return fault::Fail(fault::New(fault::Kind::Usage, "a match rule cannot carry " + value));
    }
    rule += std::string(",") + key + "='" + value + "'";
    return {};
  };
  // All five add calls run, in this order, before the loop looks at any result. The first refusal
  // in that order is returned and the partly built rule is dropped.
  for (auto ok : {add("sender", match.sender), add("path", match.path), add("interface", match.interface),
                  add("member", match.member), add("arg0", match.arg0)}) {
    if (!ok) return fault::Fail(ok.error());
  }
  return rule;
}

fault::Result<Slot> Bus::OnSignal(const Match& match, std::function<void(In&)> on) {
  auto rule = Rule(match);
  if (!rule) return fault::Fail(rule.error());
  auto* handler = new Handler{std::move(on)};
  sd_bus_slot* slot = nullptr;
  int r = sd_bus_add_match(bus_, &slot, rule->c_str(), signalled, handler);
  // Until the destroy callback is set below, nothing else owns the handler, so a failed
  // registration must delete it here. Afterwards the slot does, and a delete here as well would
  // free it twice.
  if (r < 0) {
    delete handler;
    return fault::Fail(failed("watching for a signal", r));
  }
  sd_bus_slot_set_destroy_callback(slot, dropHandler);
  return Slot(slot);
}

fault::Status Bus::Process(std::chrono::milliseconds wait) {
  int r = sd_bus_process(bus_, nullptr);
  // Zero means there was nothing to do; only then is it worth waiting. An interrupted wait (EINTR)
  // counts as success, so the caller may come back before the time is up with nothing handled.
  if (r == 0) {
    r = sd_bus_wait(bus_, static_cast<uint64_t>(wait.count()) * 1000);
    if (r >= 0) r = sd_bus_process(bus_, nullptr);
  }
  if (r < 0 && r != -EINTR) return fault::Fail(fault::Wrap(fault::Kind::IO, failed("process", r), "the bus went away"));
  return {};
}

fault::Status Bus::ProcessUntil(const std::function<bool()>& done) {
  // done is asked again after each step, so messages already queued are left for a later call once
  // it holds. The wait has no time limit: done has to be made true by something a handler does, or
  // the connection has to fail.
  while (!done()) {
    int r = sd_bus_process(bus_, nullptr);
    if (r == 0) r = sd_bus_wait(bus_, UINT64_MAX);
    if (r < 0 && r != -EINTR) {
      return fault::Fail(fault::Wrap(fault::Kind::IO, failed("process", r), "the bus went away"));
    }
  }
  return {};
}

}  // namespace vesk::dbus
