/*
 * Keeps one DOM document behind a shared pointer and turns the DOM layer's exceptions into 1 or 0,
 * or into status codes. Opening or creating fills the document and remembers the save path, which
 * later saves and version lookups fall back on. GetRoot and the selections then hand out nodes
 * that carry both the DOM node and its document. The selections taking an element and a value
 * first build their query with search_path, and all of them end in select_single or select_list.
 * The version lookups work on the file's text, line by line, and need no loaded document.
 */
#include "xml/BXML.h"

#include <algorithm>
#include <string_view>

#include "platform/com.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/platform.h"
#include "xml/BCondition.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml/xml_text.h"

namespace {

using vx::dom::DomError;

constexpr std::size_t kLineBuffer = 1024;  // a line is read 1023 characters at a time

// Calls f for each line of a file as a 1024-character line buffer gives it: at most 1023
// characters, the line end excluded. The rest of a longer line comes as further pieces (cut
// on a character boundary), each handled as a line. f returns false to stop.
template <class F>
bool for_each_line(const std::string& path, F f) {
  // False means only that the file could not be read; a stop asked for by f still gives true. An
  // empty file gives true without a call of f.
  std::string contents;
  if (vx::platform().files->read_file(path.c_str(), &contents) != 0) return false;
  std::string_view all(contents);
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? all.size() : end + 1;
    std::string_view line =
        all.substr(pos, (end == std::string_view::npos ? all.size() : end) - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // text-mode line end
    // The test comes last so that an empty line still reaches f once, as an empty piece. A line of
    // 2500 single-byte characters arrives as pieces of 1023, 1023 and 454.
    do {
      std::size_t take = vx::gbk::fit_length(line, kLineBuffer - 1);
      // At least one byte must go per round, or the loop would never end. For an empty line this
      // makes take 1, and the min below keeps remove_prefix within the line.
      if (take == 0) take = 1;
      if (!f(line.substr(0, take))) return true;
      line.remove_prefix(std::min(take, line.size()));
    } while (!line.empty());
    pos = next;
  }
  return true;
}

}  // namespace

// S_OK and S_FALSE both count as one initialisation to undo; a failure (the thread is in
// another apartment) made none.
BXML::BXML()
    : m_bInitialized(0), com_initialized_(vx::platform().com->initialize_apartment() >= 0) {}

BXML::~BXML() {
  // Dropped by hand because members are destroyed after this body, which would release the
  // document after the apartment was given up.
  m_pDoc.reset();
  if (com_initialized_) vx::platform().com->uninitialize();
}

// The apartment initialisation is made anew, not copied, so each object's destructor undoes
// exactly the one its own constructor made.
BXML::BXML(const BXML& other)
    : m_pDoc(other.m_pDoc),
      m_bInitialized(other.m_bInitialized),
      m_strSavePath(other.m_strSavePath),
      m_strRootName(other.m_strRootName),
      m_strVersion(other.m_strVersion),
      com_initialized_(vx::platform().com->initialize_apartment() >= 0) {}

// com_initialized_ is left out on purpose: it records this object's own constructor call, which
// assignment does not change.
BXML& BXML::operator=(const BXML& other) {
  if (this != &other) {
    m_pDoc = other.m_pDoc;
    m_bInitialized = other.m_bInitialized;
    m_strSavePath = other.m_strSavePath;
    m_strRootName = other.m_strRootName;
    m_strVersion = other.m_strVersion;
  }
  return *this;
}

int BXML::Initialize() {
  // Both are tested because Close drops the document but leaves m_bInitialized at 1; a call after
  // Close therefore creates a new document, while a repeated call keeps the current one.
  if (m_bInitialized && m_pDoc) return m_bInitialized;
  try {
    m_pDoc = vx::dom::create_document();
    m_bInitialized = 1;
  } catch (const DomError&) {
    m_pDoc.reset();
    m_bInitialized = 0;
  }
  return m_bInitialized;
}

int BXML::Open(const char* path) { return Open(path, kOpenDefault); }

