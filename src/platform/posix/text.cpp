#include "platform/text.h"

#include <iconv.h>

#include <cerrno>

#include "platform/bytes.h"

namespace vx::text {
namespace {

// Converts with iconv; a byte sequence that does not convert is replaced by '?' (narrow) or
// U+003F and skipped, as the Windows conversion substitutes its default character.
std::string convert(const char* to, const char* from, std::string_view in, std::size_t unit,
                    const std::string& replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Closed however the conversion ends, memory running out for the output included.
  struct Closer {
    iconv_t cd;
    ~Closer() { iconv_close(cd); }
  } closer{cd};
  std::string out;
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  std::size_t used = 0;
  while (src_left > 0) {
    char* dst = out.data() + used;
    std::size_t dst_left = out.size() - used;
    std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    used = out.size() - dst_left;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // EILSEQ or EINVAL: substitute and step over one input unit.
      std::size_t step = unit < src_left ? unit : src_left;
      src += step;
      src_left -= step;
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2);
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
    }
  }
  out.resize(used);
  return out;
}

}  // namespace

std::u16string to_utf16(std::string_view gbk) {
  // The explicit length 2 keeps the zero byte, which makes '?' a full UTF-16LE unit.
  std::string bytes = convert("UTF-16LE", "GBK", gbk, 1, std::string("?\0", 2));
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(load_le16(bytes.data() + 2 * i));
  }
  return out;
}

std::string from_utf16(std::u16string_view utf16) {
  std::string bytes(utf16.size() * 2, '\0');
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    store_le16(bytes.data() + 2 * i, static_cast<std::uint16_t>(utf16[i]));
  }
  return convert("GBK", "UTF-16LE", bytes, 2, "?");
}

std::string to_utf8(std::string_view gbk) { return convert("UTF-8", "GBK", gbk, 1, "?"); }

std::string from_utf8(std::string_view utf8) { return convert("GBK", "UTF-8", utf8, 1, "?"); }

}  // namespace vx::text
