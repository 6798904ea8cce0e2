// Resources of program files read as data: the program is mapped, never run. Natively a small
// reader of PE images of our own stands in for the system loader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vx {

using ResourceModule = std::uintptr_t;  // 0: none

// Resource types, with the platform's numbers.
enum class ResourceType : std::uint16_t {
  kIcon = 3,        // RT_ICON: one icon image
  kGroupIcon = 14,  // RT_GROUP_ICON: a group directory naming icon images
};

// A resource name as the enumeration delivers it: a 16-bit number or a text.
struct ResourceName {
  bool numeric = true;
  std::uint16_t id = 0;
  std::string text;  // narrow (system code page) when not numeric

  static ResourceName number(std::uint16_t id) { return {true, id, {}}; }
  static ResourceName named(std::string text) { return {false, 0, std::move(text)}; }
};

class ResourcePort {
 public:
  virtual ~ResourcePort() = default;
  // Loads a program file as a data file; 0 when it is missing or no program image. Memory
  // running out is no answer about the file: std::bad_alloc is thrown.
  virtual ResourceModule load_data_file(const char* path) = 0;
  virtual void unload(ResourceModule module) = 0;
  // Calls `visit` with each name of a resource type, in the module's order, until it answers
  // false. True when every name was visited; false when `visit` stopped the enumeration, or
  // the module has no such resource, or the enumeration failed. What `visit` or the making of
  // a name throws ends the enumeration and is thrown on to the caller.
  virtual bool enum_names(ResourceModule module, ResourceType type,
                          const std::function<bool(const ResourceName&)>& visit) = 0;
  // The bytes of one resource, valid while the module stays loaded; false when it is missing
  // or its directory places or sizes it past the module's bytes.
  virtual bool find(ResourceModule module, ResourceType type, const ResourceName& name,
                    std::string_view* bytes) = 0;
};

// A loaded data-file module, unloaded when it goes.
class ResourceModuleOwner {
 public:
  ResourceModuleOwner(ResourcePort* port, ResourceModule module) : port_(port), module_(module) {}
  ~ResourceModuleOwner() {
    if (module_) port_->unload(module_);
  }
  ResourceModuleOwner(const ResourceModuleOwner&) = delete;
  ResourceModuleOwner& operator=(const ResourceModuleOwner&) = delete;
  ResourceModule get() const { return module_; }
  explicit operator bool() const { return module_ != 0; }

 private:
  ResourcePort* port_;
  ResourceModule module_;
};

}  // namespace vx
