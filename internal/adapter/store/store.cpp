#include "internal/adapter/store/store.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "internal/adapter/store/path.h"
#include "internal/text/text.h"

namespace vesk::store {

namespace {

using fault::Fail;
using fault::Kind;

// The devices that a name cannot stand for, in upper case.
constexpr std::string_view devices[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

constexpr std::string_view forbidden = "<>:\"/\\|?*";

// Permission bits of temporary and set-aside files: the owner's alone.
constexpr mode_t privateMode = 0600;

// How often a unique name is drawn again when the drawn one is taken.
constexpr int uniqueTries = 10000;

// The system's own failure, worded as the system call that met it.
fault::Error Cause(std::string_view op, std::string_view path, std::error_code ec) {
  std::string why = ec.message();
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] - 'A' + 'a');
  std::string out(op);
  out += ' ';
  out.append(path);
  out += ": ";
  out += why;
  return fault::Plain(std::move(out));
}

// A failed system call: its code, to tell permission failures apart, and its
// wording.
struct SysFail {
  std::error_code code;
  fault::Error cause;
};

bool Permission(std::error_code ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

bool ReadOnly(std::error_code ec) { return ec == std::errc::read_only_file_system; }

// The largest a claim marker is read: its few lines and the names of the
// files its run made.
constexpr size_t claimBound = 16384;

std::string Lowered(std::string why) {
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return why;
}

}  // namespace

bool Full(std::error_code ec) {
#ifdef EDQUOT
  if (ec == std::error_code(EDQUOT, std::generic_category())) return true;
#endif
  return ec == std::errc::no_space_on_device || ec == std::errc::file_too_large;
}

fault::Error Filled(std::error_code ec, std::string message) {
  if (ec == std::errc::file_too_large) {
    return fault::New(Kind::IO, message + ", because the file reached the largest size this program may write")
        .DoInstead("raise the limit on the size of files, or choose another folder")
        .Marked(ErrFull);
  }
#ifdef EDQUOT
  if (ec == std::error_code(EDQUOT, std::generic_category())) {
    return fault::New(Kind::IO, message + ", because this account's share of the disk is used up")
        .DoInstead("free some space on the disk, or choose another folder")
        .Marked(ErrFull);
  }
#endif
  return fault::New(Kind::IO, message + ", because the disk is full")
      .DoInstead("free some space on the disk, or choose another folder")
      .Marked(ErrFull);
}

fault::Error Surfaced(const fault::Error& err) {
  for (const fault::Error* e = &err; e != nullptr; e = e->Unwrap()) {
    if (e->Is(ErrFull)) return *e;
  }
  return err;
}

namespace {

// The system's reason alone, in words: its own report would name the run's
// hidden working files.
fault::Error InWords(std::error_code ec) { return fault::Plain(Lowered(ec.message())); }

// A claim marker that could not be written: a full disk told as itself,
// any other reason in words.
fault::Error MarkerUnwritten(std::error_code ec, const std::string& final) {
  if (Full(ec)) return Filled(ec, "cannot write " + final);
  return fault::Wrap(Kind::IO, InWords(ec), "cannot write " + final);
}

// File-system calls take "." where the set's folder is given as empty.
std::string Here(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

std::expected<void, SysFail> MakeDirs(Disk& disk, const std::string& path) {
  if (auto st = disk.Stat(path)) {
    if (st->Dir()) return {};
    const std::error_code ec = std::make_error_code(std::errc::not_a_directory);
    return std::unexpected(SysFail{ec, Cause("mkdir", path, ec)});
  }
  const std::string parent = Dir(path);
  if (parent != path && parent != "." && parent != "/") {
    if (auto up = MakeDirs(disk, parent); !up) return up;
  }
  if (std::error_code ec = disk.Mkdir(path, newDirMode)) {
    // Someone else may have made it meanwhile.
    if (auto st = disk.Lstat(path); st && st->Dir()) return {};
    return std::unexpected(SysFail{ec, Cause("mkdir", path, ec)});
  }
  return {};
}

uint32_t Draw() {
  uint32_t v = 0;
  if (RandomBytes(&v, sizeof v)) return v;
  // Without the random source, time and a counter still differ per call.
  static std::atomic<uint32_t> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(now) * 2654435761u + counter.fetch_add(1);
}

struct Made {
  int fd;
  std::string path;
};

// A new file in dir named prefix + a unique part + suffix.
std::expected<Made, SysFail> CreateUnique(Disk& disk, const std::string& dir, std::string_view prefix,
                                          std::string_view suffix) {
  std::string path;
  std::error_code last;
  for (int i = 0; i < uniqueTries; ++i) {
    std::string name(prefix);
    name += std::to_string(Draw());
    name.append(suffix);
    path = Join(dir, name);
    auto fd = disk.CreateNew(path, privateMode);
    if (fd) return Made{*fd, path};
    last = fd.error();
    if (last != std::errc::file_exists) break;
  }
  return std::unexpected(SysFail{last, Cause("open", path, last)});
}

// Where the folder cannot be made or written, says why when that is known.
// The system's own report would name the run's hidden working files, so a
// reason in words takes its place.
fault::Error RefusedHere(Disk& disk, const SysFail& failed, const std::string& dir, std::string message) {
  if (Permission(failed.code)) {
    return fault::New(Kind::IO, message + ", because this account may not write there")
        .DoInstead("choose a folder this account can write to");
  }
  if (ReadOnly(failed.code)) {
    return fault::New(Kind::IO, message + ", because the folder is read-only")
        .DoInstead("choose a folder this account can write to");
  }
  if (Full(failed.code)) return Filled(failed.code, std::move(message));
  // The nearest existing path at or above dir that is not a folder.
  std::string p = dir;
  for (;;) {
    if (auto st = disk.Stat(p)) {
      if (!st->Dir()) {
        return fault::Wrap(Kind::IO, failed.cause, message + ", because " + p + " is a file rather than a folder")
            .DoInstead("choose another folder, or move that file out of the way");
      }
      break;
    }
    std::string parent = Dir(p);
    if (parent == p) break;
    p = std::move(parent);
  }
  return fault::Wrap(Kind::IO, InWords(failed.code), std::move(message));
}

// A name that fits the folder's file system while the run's hidden working
// names beside it, a little longer, do not: told by the name chosen.
fault::Error NameTooLong(const std::string& final) {
  return fault::New(Kind::IO, "cannot write " + final + ", because its name is too long for this folder")
      .DoInstead("use a shorter file name");
}

fault::Status UsableName(std::string_view name) {
  const std::string quoted = text::Quote(name);
  if (name.empty()) return Fail(fault::New(Kind::Config, "an entity with no name cannot become a file"));
  if (name.find_first_of(forbidden) != std::string_view::npos) {
    return Fail(fault::New(Kind::Config, quoted + " cannot be a file name because of the characters " +
                                             std::string(forbidden))
                    .DoInstead("rename the entity"));
  }
  if (name.find('\0') != std::string_view::npos) {
    return Fail(fault::New(Kind::Config, "a name carrying a zero byte cannot become a file"));
  }
  if (Base(name) != name || name == "." || name == "..") {
    return Fail(fault::New(Kind::Config, quoted + " is a path rather than a name, and a dataset never writes "
                                                  "outside the directory it was given")
                    .DoInstead("rename the entity"));
  }
  std::string_view stem = name;
  if (const size_t dot = name.find('.'); dot != std::string_view::npos && dot > 0) stem = name.substr(0, dot);
  const std::string upper = text::ToUpper(stem);
  if (std::find(std::begin(devices), std::end(devices), upper) != std::end(devices)) {
    return Fail(fault::New(Kind::Config, quoted + " is the name of a device rather than of a file")
                    .DoInstead("rename the entity"));
  }
  if (name.back() == '.' || name.back() == ' ') {
    return Fail(fault::New(Kind::Config, quoted + " ends in a dot or a space, which some systems drop, so the "
                                                  "file would end up under a different name than the one asked for")
                    .DoInstead("rename the entity"));
  }
  return {};
}

// The process's file-creation mask, read without changing it (umask(2)
// only sets it, which another thread could see meanwhile).
mode_t CreationMask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    try {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
    } catch (const std::exception&) {
      break;
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The permissions a file of the set takes in place: those of the file it
// replaces, or those of a new file under the process's mask.
mode_t FinalMode(Disk& disk, const std::string& final, bool overwrite) {
  if (overwrite) {
    if (auto st = disk.Stat(final); st && !st->Dir()) return st->Perm();
  }
  return 0666 & ~CreationMask();
}

fault::Error WrittenTwice(std::string_view name) {
  return fault::New(Kind::Config, "this run writes " + std::string(name) +
                                      " twice, because an entity is named after a file the run itself leaves beside "
                                      "the data. One of the two would replace the other and nothing would say so")
      .DoInstead("rename the entity");
}

std::string Joined(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  std::string out;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += paths[i];
  }
  return out;
}

}  // namespace

// File

File::~File() {
  if (!closed_) disk_->Close(held_);
}

fault::Result<size_t> File::Write(std::string_view bytes) {
  if (closed_) return Fail(fault::Plain("write " + final_ + ": file already closed"));
  if (std::error_code ec = disk_->Write(held_, bytes)) {
    if (Full(ec)) return Fail(Filled(ec, "cannot write " + final_));
    return Fail(Cause("write", final_, ec));
  }
  return bytes.size();
}

fault::Status File::Close() {
  if (closed_) return failed_;
  closed_ = true;
  // Owner-only while written; closed, it takes the mode it is to have in place.
  const std::error_code moded = disk_->Chmod(held_, mode_);
  // Flushed before the file can be moved into place, so that a power loss
  // after the commit cannot leave an empty file where the earlier one was.
  const std::error_code synced = disk_->Sync(held_);
  const std::error_code closed = disk_->Close(held_);
  if (moded) {
    failed_ = Fail(Cause("chmod", final_, moded));
  } else if (synced) {
    failed_ = Fail(Full(synced) ? Filled(synced, "cannot write " + final_) : Cause("sync", final_, synced));
  } else if (closed) {
    failed_ = Fail(Full(closed) ? Filled(closed, "cannot write " + final_) : Cause("close", final_, closed));
  }
  return failed_;
}

void File::Abandon() {
  if (closed_) return;
  closed_ = true;
  disk_->Close(held_);
  failed_ = Fail(fault::Plain("close " + final_ + ": file already closed"));
}

// Names

fault::Status Names::Take(std::string_view name) {
  if (auto ok = UsableName(name); !ok) return ok;
  // A usable name has no separator, so equal names are equal final paths.
  if (!taken_.emplace(name).second) return Fail(WrittenTwice(name));
  return {};
}

// Set

Set New(std::string dir, bool overwrite) { return New(std::move(dir), overwrite, System()); }

Set New(std::string dir, bool overwrite, Disk& disk) { return Set(std::move(dir), overwrite, disk); }

fault::Result<std::shared_ptr<File>> Set::Create(std::string_view name) {
  if (auto ok = UsableName(name); !ok) return Fail(ok.error());
  const std::string final = Join(dir_, name);
  if (destined_.contains(final)) return Fail(WrittenTwice(name));
  if (auto made = MakeDirs(*disk_, Here(dir_)); !made) {
    return Fail(RefusedHere(*disk_, made.error(), dir_, "cannot make the output directory " + dir_));
  }
  auto claimed = Claim(name, final);
  if (!claimed) return Fail(claimed.error());
  const int marker = *claimed;
  const std::string n(name);
  const std::string markerPath = Join(dir_, "." + n + ".claim");
  auto temp = CreateUnique(*disk_, dir_, "." + n + ".", ".part");
  if (!temp) {
    if (marker >= 0) disk_->Close(marker);
    if (reserved_.contains(markerPath)) Release(markerPath);
    if (temp.error().code == std::errc::filename_too_long) return Fail(NameTooLong(final));
    return Fail(RefusedHere(*disk_, temp.error(), dir_, "cannot open a temporary file in " + dir_));
  }
  destined_.insert(final);
  pending_[temp->path] = final;
  open_.push_back(std::shared_ptr<File>(new File(*disk_, temp->fd, temp->path, final)));
  // The claim names the file it guards, so that a later run can remove it
  // when this one dies before it could.
  if (marker >= 0) {
    std::error_code ec = disk_->Write(marker, "part " + Base(temp->path) + "\n");
    const std::error_code closed = disk_->Close(marker);
    if (!ec) ec = closed;
    if (ec) {
      open_.back()->Abandon();
      open_.pop_back();
      disk_->Remove(temp->path);
      pending_.erase(temp->path);
      destined_.erase(final);
      Release(markerPath);
      return Fail(MarkerUnwritten(ec, final));
    }
  }
  // A new file gets what any new file of this process gets; a file it
  // replaces keeps its permissions.
  open_.back()->mode_ = FinalMode(*disk_, final, overwrite_);
  return open_.back();
}

fault::Result<int> Set::Claim(std::string_view name, const std::string& final) {
  if (overwrite_) {
    if (auto st = disk_->Lstat(final); st && st->Dir()) {
      return Fail(fault::New(Kind::IO, final + " is a directory, which a file of the dataset cannot replace, and "
                                               "nothing has been written")
                      .DoInstead("move the directory away, or choose another directory to write to"));
    }
    return -1;
  }
  const std::string marker = Join(dir_, "." + std::string(name) + ".claim");
  auto fd = disk_->CreateNew(marker, newFileMode);
  if (!fd && fd.error() == std::errc::file_exists) fd = TakeOver(name, marker);
  if (!fd) {
    if (fd.error() == std::errc::file_exists) {
      return Fail(fault::New(Kind::IO, "another run is writing " + final + " right now, or one was " +
                                           "stopped before it could tidy up, and nothing has been written")
                      .DoInstead("wait for that run to finish, or delete " + marker + " if nothing is running"));
    }
    if (fd.error() == std::errc::filename_too_long) return Fail(NameTooLong(final));
    return Fail(RefusedHere(*disk_, SysFail{fd.error(), InWords(fd.error())}, dir_, "cannot write " + final));
  }
  // The claim says who holds it before anything else happens.
  if (std::error_code ec = disk_->Write(*fd, disk_->Holder())) {
    disk_->Close(*fd);
    disk_->Remove(marker);
    return Fail(MarkerUnwritten(ec, final));
  }
  reserved_.insert(marker);
  // Looked for only once the marker is held, so that of two runs starting
  // together at most one gets past here.
  if (disk_->Lstat(final)) {
    disk_->Close(*fd);
    Release(marker);
    return Fail(fault::New(Kind::IO, final + " already exists, and nothing has been written")
                    .DoInstead("delete it, choose another directory, or allow replacing")
                    .Marked(ErrTaken));
  }
  return *fd;
}

std::expected<int, std::error_code> Set::TakeOver(std::string_view name, const std::string& marker) {
  const std::error_code held = std::make_error_code(std::errc::file_exists);
  // Under the folder's lock, so that of two runs that find the same dead
  // claim one takes it and the other meets the new one.
  auto lock = disk_->Lock(Here(dir_));
  if (!lock) return std::unexpected(held);
  struct unlocking {
    Disk* disk;
    int held;
    ~unlocking() { disk->Unlock(held); }
  } unlock{disk_, *lock};

  auto recorded = disk_->ReadSmall(marker, claimBound);
  if (!recorded) {
    // Released meanwhile: the name is free again.
    if (recorded.error() == std::errc::no_such_file_or_directory) return disk_->CreateNew(marker, newFileMode);
    return std::unexpected(held);
  }
  if (disk_->StandingOf(*recorded) != Standing::Gone) return std::unexpected(held);

  // Only the dead run's own files: hidden names of this name's pattern.
  const std::string prefix = "." + std::string(name) + ".";
  size_t from = 0;
  while (from < recorded->size()) {
    size_t end = recorded->find('\n', from);
    if (end == std::string::npos) end = recorded->size();
    const std::string_view line = std::string_view(*recorded).substr(from, end - from);
    from = end + 1;
    if (!line.starts_with("part ")) continue;
    const std::string part(line.substr(5));
    if (part.starts_with(prefix) && part.ends_with(".part") && part.size() > prefix.size() + 5 &&
        Base(part) == part && part.find_first_of("/\\") == std::string::npos) {
      disk_->Remove(Join(dir_, part));
    }
  }
  disk_->Remove(marker);
  auto fd = disk_->CreateNew(marker, newFileMode);
  if (fd) tidied_.push_back(Join(dir_, name));
  return fd;
}

void Set::Release(const std::string& marker) {
  disk_->Remove(marker);
  reserved_.erase(marker);
}

fault::Result<std::string> Set::SetAside(const std::string& final) {
  auto st = disk_->Lstat(final);
  if (!st || st->Dir()) return std::string();
  auto spare = CreateUnique(*disk_, dir_, "." + Base(final) + ".", ".old");
  if (!spare) return Fail(spare.error().cause);
  if (std::error_code ec = disk_->Close(spare->fd)) {
    disk_->Remove(spare->path);
    return Fail(Cause("close", spare->path, ec));
  }
  if (std::error_code ec = disk_->Rename(final, spare->path)) {
    disk_->Remove(spare->path);
    return Fail(Cause("rename", final + " " + spare->path, ec));
  }
  return spare->path;
}

std::string Set::PutBack(const std::vector<Placed>& moved) {
  std::vector<std::string> stuck;
  std::vector<std::string> kept;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    if (!it->temporary.empty() && disk_->Rename(it->final, it->temporary)) {
      stuck.push_back(it->final);
      if (!it->earlier.empty()) kept.push_back(it->earlier);
      continue;
    }
    if (!it->earlier.empty() && disk_->Rename(it->earlier, it->final)) kept.push_back(it->earlier);
  }
  std::string out;
  if (!stuck.empty()) out += ". These were written and could not be taken back: " + Joined(std::move(stuck));
  if (!kept.empty()) out += ". The files they were to replace are kept under these names: " + Joined(std::move(kept));
  return out;
}

fault::Status Set::Commit() {
  for (const auto& f : open_) {
    if (auto ok = f->Close(); !ok) {
      if (ok.error().Is(ErrFull)) return Fail(ok.error());
      return Fail(fault::Wrap(Kind::IO, ok.error(), "cannot close " + f->final_));
    }
  }
  open_.clear();

  std::vector<Placed> moved;
  for (const auto& [temporary, final] : pending_) {
    // Without leave to replace nothing is set aside, and a file that turned up
    // at the final name since the claim is refused rather than overwritten.
    auto earlier = overwrite_ ? SetAside(final) : fault::Result<std::string>();
    if (!earlier) {
      return Fail(fault::Wrap(Kind::IO, earlier.error(), "cannot move the earlier " + final + " aside" + PutBack(moved)));
    }
    const std::error_code ec =
        overwrite_ ? disk_->Rename(temporary, final) : disk_->RenameNoReplace(temporary, final);
    if (ec) {
      moved.push_back(Placed{"", *earlier, final});
      return Fail(fault::Wrap(Kind::IO, Cause("rename", final, ec),
                              "cannot put " + final + " in place" + PutBack(moved)));
    }
    moved.push_back(Placed{temporary, *earlier, final});
  }

  // The moves are made durable before the set-aside copies go.
  if (!moved.empty()) {
    if (std::error_code ec = disk_->SyncDir(Here(dir_))) {
      return Fail(fault::Wrap(Kind::IO, Cause("sync", Here(dir_), ec),
                              "cannot flush " + Here(dir_) + " to the disk" + PutBack(moved)));
    }
  }

  for (const auto& m : moved) {
    pending_.erase(m.temporary);
    if (!m.earlier.empty()) disk_->Remove(m.earlier);
    const std::string marker = Join(dir_, "." + Base(m.final) + ".claim");
    if (reserved_.contains(marker)) Release(marker);
  }
  return {};
}

void Set::Discard() {
  for (const auto& f : open_) f->Abandon();
  open_.clear();
  for (const auto& [temporary, final] : pending_) disk_->Remove(temporary);
  pending_.clear();
  for (const auto& marker : reserved_) disk_->Remove(marker);
  reserved_.clear();
}

std::string HolderText(std::string_view host, std::string_view pid, std::string_view start) {
  std::string out = "host ";
  out.append(host);
  out += "\nprocess ";
  out.append(pid);
  out += ' ';
  out.append(start);
  out += '\n';
  return out;
}

namespace {
Disk* installed = nullptr;
}  // namespace

Disk& System() {
  static Disk disk;
  return installed != nullptr ? *installed : disk;
}

void Install(Disk* disk) { installed = disk; }

Recorded ReadHolder(std::string_view claim) {
  Recorded out;
  size_t from = 0;
  while (from < claim.size()) {
    size_t end = claim.find('\n', from);
    if (end == std::string_view::npos) end = claim.size();
    const std::vector<std::string_view> w = text::Fields(claim.substr(from, end - from));
    from = end + 1;
    if (w.size() == 2 && w[0] == "host") {
      out.host = std::string(w[1]);
      out.hosted = true;
    }
    if (w.size() == 3 && w[0] == "process" && !w[1].empty() && w[1].size() <= 10 &&
        w[1].find_first_not_of("0123456789") == std::string_view::npos) {
      out.pid = std::string(w[1]);
      out.start = std::string(w[2]);
    }
  }
  return out;
}

// Replace

std::expected<std::string, std::error_code> Resolve(std::string_view given, Disk& disk) {
  std::string path(given);
  // root: the length of the leading slash, kept as it is.
  ptrdiff_t root = !path.empty() && path[0] == '/' ? 1 : 0;
  std::string dest = path.substr(0, static_cast<size_t>(root));
  // The index of the slash before dest's last element, or -1.
  auto lastSlash = [&]() {
    ptrdiff_t r = static_cast<ptrdiff_t>(dest.size()) - 1;
    while (r >= root && dest[static_cast<size_t>(r)] != '/') --r;
    return r;
  };
  int links = 0;
  size_t end = static_cast<size_t>(root);
  for (size_t start = end; start < path.size(); start = end) {
    while (start < path.size() && path[start] == '/') ++start;
    end = start;
    while (end < path.size() && path[end] != '/') ++end;
    if (end == start) break;
    const std::string part = path.substr(start, end - start);
    if (part == ".") continue;
    if (part == "..") {
      const ptrdiff_t r = lastSlash();
      if (r < root || dest.substr(static_cast<size_t>(r + 1)) == "..") {
        // Nothing to back up over, or a ".." that had to be kept.
        if (static_cast<ptrdiff_t>(dest.size()) > root) dest += '/';
        dest += "..";
      } else {
        dest.resize(static_cast<size_t>(r));
      }
      continue;
    }
    if (static_cast<ptrdiff_t>(dest.size()) > root && dest.back() != '/') dest += '/';
    dest += part;
    auto st = disk.Lstat(dest);
    if (!st) return std::unexpected(st.error());
    if (!st->Link()) {
      if (!st->Dir() && end < path.size()) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
      continue;
    }
    if (++links > 255) return std::unexpected(std::make_error_code(std::errc::too_many_symbolic_link_levels));
    auto link = disk.Readlink(dest);
    if (!link) return std::unexpected(link.error());
    path = *link + path.substr(end);
    if (!link->empty() && (*link)[0] == '/') {
      dest = "/";
      root = 1;
      end = 1;
    } else {
      // The link's own name gives way to what it points to.
      const ptrdiff_t r = lastSlash();
      dest.resize(r < root ? static_cast<size_t>(root) : static_cast<size_t>(r));
      end = 0;
    }
  }
  return Clean(dest);
}

fault::Status Replace(const std::string& final, std::string_view data) { return Replace(final, data, System()); }

fault::Status Replace(const std::string& final, std::string_view data, Disk& disk) {
  const std::string target = Resolve(final, disk).value_or(final);

  mode_t mode = newFileMode;
  if (auto st = disk.Stat(target)) {
    if (st->Dir()) {
      return Fail(fault::New(Kind::IO, target + " is a folder, and nothing has been written")
                      .DoInstead("choose a file name rather than a folder"));
    }
    if ((st->mode & 0200) == 0) {
      return Fail(fault::New(Kind::IO, target + " is read-only, and nothing has been written")
                      .DoInstead("save it under another name, or make the file writable first"));
    }
    mode = st->Perm();
  }

  auto temp = CreateUnique(disk, Dir(target), "." + Base(target) + ".", ".part");
  if (!temp) {
    return Fail(fault::Wrap(Kind::IO, temp.error().cause, "cannot write " + target + ", and nothing has changed")
                    .DoInstead("check that the folder exists and that this account may write in it"));
  }

  auto filled = [&]() -> fault::Status {
    std::error_code ec;
    std::string op;
    if ((ec = disk.Write(temp->fd, data))) {
      op = "write";
    } else if ((ec = disk.Sync(temp->fd))) {
      op = "sync";
    } else if ((ec = disk.Chmod(temp->fd, mode))) {
      op = "chmod";
    }
    const std::error_code closed = disk.Close(temp->fd);
    if (!ec && closed) {
      ec = closed;
      op = "close";
    }
    if (ec) return Fail(Cause(op, temp->path, ec));
    return {};
  }();
  if (!filled) {
    disk.Remove(temp->path);
    return Fail(fault::Wrap(Kind::IO, filled.error(), "cannot write " + target + ", and the earlier file is as it was")
                    .DoInstead("check that the disk has room and try again"));
  }

  if (std::error_code ec = disk.Rename(temp->path, target)) {
    disk.Remove(temp->path);
    return Fail(fault::Wrap(Kind::IO, Cause("rename", temp->path + " " + target, ec),
                            "cannot put " + target + " in place, and the earlier file is as it was")
                    .DoInstead("close any program that holds the file open and try again"));
  }
  return {};
}

// Folders given by the user

std::vector<std::string> FilesThere(const std::string& dir, std::span<const std::string> names) {
  std::vector<std::string> out;
  for (const auto& name : names) {
    if (auto st = System().Lstat(Join(Here(dir), name)); st && !st->Dir()) out.push_back(name);
  }
  return out;
}

std::string Under(std::string_view base, std::string_view dir) {
  if (dir.empty()) return std::string(base);
  if (Rooted(dir)) return std::string(dir);
  return Join(base, dir);
}

bool Rooted(std::string_view path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  const char c = path[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return path.size() >= 2 && letter && path[1] == ':';
}

}  // namespace vesk::store
