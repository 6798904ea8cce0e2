// The configuration package: the view configuration file behind a 24-byte header with a magic,
// a version, the length, the time of packing and a checksum, for the other components of the
// menu that fetch the configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui.h"

namespace vx {

// The header's fields, little-endian.
struct PAKHEADER {
  static constexpr std::size_t kSize = 24;
  static constexpr std::size_t kMagicOffset = 0;       // dwMagic
  static constexpr std::size_t kVersionOffset = 4;     // dwVersion
  static constexpr std::size_t kDataLenOffset = 8;     // dwDataLen
  static constexpr std::size_t kPackedOffset = 12;     // ftPacked, low then high 32 bits
  static constexpr std::size_t kCheckSumOffset = 20;   // dwCheckSum
  static constexpr std::uint32_t kMagic = 0x474D4353;  // bytes 53 43 4D 47
  static constexpr std::uint32_t kVersion = 0x00000101;
};

// The package of `data` packed at the file time `packed`: the header, then the data unchanged.
// The checksum covers the whole package with its own field at zero.
std::string BuildConfigPak(std::string_view data, std::uint64_t packed);

// One process-wide object without data, created on first use.
class CConfigPak {
 public:
  static CConfigPak& Instance();

  // Packs the file lpSrc into the package lpDst: 1 when it was written, 0 otherwise. The
  // source is read while other processes may read it but not write it, once, into the buffer
  // the package is written from; a source whose length changes while it is read (where nothing
  // keeps writers out) is not packed. The package is written to a new file of its own beside
  // its place, flushed to the disk, and then moved there in one step, so a reader finds the
  // earlier package or the new one, never a part of one; on failure the earlier package stays
  // as it was and the staged file goes. Before it stages, it removes the staged files that
  // earlier calls left beside the package (a call killed part way leaves one); a file another
  // call is still writing cannot be deleted and stays.
  int MakeConfigPak(const char* lpSrc, const char* lpDst);

  CConfigPak(const CConfigPak&) = delete;
  CConfigPak& operator=(const CConfigPak&) = delete;

 private:
  CConfigPak() = default;
};

namespace config {

// The administrator's page packs "VantoraConfig.xml" of the menu folder into
// "VantoraConfig_XML.pak" beside it. False, after the missing-drive message on `owner`, when
// the network drive root cannot be found; false when the package could not be made.
bool KVSIO_MakeXMLPak(WindowHandle owner);

}  // namespace config
}  // namespace vx
