// BXML: one XML document, the file it came from, and the whole-document selections.
//
// Use: construct, Initialize, Open (either form), then GetRoot or a selection to fill node and
// list handles (BXMLNode, BXMLNodes), work through them, Save, and Close or let the object go.
// Another Open replaces the document's content. The object owns one reference to its DOM
// document; the handles it fills take references of their own and keep the document alive after
// the object is gone (the thread's COM must still be up when they let go: declare handles after
// the BXML they come from, so that they go first).
//
// Selections are XPath 1.0 queries on both DOMs: the MSXML document is made with its
// SelectionLanguage property set to XPath (the 3.0 class would otherwise take XSL patterns).
//
// Texts are narrow strings in the ANSI code page (GBK). Results are 1 for success and 0 for
// failure. Every DOM error is caught inside and reported as 0, except by Save, by the reading
// settings of the three-argument Open and by GetErrorInfo without a document: these raise
// vx::dom::DomError with the DOM's result code. Each has a try_ form that returns the code
// instead.
//
// An object is used on the thread that made it. Each object, copies included, asks for one COM
// initialisation of that thread (a single-threaded apartment) when it is made and undoes it when
// it goes, if it was given one: on a thread of another apartment the request fails and nothing
// is undone. An assignment keeps each object's own.
#pragma once

#include <cstdint>
#include <string>

#include "dom_types.h"
#include "xml/dom/dom_error.h"
#include "xml/xml_export.h"

class BXMLNode;
class BXMLNodes;
class BCondition;

class VX_XML_API BXML {
 public:
  BXML();
  ~BXML();
  // A copy shares the document (one more reference) and copies the mark and the texts.
  BXML(const BXML& other);
  BXML& operator=(const BXML& other);

  // Creates the DOM document (MSXML 3.0 DOMDocument30, selecting with XPath) unless there is
  // one already; 1 when there is a document afterwards, 0 (and no document) when it cannot be
  // made. After Close or
  // DiscardChanges it creates a new one.
  int Initialize();

  // Loads a file into the document; 1 when it parsed, 0 for a null path, no document or a
  // parse failure (GetErrorInfo then says why). The path becomes the save path even when
  // loading fails.
  int Open(const char* path);

  // Options of Open(path, options), to be combined with |.
  static constexpr int kOpenDefault = 0;
  // Refuse a document whose DTD declares an entity (general or parameter) or names an
  // external subset (SYSTEM or PUBLIC). Such a file gives 0 as one that does not parse, and is
  // left empty: the DOM reads none of its declarations and expands none of its entities, so a
  // file whose entities would expand to gigabytes is refused as fast as any other. A bare
  // document type declaration, or an internal subset of element, attribute-list and notation
  // declarations, comments and processing instructions, is read as the DOM reads it; a prolog
  // that a look at its bytes cannot show to be one of these is refused too. Readers of files
  // that others may write ask for it; without it a DTD is read as the DOM reads it.
  static constexpr int kOpenRefuseDtd = 1;
  // Open(path) with options; Open(path, kOpenDefault) is Open(path).
  int Open(const char* path, int options);
  // Open(path, options) for the file's bytes as the caller has read them: the document is
  // parsed from `bytes`, and the file is not read again.
  int OpenBytes(const char* path, const std::string& bytes, int options);
  // Loads the file, or creates it with the declaration (version "1.0", encoding "gb2312"), the
  // root element and a UserVersion element holding version, and writes it; 1 when the file was
  // loaded or created and written, 0 for a null argument or any later failure. An existing file
  // is loaded as Open(path) does, root and version unused. Raises the DOM error when the
  // document refuses the reading settings (no white space kept, no validation) or is missing.
  int Open(const char* path, const char* root, const char* version) {
    if (!path || !root || !version) return 0;
    vx::dom::check(try_set_reading_options());
    return open_or_create(path, root, version);
  }

  // Writes the document to path, or to the save path when path is null; 1, or raises the DOM
  // error.
  int Save(const char* path = nullptr) {
    vx::dom::check(try_save(path));
    return 1;
  }
  // Save that returns the DOM's result code instead of raising it.
  std::int32_t try_save(const char* path = nullptr) noexcept;

  // Both drop the document without writing it; the save path and the mark of Initialize stay.
  void Close();
  void DiscardChanges();

