/*
 * Lays out a PE image in memory as one byte string: a header block of 0x200 bytes, then a single
 * section holding a resource tree. BuildPeImage has the section made first, because its padded
 * size goes into several header fields, and adds the header block's size to section offsets to
 * report file offsets. The icon functions make the payloads, and IconGroupResources returns them
 * as a list BuildPeImage takes. Fields are written into strings already at their full size, so
 * every layout is worked out before anything is stored.
 */
#include "unit/catalogue/pe_builder.h"

#include <algorithm>
#include <map>

#include "platform/bytes.h"

namespace vx::test {
namespace {

// Links between resource directories are offsets within the section, but a data entry holds an
// address in the loaded image. This base turns one into the other and must match the address in
// the section table.
constexpr std::uint32_t kSectionRva = 0x1000;
// The headers fill exactly one such unit, so this is also the section's offset in the file.
constexpr std::uint32_t kFileAlign = 0x200;

// Neither helper grows the string: `at` and the bytes after it must already exist.
void put16(std::string& s, std::size_t at, std::uint16_t v) { store_le16(&s[at], v); }
void put32(std::string& s, std::size_t at, std::uint32_t v) { store_le32(&s[at], v); }

// Rounds up to a multiple of `a`, which must not be zero: align(10, 4) is 13 / 4 * 4 = 12, and 0
// stays 0.
std::uint32_t align(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

bool name_less(const ResourceName& a, const ResourceName& b) {
  if (a.numeric != b.numeric) return !a.numeric;  // named entries first
  return a.numeric ? a.id < b.id : a.text < b.text;
}

// The resource section: directories first, then name texts, data entries and data.
std::string resource_section(const std::vector<PeResource>& resources,
                             std::vector<std::uint32_t>* data_entry_at) {
  std::vector<std::uint16_t> types;
  for (const PeResource& r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  std::sort(types.begin(), types.end());
  std::map<std::uint16_t, std::vector<std::size_t>> by_type;
  for (std::uint16_t t : types) {
    // Indexes are kept rather than copies, so the offset tables below stay in the caller's order
    // while the directories are sorted.
    for (std::size_t i = 0; i < resources.size(); ++i)
      if (resources[i].type == t) by_type[t].push_back(i);
    // Entries must be in order for lookups in the directory. Equal names each keep an entry, in
    // the caller's order.
    std::stable_sort(by_type[t].begin(), by_type[t].end(), [&](std::size_t a, std::size_t b) {
      return name_less(resources[a].name, resources[b].name);
    });
  }
  // Layout: root, one directory per type, one per resource (its language directory).
  std::uint32_t at = 16 + 8 * static_cast<std::uint32_t>(types.size());
  // Offsets for one resource with a numeric name: root 0, type directory 24, language directory
  // 48, data entry 72, data 88.
  std::map<std::uint16_t, std::uint32_t> type_dir;
  for (std::uint16_t t : types) {
    type_dir[t] = at;
    at += 16 + 8 * static_cast<std::uint32_t>(by_type[t].size());
  }
  std::vector<std::uint32_t> language_dir(resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i) language_dir[i] = at, at += 16 + 8;
  std::vector<std::uint32_t> text_at(resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i)
    if (!resources[i].name.numeric) {
      text_at[i] = at;
      // A 16-bit length, then 16 bits per character, padded so the data entries stay aligned:
      // "MAIN" takes 10 bytes, rounded to 12.
      at += align(2 + 2 * static_cast<std::uint32_t>(resources[i].name.text.size()), 4);
    }
  std::vector<std::uint32_t> entry_at(resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i) entry_at[i] = at, at += 16;
  std::vector<std::uint32_t> data_at(resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i) {
    data_at[i] = at;
    at += align(static_cast<std::uint32_t>(resources[i].bytes.size()), 4);
  }

  std::string s(at, '\0');
  auto directory = [&](std::uint32_t dir, std::uint16_t named, std::uint16_t ids) {
    put16(s, dir + 12, named);
    put16(s, dir + 14, ids);
  };
  directory(0, 0, static_cast<std::uint16_t>(types.size()));
  for (std::size_t k = 0; k < types.size(); ++k) {
    const std::uint16_t t = types[k];
    put32(s, 16 + 8 * k, t);
    // The high bit marks a link to a further directory. In a name field, below, it marks the
    // offset of a text instead of an id.
    put32(s, 16 + 8 * k + 4, 0x80000000u | type_dir[t]);
    const auto& list = by_type[t];
    std::uint16_t named = 0;
    for (std::size_t i : list) named += resources[i].name.numeric ? 0 : 1;
    directory(type_dir[t], named, static_cast<std::uint16_t>(list.size() - named));
    for (std::size_t j = 0; j < list.size(); ++j) {
      const std::size_t i = list[j];
      const std::uint32_t e = type_dir[t] + 16 + 8 * static_cast<std::uint32_t>(j);
      put32(s, e, resources[i].name.numeric ? resources[i].name.id : 0x80000000u | text_at[i]);
      put32(s, e + 4, 0x80000000u | language_dir[i]);
    }
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    directory(language_dir[i], 0, 1);
    put32(s, language_dir[i] + 16, 0x409);
    // Without the high bit the link ends at a data entry.
    put32(s, language_dir[i] + 20, entry_at[i]);
    if (!resources[i].name.numeric) {
      const std::string& text = resources[i].name.text;
      put16(s, text_at[i], static_cast<std::uint16_t>(text.size()));
      // Bytes are widened one by one, not decoded. The unsigned cast keeps 0xE9 as 0x00E9 instead
      // of 0xFFE9.
      for (std::size_t c = 0; c < text.size(); ++c)
        put16(s, text_at[i] + 2 + 2 * c, static_cast<unsigned char>(text[c]));
    }
    put32(s, entry_at[i], kSectionRva + data_at[i]);
    put32(s, entry_at[i] + 4, static_cast<std::uint32_t>(resources[i].bytes.size()));
    // Replaces as many bytes as it writes, so later offsets hold; the padding is not counted in
    // the entry's size.
    s.replace(data_at[i], resources[i].bytes.size(), resources[i].bytes);
    // Pushed in the caller's order: entry i belongs to resources[i], wherever sorting put its
    // name.
    data_entry_at->push_back(entry_at[i]);
  }
  return s;
}

}  // namespace

PeImage BuildPeImage(const std::vector<PeResource>& resources, bool pe32_plus) {
  PeImage image;
  std::vector<std::uint32_t> entries;
  std::string section = resource_section(resources, &entries);
  const std::uint32_t raw_size = align(static_cast<std::uint32_t>(section.size()), kFileAlign);
  section.resize(raw_size, '\0');

  // The fixed part, 112 or 96 bytes, plus 16 data directories of 8 bytes.
  const std::uint16_t optional_size = pe32_plus ? 240 : 224;
  std::string h(kFileAlign, '\0');
  h[0] = 'M', h[1] = 'Z';
  put32(h, 0x3C, 0x40);
  // The explicit length keeps the two zero bytes, at which a plain literal would end.
  h.replace(0x40, 4, std::string("PE\0\0", 4));
  const std::size_t coff = 0x44;
  put16(h, coff, pe32_plus ? 0x8664 : 0x14C);
  put16(h, coff + 2, 1);  // one section
  put16(h, coff + 16, optional_size);
  put16(h, coff + 18, pe32_plus ? 0x2022 : 0x2102);  // DLL, executable
  const std::size_t opt = coff + 20;
  put16(h, opt, pe32_plus ? 0x20B : 0x10B);
  put32(h, opt + 16, 0);  // no entry point
  // The 64-bit image base takes 8 bytes from offset 24, the 32-bit one 4 bytes from 28, so the
  // fields from 32 on share their offsets until the stack and heap sizes, which differ in width.
  if (pe32_plus) {
    put32(h, opt + 24, 0x10000000);  // image base, low half
  } else {
    put32(h, opt + 28, 0x10000000);
  }
  put32(h, opt + 32, 0x1000);  // section alignment
  put32(h, opt + 36, kFileAlign);
  put16(h, opt + 40, 4);                                      // operating system version
  put16(h, opt + 48, 4);                                      // subsystem version
  put32(h, opt + 56, kSectionRva + align(raw_size, 0x1000));  // size of image
  put32(h, opt + 60, kFileAlign);                             // size of headers
  put16(h, opt + 68, 2);                                      // GUI subsystem
  const std::size_t count_at = pe32_plus ? 108 : 92;
  put32(h, opt + count_at, 16);
  const std::size_t dirs = opt + count_at + 4;
  // Slot 2 of the data directories is the resource table.
  put32(h, dirs + 2 * 8, kSectionRva);
  put32(h, dirs + 2 * 8 + 4, static_cast<std::uint32_t>(section.size()));
  const std::size_t table = opt + optional_size;
  h.replace(table, 6, ".rsrc\0", 6);
  put32(h, table + 8, raw_size);  // virtual size
  put32(h, table + 12, kSectionRva);
  put32(h, table + 16, raw_size);
  put32(h, table + 20, kFileAlign);  // raw data offset
  put32(h, table + 36, 0x40000040);  // initialised data, readable

  image.bytes = h + section;
  image.resource_offset = kFileAlign;
  for (std::uint32_t e : entries) image.data_entries.push_back(kFileAlign + e);
  return image;
}

std::string IconImageResource(std::uint32_t size, std::uint16_t bits, unsigned char fill) {
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
  // Rows are padded to 32 bits. For size 32 at 4 bits, a colour row is 16 bytes and a mask row 4,
  // so the whole is 40 + 16 * 4 + 20 * 32 = 744 bytes.
  const std::uint32_t colour_row = (size * bits + 31) / 32 * 4;
  const std::uint32_t mask_row = (size + 31) / 32 * 4;
  std::string s(40 + colours * 4 + (colour_row + mask_row) * size, static_cast<char>(fill));
  put32(s, 0, 40);
  put32(s, 4, size);
  // The height counts the colour rows and the mask rows together.
  put32(s, 8, size * 2);
  put16(s, 12, 1);
  put16(s, 14, bits);
  put32(s, 16, 0);
  put32(s, 20, colour_row * size + mask_row * size);  // image size, as resource compilers put it
  // Clears the fill from the rest of the header; a colour count of zero means the full table for
  // the depth.
  for (std::size_t i = 24; i < 40; ++i) s[i] = 0;
  return s;
}

std::string IconGroupResource(const std::vector<GroupImage>& images) {
  std::string s(6 + 14 * images.size(), '\0');
  put16(s, 2, 1);
  put16(s, 4, static_cast<std::uint16_t>(images.size()));
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t e = 6 + 14 * i;
    // One byte holds the size, so 256 is stored as 0, which the format reads as 256.
    s[e] = static_cast<char>(images[i].size & 0xFF);
    s[e + 1] = static_cast<char>(images[i].size & 0xFF);
    put16(s, e + 4, 1);
    put16(s, e + 6, images[i].bits);
    put32(s, e + 8,
          static_cast<std::uint32_t>(IconImageResource(images[i].size, images[i].bits).size()));
    put16(s, e + 12, images[i].id);
  }
  return s;
}

std::string RepeatedIconGroupResource(std::size_t count, const GroupImage& usual,
                                      const std::map<std::size_t, GroupImage>& except) {
  // A group of one image with its 6-byte header cut off leaves the bare 14-byte entry.
  auto entry = [](const GroupImage& image) { return IconGroupResource({image}).substr(6); };
  std::string group = IconGroupResource({});
  // The count field has 16 bits, so `count` must not exceed 65535.
  put16(group, 4, static_cast<std::uint16_t>(count));
  const std::string usual_entry = entry(usual);
  for (std::size_t i = 0; i < count; ++i) {
    // Indexes in `except` at or beyond `count` are never looked up.
    auto it = except.find(i);
    group += it == except.end() ? usual_entry : entry(it->second);
  }
  return group;
}

std::vector<PeResource> IconGroupResources(std::uint16_t group_id,
                                           const std::vector<GroupImage>& images) {
  std::vector<PeResource> list;
  // The group comes first, so image k of `images` is resource k + 1. Each image is filled with its
  // id's low byte, which tells images apart unless their ids differ by a multiple of 256.
  list.push_back({14, ResourceName::number(group_id), IconGroupResource(images)});
  for (const GroupImage& g : images)
    list.push_back({3, ResourceName::number(g.id),
                    IconImageResource(g.size, g.bits, static_cast<unsigned char>(g.id))});
  return list;
}

}  // namespace vx::test
