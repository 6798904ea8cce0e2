/*
 * Reads export names and resources out of a program image held as file bytes, not as a loaded
 * module. parse must run first: it takes the image and records the section table and the addresses
 * of the two directories, from which the queries work. Those addresses are relative to the load
 * address, so reads past the headers go through file_offset, which also checks bounds. Resources
 * form a tree of type, name and language, which entries reads one level at a time.
 */
#include "platform/pe_resources.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/text.h"

namespace vx {
namespace {

constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kNamed = 0x80000000u;
constexpr std::uint32_t kExportDirectoryIndex = 0;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kExportDirectorySize = 40;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// A number never equals a text, so the text "5" does not match the id 5.
bool same(const ResourceName& a, const ResourceName& b) {
  if (a.numeric != b.numeric) return false;
  return a.numeric ? a.id == b.id : same_name(a.text, b.text);
}

}  // namespace

// The old sections and addresses are dropped first, and the directory addresses are set only after
// the last check, so after a failure the queries find nothing.
bool PeResources::parse(std::string image) {
  image_ = std::move(image);
  sections_.clear();
  resource_rva_ = resource_size_ = export_rva_ = 0;
  const std::size_t size = image_.size();
  const char* p = image_.data();
  // 0x40 bytes are needed because the four-byte header offset read next sits at 0x3C.
  if (size < 0x40 || p[0] != 'M' || p[1] != 'Z') return false;
  const std::uint32_t pe = load_le32(p + 0x3C);
  // The 24 bytes are the four of the signature and the 20 of the file header; comparing by
  // subtraction keeps a huge offset from wrapping.
  if (pe > size || size - pe < 24) return false;
  if (image_.compare(pe, 4, std::string_view("PE\0\0", 4)) != 0) return false;
  const std::uint16_t section_count = load_le16(p + pe + 6);
  const std::uint16_t optional_size = load_le16(p + pe + 20);
  const std::uint32_t optional = pe + 24;
  if (size - optional < optional_size || optional_size < 2) return false;
  const std::uint16_t magic = load_le16(p + optional);
  std::uint32_t count_at, dirs_at;
  if (magic == 0x10B) {
    // The 32-bit and 64-bit optional headers place the directory count and table differently. In
    // the 32-bit one the resource entry is at 96 + 2 * 8 = 112, so the header must have at least
    // 120 bytes.
    count_at = 92, dirs_at = 96;
  } else if (magic == 0x20B) {
    count_at = 108, dirs_at = 112;
  } else {
    return false;
  }
  const std::uint32_t table = optional + optional_size;
  if (static_cast<std::uint64_t>(section_count) * 40 > size - table) return false;
  for (std::uint32_t i = 0; i < section_count; ++i) {
    const char* s = p + table + i * 40;
    sections_.push_back(
        {load_le32(s + 12), load_le32(s + 8), load_le32(s + 16), load_le32(s + 20)});
  }
  // A header too short for the directories is still accepted; their addresses stay 0, which the
  // queries take as absent.
  if (optional_size >= count_at + 4) {
    const std::uint32_t dir_count = load_le32(p + optional + count_at);
    const std::uint32_t entry = dirs_at + kResourceDirectoryIndex * 8;
    if (dir_count > kResourceDirectoryIndex && optional_size >= entry + 8) {
      resource_rva_ = load_le32(p + optional + entry);
      resource_size_ = load_le32(p + optional + entry + 4);
    }
    const std::uint32_t exports = dirs_at + kExportDirectoryIndex * 8;
    if (dir_count > kExportDirectoryIndex && optional_size >= exports + 8) {
      export_rva_ = load_le32(p + optional + exports);
    }
  }
  return true;
}

// With a section at address 0x1000 and raw offset 0x400, address 0x1010 gives offset 0x410. The
// whole range must lie in one section.
bool PeResources::file_offset(std::uint32_t rva, std::uint32_t size, std::uint32_t* offset) const {
  for (const Section& s : sections_) {
    if (rva < s.address) continue;
    const std::uint64_t into = rva - s.address;
    // The larger size decides which section owns the address; a tail that exists only in memory is
    // then refused below.
    const std::uint64_t span = std::max(s.virtual_size, s.raw_size);
    if (into >= span) continue;
    // Only the bytes present in the file can be read.
    if (into + size > s.raw_size) return false;
    const std::uint64_t at = static_cast<std::uint64_t>(s.raw_offset) + into;
    if (at + size > image_.size()) return false;
    *offset = static_cast<std::uint32_t>(at);
    return true;
  }
  return false;
}

std::vector<std::string> PeResources::export_names() const {
  std::vector<std::string> names;
  std::uint32_t dir;
  if (export_rva_ == 0 || !file_offset(export_rva_, kExportDirectorySize, &dir)) return names;
  const char* p = image_.data();
  const std::uint32_t count = load_le32(p + dir + 24);
  std::uint32_t table;
  // The product is checked in 64 bits before the 32-bit one is used as a size.
  if (static_cast<std::uint64_t>(count) * 4 > image_.size() ||
      !file_offset(load_le32(p + dir + 32), count * 4, &table))
    return names;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t at;
    // A name that cannot be located, or has no terminating zero, is left out and the rest are
    // still listed.
    if (!file_offset(load_le32(p + table + i * 4), 1, &at)) continue;
    const std::string_view rest(p + at, image_.size() - at);
    const std::size_t end = rest.find('\0');
    if (end != std::string_view::npos) names.emplace_back(rest.substr(0, end));
  }
  return names;
}

