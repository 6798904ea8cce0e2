// The native stand-ins of the program-resources, shell and output-file ports: program files
// are read by our own PE resource reader; the shell has one built-in default icon for every
// file type and resolves no links; output files are POSIX files named by Windows paths.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/output_files.h"
#include "platform/pe_resources.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace vx::posix {

class Resources final : public ResourcePort {
 public:
  ResourceModule load_data_file(const char* path) override;
  void unload(ResourceModule module) override;
  bool enum_names(ResourceModule module, ResourceType type,
                  const std::function<bool(const ResourceName&)>& visit) override;
  bool find(ResourceModule module, ResourceType type, const ResourceName& name,
            std::string_view* bytes) override;

 private:
  std::shared_ptr<const PeResources> module(ResourceModule handle);
  std::mutex mutex_;
  ResourceModule next_ = 1;
  std::map<ResourceModule, std::shared_ptr<const PeResources>> modules_;
};

class Shell final : public ShellPort {
 public:
  // The handle of the built-in icon.
  static constexpr IconHandle kDefaultIcon = 1;
  // A 32x32 icon: a framed blue square on a transparent ground.
  static IconPixels default_pixels();

  IconHandle file_type_icon(const char* path) override;
  IconHandle extract_icon(const char* module_file, unsigned index) override;
  bool icon_pixels(IconHandle icon, IconPixels* pixels) override;
  void destroy_icon(IconHandle) override {}
  std::string link_target(const char*) override { return {}; }
};

class OutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override;
  long write(OutputFileHandle file, const void* data, std::size_t size) override;
  void close(OutputFileHandle file) override;
};

}  // namespace vx::posix
