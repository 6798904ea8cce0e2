// The Win32 implementations of the program-resources, shell and output-file ports.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>

#include "platform/output_files.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace vx::win32 {

class Resources final : public ResourcePort {
 public:
  ResourceModule load_data_file(const char* path) override;
  void unload(ResourceModule module) override;
  bool enum_names(ResourceModule module, ResourceType type,
                  const std::function<bool(const ResourceName&)>& visit) override;
  bool find(ResourceModule module, ResourceType type, const ResourceName& name,
            std::string_view* bytes) override;

 private:
  // The readable bytes of a loaded module, from its base: a resource is handed out only when
  // it lies inside them. The system hands back a module already loaded as a program again,
  // so a handle may be loaded more than once.
  struct Extent {
    std::uintptr_t begin = 0;
    std::size_t size = 0;
    int loads = 0;
  };
  // Whether `size` bytes at `data` lie inside the readable bytes of the module.
  bool inside(ResourceModule module, const void* data, std::size_t size);

  std::mutex mutex_;
  std::map<ResourceModule, Extent> extents_;
};

class Shell final : public ShellPort {
 public:
  IconHandle file_type_icon(const char* path) override;
  IconHandle extract_icon(const char* module_file, unsigned index) override;
  bool icon_pixels(IconHandle icon, IconPixels* pixels) override;
  void destroy_icon(IconHandle icon) override;
  std::string link_target(const char* link_path) override;
};

class OutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override;
  long write(OutputFileHandle file, const void* data, std::size_t size) override;
  void close(OutputFileHandle file) override;
};

}  // namespace vx::win32
