// The POSIX implementations of the ports, where Linux has the thing, and stand-ins that
// answer "absent" for the Windows-only ones (registry, boot device, channel objects).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/com.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "platform/ui.h"

namespace vx::posix {

// Windows paths on a Linux file system: a drive letter maps to a host folder (Z: is "/", as
// under Wine), '\' separates components, a path without a drive is relative to the working
// folder, a network path (leading '\\') does not exist. Names are bytes (GBK on disk).
class Files final : public FilePort {
 public:
  Files();
  void map_drive(char letter, const std::string& host_folder);
  void unmap_drive(char letter);
  // The host path for a Windows path; false when its drive is not mapped or it is a network
  // path.
  bool to_host(const char* path, std::string* host) const;
  // The Windows path (on Z:) of a host path.
  static std::string to_windows(const std::string& host_path);

  std::uint32_t attributes(const char* path) override;
  long create_directory(const char* path) override;
  long find(const char* pattern, std::vector<DirEntry>* entries) override;
  long copy_file(const char* from, const char* to, bool fail_if_exists) override;
  long delete_file(const char* path) override;
  long read_file(const char* path, std::string* contents) override;
  long read_file_denying_writers(const char* path, std::string* contents) override;
  long write_file(const char* path, const std::string& contents) override;
  long write_new_file(const char* path, const std::string& contents, bool* created) override;
  long replace_file(const char* from, const char* to) override;
  // The host path: the loader takes host paths only.
  long loader_path(const char* path, std::string* loader) override;

 private:
  mutable std::mutex mutex_;
  std::map<char, std::string> drives_;
};

Files& files();

class Clock final : public ClockPort {
 public:
  std::uint32_t tick() override;
  void sleep(std::uint32_t milliseconds) override;
  std::uint64_t system_file_time() override;
};

// Debugger output goes to stderr; a message box is written there too and answers 0, as a
// message box that cannot be shown does.
class UserInterface final : public UserInterfacePort {
 public:
  int message_box(WindowHandle owner, const char* text, const char* caption,
                  std::uint32_t style) override;
  void debug_output(const char* text) override;
};

class Threads final : public ThreadPort {
 public:
  bool start_detached(std::function<void()> body) override;
};

class Modules final : public ModulePort {
 public:
  std::string own_module_path() override;
  ModuleHandle load(const char* path) override;
  ModuleHandle hold_own_module() override;
  void* find_export(ModuleHandle module, const char* name) override;
  void unload(ModuleHandle module) override;
  long last_error() override;
};

class AbsentRegistry final : public RegistryPort {
 public:
  long open_machine_key(const char*, RegAccess, RegKeyHandle*) override;
  long query_value(RegKeyHandle, const char*, void*, std::uint32_t*) override;
  void close_key(RegKeyHandle) override {}
};

class AbsentDevice final : public BootDevicePort {
 public:
  DeviceHandle open(const char*) override { return 0; }
  bool control(DeviceHandle, std::uint32_t, void*, std::uint32_t, std::uint32_t*) override {
    return false;
  }
  void close(DeviceHandle) override {}
};

class AbsentKernel final : public KernelPort {
 public:
  KernelHandle open_event(const char*) override { return 0; }
  KernelHandle open_mapping(const char*) override { return 0; }
  void* map_view(KernelHandle, std::size_t) override { return nullptr; }
  void unmap_view(void*) override {}
  bool set_event(KernelHandle) override { return false; }
  bool reset_event(KernelHandle) override { return false; }
  WaitResult wait(KernelHandle, std::uint32_t) override { return WaitResult::kFailed; }
  void close(KernelHandle) override {}
  long last_error() override;
};

class NoCom final : public ComPort {
 public:
  std::int32_t initialize_apartment() override { return 0; }
  void uninitialize() override {}
};

}  // namespace vx::posix
