#include "config/config_pak.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "config/menu_files.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace vx {

namespace {

// Every field of the header at `h` but the checksum, which stays as it is (0 until it is
// summed).
void store_header(char* h, std::uint32_t length, std::uint64_t packed) {
  store_le32(h + PAKHEADER::kMagicOffset, PAKHEADER::kMagic);
  store_le32(h + PAKHEADER::kVersionOffset, PAKHEADER::kVersion);
  store_le32(h + PAKHEADER::kDataLenOffset, length);
  store_le32(h + PAKHEADER::kPackedOffset, static_cast<std::uint32_t>(packed & 0xFFFFFFFFu));
  store_le32(h + PAKHEADER::kPackedOffset + 4, static_cast<std::uint32_t>(packed >> 32));
}

}  // namespace

std::string BuildConfigPak(std::string_view data, std::uint64_t packed) {
  std::string pak(PAKHEADER::kSize, '\0');
  pak.append(data);
  store_header(pak.data(), static_cast<std::uint32_t>(data.size()), packed);
  store_le32(pak.data() + PAKHEADER::kCheckSumOffset, additive_checksum(pak.data(), pak.size()));
  return pak;
}

namespace {

// Tries of a replacement that a reader of the old package holds up, and the wait between.
constexpr int kReplaceRetries = 10;
constexpr std::uint32_t kReplaceRetryMs = 50;

// Names tried for the staged package before the call gives up.
constexpr int kStagingNames = 100;

// Times a call stages its package when another call's sweep removed the staged file before
// its move.
constexpr int kStagings = 3;

// What a staged package's name adds to the package's: the tick of the call and the attempt, so
// that calls at other times never meet and calls at the same time move on to the next name.
std::string staged_suffix(std::uint32_t tick, int attempt) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08X.%d.tmp", static_cast<unsigned>(tick), attempt);
  return suffix;
}

std::string staged_name(const char* lpDst, std::uint32_t tick, int attempt) {
  return std::string(lpDst) + staged_suffix(tick, attempt);
}

// Whether `name` (a file name alone) is a name that staged_name gives for the package named
// `package`: exactly the package's name, eight upper-case hex digits, an attempt number below
// kStagingNames as it is written, ".tmp".
bool is_staged_name(std::string_view name, std::string_view package) {
  if (name.size() <= package.size() || name.substr(0, package.size()) != package) return false;
  const std::string_view rest = name.substr(package.size());
  constexpr std::size_t kTickEnd = 1 + 8;
  if (rest.size() < kTickEnd + 1 + 1 + 4 || rest[0] != '.' || rest[kTickEnd] != '.') return false;
  std::uint32_t tick = 0;
  for (std::size_t i = 1; i < kTickEnd; ++i) {
    const char c = rest[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    tick = tick << 4 | static_cast<std::uint32_t>(digit);
  }
  int attempt = 0;
  for (std::size_t i = kTickEnd + 1; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    attempt = attempt * 10 + (rest[i] - '0');
    if (attempt >= kStagingNames) return false;
  }
  // Written back, the numbers must give the very name: no leading zero, nothing more.
  return rest == staged_suffix(tick, attempt);
}

// The package's checksum taken block by block as the file arrives, while each block is still in
// the cache: a byte at an even place of the package is a word's low byte, one at an odd place
// its high byte (an odd last byte is added on its own, as a low byte would be). Sums are kept
// modulo 2^32, as the checksum is.
class RunningChecksum {
 public:
  void add(const char* block, std::size_t size, std::uint64_t place) {
    const auto* p = reinterpret_cast<const unsigned char*>(block);
    std::uint32_t low = 0, high = 0;
    std::size_t i = 0;
    if (size > 0 && (place & 1)) high += p[i++];
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Four bytes at a time, the two low bytes and the two high bytes of their words each summed
    // in a 16-bit lane of their own; 256 steps cannot carry out of a lane (256 * 255 < 65536).
    while (size - i >= 4) {
      std::uint32_t lows = 0, highs = 0;
      for (std::size_t steps = std::min<std::size_t>((size - i) / 4, 256); steps > 0; --steps) {
        std::uint32_t x;
        std::memcpy(&x, p + i, 4);
        lows += x & 0x00FF00FFu;
        highs += (x >> 8) & 0x00FF00FFu;
        i += 4;
      }
      low += (lows & 0xFFFFu) + (lows >> 16);
      high += (highs & 0xFFFFu) + (highs >> 16);
    }
#endif
    for (; i + 1 < size; i += 2) {
      low += p[i];
      high += p[i + 1];
    }
    if (i < size) low += p[i];
    sum_ += low + (high << 8);
  }
  std::uint32_t sum() const { return sum_; }

 private:
  std::uint32_t sum_ = 0;
};

// Removes the staged packages that earlier calls left beside the package (a call killed while it
// wrote leaves a file as large as the package). A call still writing holds its file open without
// delete sharing, so its delete fails and the file stays; every other name stays too.
void remove_left_staged_files(FilePort& files, const char* lpDst) {
  const std::string_view dst(lpDst);
  const std::size_t cut = gbk::find_last(dst, '\\');
  const std::string folder(cut == std::string_view::npos ? std::string_view()
                                                         : dst.substr(0, cut + 1));
  const std::string_view package = cut == std::string_view::npos ? dst : dst.substr(cut + 1);
  std::vector<DirEntry> entries;
  if (files.find((std::string(dst) + ".*.tmp").c_str(), &entries) != 0) return;
  for (const DirEntry& e : entries) {
    if ((e.attributes & fattr::kDirectory) || !is_staged_name(e.name, package)) continue;
    files.delete_file((folder + e.name).c_str());  // a live writer's refusal is the answer
  }
}

}  // namespace

