// The native stand-in of the program-resources port: program files are read whole through the
// files port and their resources found by our own PE resource reader.
#include "platform/resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/pe_resources.h"
#include "platform/posix/files.h"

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

ResourceModule Resources::load_data_file(const char* path) {
  std::string image;
  if (!path) return 0;
  const long read = files().read_file(path, &image);
  // The files port answers a file too large for memory with an error code; here that is no
  // answer about the file, as the port's callers must tell it from a file that is no program.
  if (read == err::kNotEnoughMemory) throw std::bad_alloc();
  if (read != 0) return 0;
  auto pe = std::make_shared<PeResources>();
  if (!pe->parse(std::move(image))) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  ResourceModule handle = next_++;
  modules_[handle] = std::move(pe);
  return handle;
}

void Resources::unload(ResourceModule handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  modules_.erase(handle);
}

std::shared_ptr<const PeResources> Resources::module(ResourceModule handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = modules_.find(handle);
  return it == modules_.end() ? nullptr : it->second;
}

bool Resources::enum_names(ResourceModule handle, ResourceType type,
                           const std::function<bool(const ResourceName&)>& visit) {
  auto pe = module(handle);
  if (!pe) return false;
  std::vector<ResourceName> names = pe->names(static_cast<std::uint16_t>(type));
  if (names.empty()) return false;
  for (const ResourceName& name : names)
    if (!visit(name)) return false;
  return true;
}

bool Resources::find(ResourceModule handle, ResourceType type, const ResourceName& name,
                     std::string_view* bytes) {
  auto pe = module(handle);
  // The bytes stay valid while the module is loaded: the map keeps its image.
  return pe && pe->find(static_cast<std::uint16_t>(type), name, bytes);
}

}  // namespace vx::posix

namespace vx::native {

ResourcePort& resources() {
  static posix::Resources port;
  return port;
}

}  // namespace vx::native
