// BXMLFacade: the process's one shared document object. Every operation forwards to the held
// BXML with the same arguments and returns its result unchanged, DOM errors included.
//
// Instance() makes the facade on first use, on the calling thread (whose COM it initialises);
// Free() destroys it, and a later Instance() makes a new one. The facade lives in storage of
// its own, so Instance() never fails. The facade owns its BXML; callers hold only references,
// which Free() makes invalid. It takes no locks: use it on the thread that made it.
//
// Use: BXMLFacade::Instance(), Initialize(), Open(file), then the selections as on a BXML.
// Each Open replaces the shared document's content, for every user of the facade.
#pragma once

#include <string>

#include "BXML.h"
#include "xml/xml_export.h"

class BXMLNode;
class BXMLNodes;
class BCondition;

class VX_XML_API BXMLFacade {
 public:
  // The one facade, made on the first call.
  static BXMLFacade& Instance();
  // Destroys the facade (its document and COM initialisation go with it); nothing without one.
  static void Free();
  // Free, but only on the thread that made the facade (whose COM initialisation it undoes);
  // true when it was freed.
  static bool FreeOnMakingThread();

  BXMLFacade(const BXMLFacade& other);
  BXMLFacade& operator=(const BXMLFacade& other);
  ~BXMLFacade();

  // The held document object, the one every forwarder works on.
  BXML& GetXMLObject();

  int Initialize();
  int Open(const char* path);
  // BXML::Open(path, options): BXML::kOpenRefuseDtd refuses a document whose DTD declares an
  // entity or names an external subset.
  int Open(const char* path, int options);
  int Open(const char* path, const char* root, const char* version) {
    return m_XMLObject.Open(path, root, version);
  }
  // A null path is replaced by the save path, the same target.
  int Save(const char* path = nullptr) {
    if (!path) return m_XMLObject.Save(m_XMLObject.GetSavePath().c_str());
    return m_XMLObject.Save(path);
  }
  void Close();
  void DiscardChanges();
  int GetRoot(BXMLNode* node);
  std::string GetErrorInfo() { return m_XMLObject.GetErrorInfo(); }
  vx::dom::DocPtr GetDocPtr() const;
  std::string& GetSavePath();
  int GetVersion(std::string& out, const char* path = nullptr);
  int GetVersion2(std::string& out);
  static int GetVersion2(std::string& out, const char* path);
  static int IsFileExist(const std::string& path);
  static void ExcludeSimble1(std::string& s);
  static void ExcludeSimble2(std::string& s);
  static std::string MakeSearchPath(const char* elem, const char* attr, const char* value);

  int SelectSingleNode(const char* path, BXMLNode* node);
  int SelectNodes(const char* path, BXMLNodes* nodes);
  int SelectSingleNode(const char* elem, const char* value, BXMLNode* node);
  int SelectNodes(const char* elem, const char* value, BXMLNodes* nodes);
  int SelectSingleNode(const char* elem, const char* attr, const char* value, BXMLNode* node);
  int SelectNodes(const char* elem, const char* attr, const char* value, BXMLNodes* nodes);
  int SelectSingleNode(const char* elem, BCondition* cond, BXMLNode* node);
  int SelectNodes(const char* elem, BCondition* cond, BXMLNodes* nodes);

 protected:
  BXMLFacade();

  BXML m_XMLObject;
  static BXMLFacade* m_pThis;
};
