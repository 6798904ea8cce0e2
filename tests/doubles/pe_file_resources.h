// Program resources read by our own PE reader from the file's bytes (read through the file
// port), on either target: under Wine it gives what the native build reads, beside what the
// system loader reads.
#pragma once

#include <map>
#include <memory>

#include "platform/files.h"
#include "platform/pe_resources.h"
#include "platform/platform.h"
#include "platform/resources.h"

namespace vx::test {

class PeFileResources final : public ResourcePort {
 public:
  ResourceModule load_data_file(const char* path) override {
    std::string image;
    if (!path || platform().files->read_file(path, &image) != 0) return 0;
    auto pe = std::make_unique<PeResources>();
    if (!pe->parse(std::move(image))) return 0;
    modules_[next_] = std::move(pe);
    return next_++;
  }
  void unload(ResourceModule module) override { modules_.erase(module); }
  bool enum_names(ResourceModule module, ResourceType type,
                  const std::function<bool(const ResourceName&)>& visit) override {
    auto it = modules_.find(module);
    if (it == modules_.end()) return false;
    auto names = it->second->names(static_cast<std::uint16_t>(type));
    if (names.empty()) return false;
    for (const auto& n : names)
      if (!visit(n)) return false;
    return true;
  }
  bool find(ResourceModule module, ResourceType type, const ResourceName& name,
            std::string_view* bytes) override {
    auto it = modules_.find(module);
    return it != modules_.end() && it->second->find(static_cast<std::uint16_t>(type), name, bytes);
  }

 private:
  ResourceModule next_ = 1;
  std::map<ResourceModule, std::unique_ptr<PeResources>> modules_;
};

}  // namespace vx::test
