#include "platform/posix/shell_ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/files.h"

namespace vx::posix {

ResourceModule Resources::load_data_file(const char* path) {
  std::string image;
  if (!path || files().read_file(path, &image) != 0) return 0;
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

IconPixels Shell::default_pixels() {
  IconPixels icon;
  icon.width = icon.height = 32;
  icon.colour.assign(32 * 32 * 4, 0);
  icon.mask.assign(32 * 4, 0xFF);
  for (std::uint32_t y = 2; y < 30; ++y) {
    for (std::uint32_t x = 2; x < 30; ++x) {
      const bool frame = x < 4 || x >= 28 || y < 4 || y >= 28;
      unsigned char* px = &icon.colour[(y * 32 + x) * 4];
      px[0] = frame ? 0x40 : 0xD0;  // blue
      px[1] = frame ? 0x40 : 0x70;  // green
      px[2] = frame ? 0x40 : 0x20;  // red
      px[3] = 0xFF;
      icon.mask[y * 4 + x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
    }
  }
  return icon;
}

IconHandle Shell::file_type_icon(const char* path) { return path && *path ? kDefaultIcon : 0; }

IconHandle Shell::extract_icon(const char*, unsigned) { return kDefaultIcon; }

bool Shell::icon_pixels(IconHandle icon, IconPixels* pixels) {
  if (icon != kDefaultIcon) return false;
  *pixels = default_pixels();
  return true;
}

OutputFileHandle OutputFiles::create(const char* path) {
  std::string host;
  if (!path || !files().to_host(path, &host)) return 0;
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? 0 : static_cast<OutputFileHandle>(fd) + 1;
}

long OutputFiles::write(OutputFileHandle file, const void* data, std::size_t size) {
  const int fd = static_cast<int>(file - 1);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

void OutputFiles::close(OutputFileHandle file) { ::close(static_cast<int>(file - 1)); }

}  // namespace vx::posix
