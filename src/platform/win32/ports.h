// The Win32 implementations of the ports: thin, direct calls of the platform functions.
#pragma once

#include "platform/clock.h"
#include "platform/com.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "platform/ui.h"

namespace vx::win32 {

class Registry final : public RegistryPort {
 public:
  // Opens below HKEY_LOCAL_MACHINE. The key is written only when the result is 0, so test the
  // result before using it.
  long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  // On entry size is the capacity of data in bytes, on return the value's byte count. The value's
  // type is not reported, and a stored string may lack its terminating null.
  long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) override;
  void close_key(RegKeyHandle key) override;
};

class BootDevice final : public BootDevicePort {
 public:
  DeviceHandle open(const char* path) override;
  // Takes an output buffer only: a control code that needs input data cannot be sent through it.
  bool control(DeviceHandle device, std::uint32_t code, void* out, std::uint32_t out_size,
               std::uint32_t* returned) override;
  void close(DeviceHandle device) override;
};

class Kernel final : public KernelPort {
 public:
  KernelHandle open_event(const char* name) override;
  KernelHandle open_mapping(const char* name) override;
  void* map_view(KernelHandle mapping, std::size_t size) override;
  // A Win32 view outlives the closing of its mapping handle, so it has to be unmapped separately.
  void unmap_view(void* view) override;
  bool set_event(KernelHandle event) override;
  bool reset_event(KernelHandle event) override;
  WaitResult wait(KernelHandle object, std::uint32_t milliseconds) override;
  void close(KernelHandle object) override;
  long last_error() override;
};

class Clock final : public ClockPort {
 public:
  // A 32-bit count wraps round, so take elapsed time as an unsigned difference: 5 - 0xFFFFFFFB
  // gives 10.
  std::uint32_t tick() override;
  void sleep(std::uint32_t milliseconds) override;
  std::uint64_t system_file_time() override;
};

class UserInterface final : public UserInterfacePort {
 public:
  int message_box(WindowHandle owner, const char* text, const char* caption,
                  std::uint32_t style) override;
  void debug_output(const char* text) override;
};

class Threads final : public ThreadPort {
 public:
  // False means that no thread started and the body never ran. Nobody can join the thread, so the
  // body must own what it uses; an exception it throws is swallowed.
  bool start_detached(std::function<void()> body) override;
};

class Com final : public ComPort {
 public:
  // COM counts initializations per thread: each success, S_FALSE included, needs its own
  // uninitialize() on that thread.
  std::int32_t initialize_apartment() override;
  void uninitialize() override;
};

class Files final : public FilePort {
 public:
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
  // Called before a module or resource file is loaded. 0 means the loader's path was filled in;
  // Modules::load passes any other result on as the last error.
  long loader_path(const char* path, std::string* loader) override;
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

}  // namespace vx::win32