  // Fills node with the document element, creating it (named by the last three-argument Open)
  // when the document has none; 0 for a null node, no document or a DOM failure.
  int GetRoot(BXMLNode* node);

  // A new reference to the DOM document, owned by the caller; null when there is none.
  vx::dom::DocPtr GetDocPtr() const;
  // The save path itself: assigning through it changes the default target of Save.
  std::string& GetSavePath();

  // The reason of the document's last parse error; raises the DOM error without a document.
  std::string GetErrorInfo() {
    std::string reason;
    vx::dom::check(try_get_error_info(&reason));
    return reason;
  }
  std::int32_t try_get_error_info(std::string* reason) noexcept;

  // 1 when path names an existing file or folder.
  static int IsFileExist(const std::string& path);

  // The version text: the held version when there is one, else the text between the first two
  // double quotes of the last line of the file (path, or the save path when null) that holds
  // two. Lines are read in pieces of at most 1023 characters: the rest of a longer line is read
  // as further pieces, each scanned as a line of its own, so the reader always reaches the end
  // of the file.
  int GetVersion(std::string& out, const char* path = nullptr);
  // The text of the first UserVersion element, from a scan of the file's lines (read as
  // GetVersion reads them).
  static int GetVersion2(std::string& out, const char* path);
  int GetVersion2(std::string& out);

  // Every '\' becomes '/' (double-byte characters are stepped over).
  static void ExcludeSimble1(std::string& s);
  // Removes trailing blanks.
  static void ExcludeSimble2(std::string& s);

  // Query builders. The value loses its trailing blanks and enters as one string literal; then
  // every '\' of the result becomes '/'. Null arguments count as empty texts.
  // "//elem[@attr='value']"
  static std::string MakeSearchPath(const char* elem, const char* attr, const char* value);
  // "//elem[.='value']"
  static std::string MakeSearchPath(const char* elem, const char* value);
  // "elem[@attr='value']", relative to a node.
  static std::string MakeSearchPath2(const char* elem, const char* attr, const char* value);
  // "elem[.='value']", relative to a node.
  static std::string MakeSearchPath2(const char* elem, const char* value);

  // Whole-document selections. The single forms give 1 when a node matched, the list forms 1
  // whenever the query ran (also with no match). A handle that is not filled keeps what it had.
  // 0 also for a missing required argument, no document or a query the DOM cannot parse.
  // path is an XPath query as given, such as "VantoraConfig/Views/View" (a child path from the
  // document) or "//View[@Name='RPG']"; the other forms build theirs with MakeSearchPath.
  int SelectSingleNode(const char* path, BXMLNode* node);
  int SelectNodes(const char* path, BXMLNodes* nodes);
  int SelectSingleNode(const char* elem, const char* value, BXMLNode* node);
  int SelectNodes(const char* elem, const char* value, BXMLNodes* nodes);
  // node (nodes) may be null: the call is then a test.
  int SelectSingleNode(const char* elem, const char* attr, const char* value, BXMLNode* node);
  int SelectNodes(const char* elem, const char* attr, const char* value, BXMLNodes* nodes);
  // elem must be given; the condition carries the element path of the query.
  int SelectSingleNode(const char* elem, BCondition* cond, BXMLNode* node);
  int SelectNodes(const char* elem, BCondition* cond, BXMLNodes* nodes);

  // The reading settings of the three-argument Open, returning the DOM's result code.
  std::int32_t try_set_reading_options() noexcept;

 protected:
  vx::dom::DocPtr m_pDoc;     // the document; null before Initialize and after Close
  int m_bInitialized;         // 1 after a successful Initialize
  std::string m_strSavePath;  // the path of the last Open: Save's default target
  std::string m_strRootName;  // the root of the last three-argument Open, for GetRoot
  std::string m_strVersion;   // no operation sets it; GetVersion answers it when not empty

 private:
  // Whether this object's COM initialisation succeeded, to be undone at destruction.
  bool com_initialized_;

  // The guarded part of the three-argument Open, after the reading settings.
  int open_or_create(const char* path, const char* root, const char* version) noexcept;
  int select_single(const std::string& query, BXMLNode* node) noexcept;
  int select_list(const std::string& query, BXMLNodes* nodes) noexcept;
};
