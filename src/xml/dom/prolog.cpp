#include "xml/dom/prolog.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::dom {
namespace {

// The file's characters as code units: bytes, or 16-bit units of either byte order.
class Units {
 public:
  explicit Units(std::string_view bytes) : bytes_(bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
    if (bytes_.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
      pos_ = 3;
    } else if (bytes_.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
      wide_ = true;
      pos_ = 2;
    } else if (bytes_.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
      wide_ = big_ = true;
      pos_ = 2;
    } else if (bytes_.size() >= 2 && at(0) == '<' && at(1) == 0) {
      wide_ = true;
    } else if (bytes_.size() >= 2 && at(0) == 0 && at(1) == '<') {
      wide_ = big_ = true;
    }
  }

  bool wide() const { return wide_; }
  bool big() const { return big_; }
  // The unit k places ahead, -1 past the end.
  long peek(std::size_t k = 0) const {
    std::size_t w = wide_ ? 2 : 1;
    std::size_t i = pos_ + k * w;
    if (i + w > bytes_.size()) return -1;
    auto b = [&](std::size_t j) {
      return static_cast<long>(static_cast<unsigned char>(bytes_[j]));
    };
    if (!wide_) return b(i);
    return big_ ? (b(i) << 8 | b(i + 1)) : (b(i + 1) << 8 | b(i));
  }
  void skip(std::size_t k = 1) { pos_ += k * (wide_ ? 2 : 1); }
  bool at(std::string_view ascii) const {
    for (std::size_t k = 0; k < ascii.size(); ++k) {
      if (peek(k) != static_cast<unsigned char>(ascii[k])) return false;
    }
    return true;
  }
  // Steps past the next occurrence of ascii; false when the file ends first or a control
  // character comes on the way.
  bool skip_past(std::string_view ascii, std::string* seen) {
    for (;;) {
      long u = peek();
      if (u < 0 || is_control(u)) return false;
      if (at(ascii)) {
        skip(ascii.size());
        return true;
      }
      if (seen) seen->push_back(u < 0x80 ? static_cast<char>(u) : '\x80');
      skip();
    }
  }