CConfigPak& CConfigPak::Instance() {
  static CConfigPak instance;  // no data: nothing to release at unload
  return instance;
}

int CConfigPak::MakeConfigPak(const char* lpSrc, const char* lpDst) {
  if (!lpSrc || !lpDst || !*lpDst) return 0;
  FilePort& files = *platform().files;
  try {
    // The file is read once into the package itself, behind room for the header, and summed
    // block by block as it arrives; the header then goes in front and the whole is written
    // from that one buffer.
    std::string pak;
    RunningChecksum sum;
    if (files.read_file_denying_writers_sized(
            lpSrc, PAKHEADER::kSize, &pak,
            [&sum](const char* block, std::size_t size, std::uint64_t offset) {
              sum.add(block, size, PAKHEADER::kSize + offset);
            }) != 0)
      return 0;
    const std::size_t length = pak.size() - PAKHEADER::kSize;
    // The length field holds 32 bits.
    if (length > std::numeric_limits<std::uint32_t>::max() - PAKHEADER::kSize) return 0;
    char* h = pak.data();
    store_header(h, static_cast<std::uint32_t>(length), platform().clock->system_file_time());
    sum.add(h, PAKHEADER::kSize, 0);  // the checksum field is still 0
    store_le32(h + PAKHEADER::kCheckSumOffset, sum.sum());
    // What killed calls left goes first, before this call stages another copy on the share.
    remove_left_staged_files(files, lpDst);

    // The staged file is created new, never over a file that is there (another call's staged
    // package), and only the one this call made is removed on failure.
    const std::uint32_t tick = platform().clock->tick();
    int attempt = 0;
    for (int staging = 0; staging < kStagings; ++staging) {
      std::string staged;
      bool created = false;
      long rc = err::kFileExists;
      for (; attempt < kStagingNames && rc == err::kFileExists && !created; ++attempt) {
        staged = staged_name(lpDst, tick, attempt);
        rc = files.write_new_file(staged.c_str(), pak, &created);
      }
      // A package that a reader has open cannot be replaced until it lets go: the clients
      // fetch it right after a change, so the move is tried again a few times before it fails.
      if (rc == 0) {
        rc = files.replace_file(staged.c_str(), lpDst);
        for (int retry = 0;
             retry < kReplaceRetries && (rc == err::kAccessDenied || rc == err::kSharingViolation);
             ++retry) {
          platform().clock->sleep(kReplaceRetryMs);
          rc = files.replace_file(staged.c_str(), lpDst);
        }
        if (rc == 0) return 1;
      }
      if (created) files.delete_file(staged.c_str());
      // Between its write and its move the staged file stands closed, and a call that starts
      // then removes it as one a killed call left: a staged file gone at its move is staged
      // again. Any other failure is the answer.
      if (!created || rc != err::kFileNotFound) return 0;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace config {

bool KVSIO_MakeXMLPak(WindowHandle owner) {
  std::string folder;
  if (!MenuFolder(owner, &folder)) return false;
  return CConfigPak::Instance().MakeConfigPak(MenuFile(folder, kViewConfigFile).c_str(),
                                              MenuFile(folder, kViewConfigPackage).c_str()) == 1;
}

}  // namespace config
}  // namespace vx