// Offsets are relative to the start of the resource directory. Without texts, named entries are
// kept under an empty name, which spares the decoding.
bool PeResources::entries(std::uint32_t dir, std::vector<Entry>* list, bool texts) const {
  list->clear();
  if (resource_rva_ == 0) return false;
  std::uint32_t at;
  if (!file_offset(resource_rva_ + dir, 16, &at)) return false;
  const char* p = image_.data();
  const std::uint32_t count = load_le16(p + at + 12) + load_le16(p + at + 14);
  // The fixed 16 bytes were checked to read the two counts; now the range is checked again with
  // all entries of 8 bytes.
  if (!file_offset(resource_rva_ + dir, 16 + count * 8, &at)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* e = p + at + 16 + i * 8;
    const std::uint32_t name = load_le32(e);
    Entry entry{ResourceName::number(static_cast<std::uint16_t>(name)), load_le32(e + 4)};
    if (name & kNamed) {
      // Without its text a named entry still never equals a number.
      entry.name = ResourceName::named(std::string());
      if (!texts) {
        list->push_back(std::move(entry));
        continue;
      }
      // A counted UTF-16 text in the resource directory.
      std::uint32_t text_at;
      const std::uint32_t text = name & ~kNamed;
      if (!file_offset(resource_rva_ + text, 2, &text_at)) continue;
      const std::uint16_t length = load_le16(p + text_at);
      // The length counts 16-bit units, so 5 units need 2 + 10 = 12 bytes.
      if (!file_offset(resource_rva_ + text, 2 + length * 2u, &text_at)) continue;
      std::u16string wide;
      for (std::uint32_t c = 0; c < length; ++c)
        wide.push_back(static_cast<char16_t>(load_le16(p + text_at + 2 + c * 2)));
      entry.name = ResourceName::named(text::from_utf16(wide));
    }
    list->push_back(std::move(entry));
  }
  return true;
}

bool PeResources::type_entries(std::uint16_t type, std::vector<Entry>* list, bool texts) const {
  std::vector<Entry> types;
  if (!entries(0, &types, false)) return false;
  for (const Entry& t : types) {
    // The high bit marks a further directory; the remaining bits are its offset.
    if (t.name.numeric && t.name.id == type && (t.target & kSubdirectory))
      return entries(t.target & ~kSubdirectory, list, texts);
  }
  list->clear();
  return false;
}

std::vector<ResourceName> PeResources::names(std::uint16_t type) const {
  std::vector<Entry> list;
  std::vector<ResourceName> result;
  if (!type_entries(type, &list, true)) return result;
  for (Entry& e : list)
    if (e.target & kSubdirectory) result.push_back(std::move(e.name));
  return result;
}

// The view points into the image held by this object, so it must not be used after another parse
// or after the object is gone.
bool PeResources::find(std::uint16_t type, const ResourceName& name,
                       std::string_view* bytes) const {
  std::vector<Entry> list;
  // A number is looked up without decoding the texts of the named entries.
  if (!type_entries(type, &list, !name.numeric)) return false;
  for (const Entry& e : list) {
    if (!same(e.name, name) || !(e.target & kSubdirectory)) continue;
    std::vector<Entry> languages;
    if (!entries(e.target & ~kSubdirectory, &languages, false) || languages.empty()) return false;
    // The first language listed is taken, whatever it is; its target must be a data entry, not
    // another directory.
    const std::uint32_t data = languages.front().target;
    if (data & kSubdirectory) return false;
    std::uint32_t at;
    if (!file_offset(resource_rva_ + data, 16, &at)) return false;
    // Unlike the offsets of the tree, this is an address in the image, so the resource directory's
    // address is not added.
    const std::uint32_t rva = load_le32(image_.data() + at);
    const std::uint32_t size = load_le32(image_.data() + at + 4);
    std::uint32_t offset;
    if (!file_offset(rva, size, &offset)) return false;
    *bytes = std::string_view(image_.data() + offset, size);
    return true;
  }
  return false;
}

}  // namespace vx
