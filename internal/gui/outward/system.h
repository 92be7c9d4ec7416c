// The program's file manager: the file system's answers and the desktop's
// file manager. On Windows a folder is shown through the shell; elsewhere
// through the desktop's FileManager1 service on the session bus, else by
// xdg-open on its file address, started without a shell. Everything here
// runs on background tasks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/gui/outward/outward.h"
#ifndef _WIN32
#include "internal/adapter/dbus/dbus.h"
#endif

namespace vesk::outward {

// Hands a folder to the desktop.
using Show = std::function<fault::Status(const std::string& path)>;

class SystemFileManager final : public FileManager {
 public:
  explicit SystemFileManager(Show show) : show_(std::move(show)) {}
  std::vector<std::string> FilesThere(const std::string& dir, const std::vector<std::string>& names) override;
  // True unless the path holds no folder; a look-up that fails otherwise
  // counts as present.
  bool HasFolder(const std::string& dir) override;
  // The folder is checked right before it is handed to show.
  fault::Status ShowFolder(const std::string& dir) override;

 private:
  Show show_;
};

std::shared_ptr<FileManager> NewFileManager(Show show);

// No failure for a folder; ErrNoFolder for a file, for nothing at the path,
// or for a look-up that fails under a file; any other look-up failure as it is.
fault::Status folderAt(const std::string& path);
// Whether the first folder up from the path's parent whose information can
// be read is not a folder at all.
bool underAFile(const std::string& path);

// The desktop's way: the shell on Windows; FileManager1 on the session bus,
// else xdg-open, elsewhere.
fault::Status ShowInFileManager(const std::string& path);
#ifdef _WIN32
// ShellExecuteW's answer for opening the folder (UTF-16): above 32 is success.
using Execute = std::function<intptr_t(const std::wstring& path)>;
// The folder handed to execute on a thread of the shell's own apartment;
// the shell's answer worded as a failure.
Show showThroughShell(Execute execute);
#else
// The same over the bus that connect opens, falling back to program.
Show showThrough(std::function<fault::Result<std::unique_ptr<dbus::Bus>>()> connect, std::string program);
#endif

}  // namespace vesk::outward