int BXML::Open(const char* path, int options) {
  if (!path) return 0;
  // Set before the load, so the path stays changed even when the load fails. A null path changes
  // nothing.
  m_strSavePath = path;
  try {
    return vx::dom::load(m_pDoc, m_strSavePath, (options & kOpenRefuseDtd) != 0) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// The path is not read here; it only becomes the target of later saves, while the content comes
// from bytes.
int BXML::OpenBytes(const char* path, const std::string& bytes, int options) {
  if (!path) return 0;
  m_strSavePath = path;
  try {
    return vx::dom::load_bytes(m_pDoc, bytes, (options & kOpenRefuseDtd) != 0) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

std::int32_t BXML::try_set_reading_options() noexcept {
  try {
    vx::dom::set_preserve_white_space(m_pDoc, false);
    vx::dom::set_validate_on_parse(m_pDoc, false);
    return vx::dom::hr::kOk;
  } catch (const DomError& e) {
    return e.code();
  }
}

// path and root must not be null, as both are assigned to strings before any test. For an existing
// file, version goes unused and the root name is merely remembered.
int BXML::open_or_create(const char* path, const char* root, const char* version) noexcept {
  m_strSavePath = path;
  m_strRootName = root;
  if (IsFileExist(m_strSavePath)) return Open(path);
  try {
    // With the root name "cfg" the text after the declaration is <cfg></cfg>, an empty root that
    // the UserVersion child is then added to.
    std::string skeleton = "<?xml version=\"1.0\" encoding=\"gb2312\" ?><";
    skeleton += m_strRootName;
    skeleton += "></";
    skeleton += m_strRootName;
    skeleton += ">";
    if (!vx::dom::load_xml(m_pDoc, skeleton)) return 0;
    BXMLNode rootNode;
    if (!GetRoot(&rootNode)) return 0;
    if (!rootNode.AddChild("UserVersion", version, nullptr)) return 0;
    return try_save(nullptr) == vx::dom::hr::kOk ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

std::int32_t BXML::try_save(const char* path) noexcept {
  try {
    vx::dom::save(m_pDoc, path ? std::string(path) : m_strSavePath);
    return vx::dom::hr::kOk;
  } catch (const DomError& e) {
    return e.code();
  } catch (...) {
    // Any exception other than a DomError is reported with this code, whatever its cause.
    return vx::dom::hr::kOutOfMemory;
  }
}

void BXML::Close() { m_pDoc.reset(); }

void BXML::DiscardChanges() { m_pDoc.reset(); }

// This can change the document: when it has no root element, one named m_strRootName is created
// and appended. The node is written only on success.
int BXML::GetRoot(BXMLNode* node) {
  if (!node || !m_pDoc) return 0;
  try {
    vx::dom::NodePtr root = vx::dom::document_element(m_pDoc);
    if (!root) {
      vx::dom::NodePtr element =
          vx::dom::element_node(vx::dom::create_element(m_pDoc, m_strRootName));
      root = vx::dom::append_child(vx::dom::document_node(m_pDoc), element);
      if (!root) return 0;
    }
    node->SetNodePtr(root);
    node->SetParentDoc(m_pDoc);
    return 1;
  } catch (...) {
    return 0;
  }
}

vx::dom::DocPtr BXML::GetDocPtr() const { return m_pDoc; }

std::string& BXML::GetSavePath() { return m_strSavePath; }

// reason must not be null. It is set to the empty string when there is no parse error text, and is
// left alone when a code other than kOk is returned.
std::int32_t BXML::try_get_error_info(std::string* reason) noexcept {
  try {
    std::string text;
    if (!vx::dom::parse_error_reason(m_pDoc, &text)) text.clear();
    *reason = text;
    return vx::dom::hr::kOk;
  } catch (const DomError& e) {
    return e.code();
  } catch (...) {
    return vx::dom::hr::kOutOfMemory;
  }
}

int BXML::IsFileExist(const std::string& path) {
  return vx::platform().files->attributes(path.c_str()) != vx::fattr::kInvalid ? 1 : 0;
}

int BXML::GetVersion(std::string& out, const char* path) {
  // A version already held wins over the file, even when a path is given.
  if (!m_strVersion.empty()) {
    out = m_strVersion;
    return 1;
  }
  std::string file = path ? std::string(path) : m_strSavePath;
  if (file.empty()) return 0;
  bool found = false;
  std::string text;
  if (!for_each_line(file, [&](std::string_view line) {
        std::size_t first = line.find('"');
        if (first == std::string_view::npos) return true;
        std::size_t second = line.find('"', first + 1);
        if (second == std::string_view::npos) return true;
        text.assign(line.substr(first + 1, second - first - 1));
        found = true;
        // Going on after a match lets later lines replace the text, so the result is the first
        // quoted string of the last line that has two quotes.
        return true;
      })) {
    return 0;
  }
  if (!found) return 0;
  out = text;
  return 1;
}

int BXML::GetVersion2(std::string& out, const char* path) {
  if (!path || !IsFileExist(path)) return 0;
  static constexpr std::string_view kWord = "UserVersion";
  bool found = false;
  for_each_line(path, [&](std::string_view line) {
    std::size_t word = line.find(kWord);
    if (word == std::string_view::npos) return true;
    std::string_view after = line.substr(word + kWord.size());
    std::size_t close = after.find('>');
    std::size_t open = after.find('<');
    if (close == std::string_view::npos || open == std::string_view::npos) return true;
    // For <UserVersion>1.2</UserVersion> the text after the word has its first > at 0 and its
    // first < at 4, so 3 characters from 1 on are taken: 1.2. A < ahead of the > gives an empty
    // version that still counts as found.
    out.assign(open > close ? after.substr(close + 1, open - close - 1) : std::string_view());
    found = true;
    return false;
  });
  return found ? 1 : 0;
}

int BXML::GetVersion2(std::string& out) { return GetVersion2(out, m_strSavePath.c_str()); }

void BXML::ExcludeSimble1(std::string& s) { vx::xml::backslashes_to_slashes(s); }

void BXML::ExcludeSimble2(std::string& s) { vx::xml::drop_trailing_blanks(s); }

namespace {

// A null attr selects the test on the element's own text, [.=value], instead of [@attr=value].
// Trailing blanks are dropped from the value alone, but backslashes are turned into slashes in the
// finished path, so those inside the value change too.
std::string search_path(bool whole_document, const char* elem, const char* attr,
                        const char* value) {
  std::string wanted(vx::xml::or_empty(value));
  vx::xml::drop_trailing_blanks(wanted);
  std::string path = whole_document ? "//" : "";
  path += vx::xml::or_empty(elem);
  if (attr) {
    path += "[@";
    path += attr;
    path += "=";
  } else {
    path += "[.=";
  }
  path += vx::xml::string_literal(wanted);
  path += "]";
  vx::xml::backslashes_to_slashes(path);
  return path;
}

}  // namespace

std::string BXML::MakeSearchPath(const char* elem, const char* attr, const char* value) {
  // A null attr is passed as an empty string, since null would switch search_path to the text
  // test.
  return search_path(true, elem, attr ? attr : "", value);
}

std::string BXML::MakeSearchPath(const char* elem, const char* value) {
  return search_path(true, elem, nullptr, value);
}

std::string BXML::MakeSearchPath2(const char* elem, const char* attr, const char* value) {
  // Without the leading // the path is relative to the node it is run on, not a search at every
  // depth.
  return search_path(false, elem, attr ? attr : "", value);
}

std::string BXML::MakeSearchPath2(const char* elem, const char* value) {
  return search_path(false, elem, nullptr, value);
}

int BXML::select_single(const std::string& query, BXMLNode* node) noexcept {
  try {
    vx::dom::NodePtr found = vx::dom::select_single_node(vx::dom::document_node(m_pDoc), query);
    if (!found) return 0;
    // A null node turns the call into a plain test for a match.
    if (node) {
      node->SetNodePtr(found);
      node->SetParentDoc(m_pDoc);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXML::select_list(const std::string& query, BXMLNodes* nodes) noexcept {
  try {
    vx::dom::NodeListPtr found = vx::dom::select_nodes(vx::dom::document_node(m_pDoc), query);
    if (nodes) {
      nodes->SetNodeList(found);
      nodes->SetParentDoc(m_pDoc);
    }
    // The list is not examined, so 1 says that the query ran, not that it matched anything.
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXML::SelectSingleNode(const char* path, BXMLNode* node) {
  if (!path || !node) return 0;
  // The path is run as given, without the blank and backslash handling of MakeSearchPath.
  return select_single(path, node);
}

int BXML::SelectNodes(const char* path, BXMLNodes* nodes) {
  if (!path || !nodes) return 0;
  return select_list(path, nodes);
}

int BXML::SelectSingleNode(const char* elem, const char* value, BXMLNode* node) {
  // A null value is let through and searched for as empty text, whereas the list form below
  // refuses it.
  if (!elem || !node) return 0;
  return select_single(MakeSearchPath(elem, value), node);
}

int BXML::SelectNodes(const char* elem, const char* value, BXMLNodes* nodes) {
  if (!elem || !value || !nodes) return 0;
  return select_list(MakeSearchPath(elem, value), nodes);
}

int BXML::SelectSingleNode(const char* elem, const char* attr, const char* value, BXMLNode* node) {
  if (!elem || !attr) return 0;
  return select_single(MakeSearchPath(elem, attr, value), node);
}

int BXML::SelectNodes(const char* elem, const char* attr, const char* value, BXMLNodes* nodes) {
  if (!elem || !attr) return 0;
  return select_list(MakeSearchPath(elem, attr, value), nodes);
}

int BXML::SelectSingleNode(const char* elem, BCondition* cond, BXMLNode* node) {
  // elem is only checked for null; the path that is searched is the one already inside cond.
  if (!elem || !cond || !node) return 0;
  return select_single(cond->GetCondion(), node);
}

int BXML::SelectNodes(const char* elem, BCondition* cond, BXMLNodes* nodes) {
  if (!elem || !cond || !nodes) return 0;
  return select_list(cond->GetCondion(), nodes);
}
