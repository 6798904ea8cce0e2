// The native stand-ins of the program-resources, shell and output-file ports: program files
// are read by our own PE resource reader; the shell has one built-in default icon for every
// file type and resolves no links; output files are POSIX files named by Windows paths.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/errors.h"
#include "platform/output_files.h"
#include "platform/pe_resources.h"
#include "platform/posix/files.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace vx::posix {

// Handles map to parsed images held by shared_ptr. The mutex guards only the map and the counter,
// so file reading, parsing and visitor calls run without it.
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
  // Counting starts at 1 because 0 means no module.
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
  // The one icon handle is a constant with nothing allocated behind it, so there is nothing to
  // release.
  void destroy_icon(IconHandle) override {}
  std::string link_target(const char*) override { return {}; }
};

class OutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override;
  long write(OutputFileHandle file, const void* data, std::size_t size) override;
  void close(OutputFileHandle file) override;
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
  // An unknown handle erases nothing. An enumeration already under way holds its own reference, so
  // the image lives until that call ends.
  modules_.erase(handle);
}

// Returns a shared reference instead of a raw pointer, so the caller can go on using the image
// after the lock is released.
std::shared_ptr<const PeResources> Resources::module(ResourceModule handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = modules_.find(handle);
  return it == modules_.end() ? nullptr : it->second;
}

bool Resources::enum_names(ResourceModule handle, ResourceType type,
                           const std::function<bool(const ResourceName&)>& visit) {
  auto pe = module(handle);
  if (!pe) return false;
  // The names are copied out first and no lock is held while visiting, so `visit` may call back
  // into this port, even to unload the module.
  std::vector<ResourceName> names = pe->names(static_cast<std::uint16_t>(type));
  if (names.empty()) return false;
  // A refusal at the last name also gives false, although every name was then visited.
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
  // Set mask bits mean transparent. 32 pixels take exactly 4 bytes, so the rows need no padding.
  icon.mask.assign(32 * 4, 0xFF);
  for (std::uint32_t y = 2; y < 30; ++y) {
    for (std::uint32_t x = 2; x < 30; ++x) {
      // The square covers 2 to 29 both ways; its outer two pixels on each side form the frame,
      // leaving 24x24 blue pixels inside.
      const bool frame = x < 4 || x >= 28 || y < 4 || y >= 28;
      unsigned char* px = &icon.colour[(y * 32 + x) * 4];
      px[0] = frame ? 0x40 : 0xD0;  // blue
      px[1] = frame ? 0x40 : 0x70;  // green
      px[2] = frame ? 0x40 : 0x20;  // red
      px[3] = 0xFF;
      // Clears the pixel's mask bit to make it opaque, leftmost pixel in the highest bit. For x =
      // 10, y = 2 this is byte 9 and bit 0x20.
      icon.mask[y * 4 + x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
    }
  }
  return icon;
}

IconHandle Shell::file_type_icon(const char* path) { return path && *path ? kDefaultIcon : 0; }

IconHandle Shell::extract_icon(const char*, unsigned) { return kDefaultIcon; }

bool Shell::icon_pixels(IconHandle icon, IconPixels* pixels) {
  // A foreign handle, 0 included, leaves `*pixels` untouched.
  if (icon != kDefaultIcon) return false;
  *pixels = default_pixels();
  return true;
}

OutputFileHandle OutputFiles::create(const char* path) {
  std::string host;
  if (!path || !files().to_host(path, &host)) return 0;
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Descriptor 0 is valid but handle 0 means failure, so handles are the descriptor plus one;
  // write and close subtract it again.
  return fd < 0 ? 0 : static_cast<OutputFileHandle>(fd) + 1;
}

long OutputFiles::write(OutputFileHandle file, const void* data, std::size_t size) {
  const int fd = static_cast<int>(file - 1);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // An error after some progress returns the count so far: if 4 of 10 bytes went out before the
    // failure, the answer is 4. Callers must therefore compare the result with `size`, not only
    // test for -1.
    if (n < 0) return done ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

void OutputFiles::close(OutputFileHandle file) { ::close(static_cast<int>(file - 1)); }

}  // namespace vx::posix

namespace vx::native {

// The port is built on first use and shared by all callers, so a module handle obtained through
// one call works through another.
ResourcePort& resources() {
  static posix::Resources port;
  return port;
}
ShellPort& shell() {
  static posix::Shell port;
  return port;
}
OutputFilePort& output_files() {
  static posix::OutputFiles port;
  return port;
}

}  // namespace vx::native