  static bool is_space(long u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }
  static bool is_control(long u) { return u < 0x20 && !is_space(u); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool wide_ = false;
  bool big_ = false;
};

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The encoding named by an XML declaration's text (what lies between "<?xml" and "?>"), empty
// when it names none.
std::string declared_encoding(const std::string& decl) {
  std::size_t key = decl.find("encoding");
  if (key == std::string::npos) return {};
  std::size_t i = decl.find_first_of("\"'", key);
  if (i == std::string::npos) return {};
  std::size_t close = decl.find(decl[i], i + 1);
  if (close == std::string::npos) return {};
  return lower(decl.substr(i + 1, close - i - 1));
}

// Encodings in which every byte below 0x80 is that ASCII character, so that markup reads as it
// does in ASCII (double-byte codes whose trail bytes may be letters or brackets included: the
// characters looked at here are never trail bytes, but for the '[' and ']' of a document type
// declaration, read where no double-byte character can stand or inside a name).
bool keeps_ascii(const std::string& name) {
  static const char* const kNames[] = {"utf-8",     "utf8",        "gbk",       "gb2312", "gb18030",
                                       "cp936",     "windows-936", "us-ascii",  "ascii",  "big5",
                                       "shift_jis", "shift-jis",   "sjis",      "euc-jp", "euc-kr",
                                       "euc-cn",    "latin1",      "iso-ir-100"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return name.rfind("iso-8859-", 0) == 0 || name.rfind("windows-125", 0) == 0;
}

// A name of UTF-16 in the byte order the file is read in. A name of the other order is not:
// MSXML on Wine reads the first characters in the order found and switches to the declared one
// after them, so the rest of the file would be read otherwise than it is looked at here.
bool is_utf16_name(const std::string& name, bool big) {
  if (name == "utf-16le") return !big;
  if (name == "utf-16be") return big;
  return name == "utf-16" || name == "ucs-2" || name == "unicode" || name == "iso-10646-ucs-2";
}

bool is_name_start(long u) {
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

bool is_name_char(long u) {
  return is_name_start(u) || (u >= '0' && u <= '9') || u == '.' || u == '-';
}

// Steps over the characters of a name. Read in single bytes, a byte from 0x81 on and the byte
// after it are one character when that one can be a trail byte of a double-byte code (淺 is
// 9C 5C): a name is never cut at a trail byte that equals '[' or '\'.
void skip_name(Units& in) {
  while (is_name_char(in.peek())) {
    const long u = in.peek();
    const long next = in.peek(1);
    in.skip(!in.wide() && u >= 0x81 && u <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F
                ? 2
                : 1);
  }
}

void skip_space(Units& in) {
  while (Units::is_space(in.peek())) in.skip();
}

// The rest of a markup declaration after its keyword, up to and with its '>': literals in
// either quote are stepped over whole (a '>' or "<!ENTITY" in one is text). False for a
// parameter-entity reference, a '<', a control character or the end of the file on the way.
bool skip_declaration(Units& in) {
  for (;;) {
    const long u = in.peek();
    if (u < 0 || Units::is_control(u) || u == '%' || u == '<') return false;
    in.skip();
    if (u == '>') return true;
    if (u == '"' || u == '\'') {
      for (;;) {
        const long v = in.peek();
        if (v < 0 || Units::is_control(v)) return false;
        in.skip();
        if (v == u) break;
      }
    }
  }
}

// The declarations that cannot make the parser read anything else or expand anything: an
// element type, an attribute list (its defaults are literals that can refer to no entity, as
// none is declared) and a notation (a name for a format; nothing reads its identifier).
bool at_inert_declaration(Units& in) {
  for (std::string_view keyword : {"<!ELEMENT", "<!ATTLIST", "<!NOTATION"}) {
    if (in.at(keyword) && Units::is_space(in.peek(keyword.size()))) {
      in.skip(keyword.size());
      return true;
    }
  }
  return false;
}

// The internal subset after its '[', up to and with its ']'. Only comments, processing
// instructions and inert declarations pass: an entity declaration (general or parameter, in
// any letter case), a parameter-entity reference, a conditional section and anything else end
// the look with false.
bool skip_internal_subset(Units& in) {
  for (;;) {
    skip_space(in);
    if (in.peek() == ']') {
      in.skip();
      return true;
    }
    if (in.at("<!--")) {
      in.skip(4);
      if (!in.skip_past("-->", nullptr)) return false;
    } else if (in.at("<?")) {
      in.skip(2);
      if (!in.skip_past("?>", nullptr)) return false;
    } else if (!at_inert_declaration(in) || !skip_declaration(in)) {
      return false;
    }
  }
}

// A document type declaration after its "<!DOCTYPE", up to and with its '>': a name and an
// internal subset at most. An external identifier (SYSTEM or PUBLIC) gives false.
bool skip_document_type(Units& in) {
  if (!Units::is_space(in.peek())) return false;
  skip_space(in);
  if (!is_name_start(in.peek())) return false;
  skip_name(in);
  skip_space(in);
  if (in.peek() == '[') {
    in.skip();
    if (!skip_internal_subset(in)) return false;
    skip_space(in);
  }
  if (in.peek() != '>') return false;
  in.skip();
  return true;
}

}  // namespace

Prolog look_at_prolog(std::string_view bytes) {
  Units in(bytes);
  bool first = true;
  bool dtd = false;
  for (;;) {
    skip_space(in);
    if (in.peek() != '<') return Prolog::kRefused;
    if (in.at("<?")) {
      const bool declaration = first && in.at("<?xml") && Units::is_space(in.peek(5));
      in.skip(2);
      std::string text;
      if (!in.skip_past("?>", &text)) return Prolog::kRefused;
      if (declaration) {
        std::string name = declared_encoding(text);
        if (!name.empty() && !(in.wide() ? is_utf16_name(name, in.big()) : keeps_ascii(name)))
          return Prolog::kRefused;
      }
    } else if (in.at("<!--")) {
      in.skip(4);
      if (!in.skip_past("-->", nullptr)) return Prolog::kRefused;
    } else if (!dtd && in.at("<!DOCTYPE")) {
      in.skip(9);
      if (!skip_document_type(in)) return Prolog::kRefused;
      dtd = true;
    } else {
      // The root element's start, or anything else (a second or a lower-case DOCTYPE, text).
      if (!is_name_start(in.peek(1))) return Prolog::kRefused;
      return dtd ? Prolog::kInertDtd : Prolog::kNoDtd;
    }
    first = false;
  }
}

}  // namespace vx::dom
