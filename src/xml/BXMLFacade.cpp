/*
 * Makes, hands out and destroys one shared BXML and passes each call on to it. Instance builds the
 * object in static storage and notes the calling thread; Free runs the destructor and leaves the
 * storage ready for the next Instance. The pointer m_pThis is the whole state of that cycle: null
 * means there is no live object. The static helpers go straight to BXML and need no instance.
 */
#include "xml/BXMLFacade.h"

#include <new>
#include <thread>

#include "xml/BCondition.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

BXMLFacade* BXMLFacade::m_pThis = nullptr;

namespace {

// The facade's own storage: making the instance needs no allocation and cannot fail.
void* facade_storage() {
  // A static byte array has no destructor, so nothing tears the facade down at process exit; that
  // happens only through Free.
  alignas(BXMLFacade) static unsigned char storage[sizeof(BXMLFacade)];
  return storage;
}

// The thread that made the facade: its COM initialisation is the one the facade undoes.
std::thread::id g_maker;

}  // namespace

BXMLFacade::BXMLFacade() = default;

// The copy is an object of its own that m_pThis does not point to, so Free leaves it alone.
BXMLFacade::BXMLFacade(const BXMLFacade& other) : m_XMLObject(other.m_XMLObject) {}

BXMLFacade& BXMLFacade::operator=(const BXMLFacade& other) {
  m_XMLObject = other.m_XMLObject;
  return *this;
}

BXMLFacade::~BXMLFacade() = default;

BXMLFacade& BXMLFacade::Instance() {
  if (!m_pThis) {
    // The pointer is set only after the constructor has returned, so it does not point to a
    // half-made object.
    m_pThis = new (facade_storage()) BXMLFacade();
    g_maker = std::this_thread::get_id();
  }
  return *m_pThis;
}

bool BXMLFacade::FreeOnMakingThread() {
  // The null test is needed besides the thread test because Free leaves g_maker at its old value.
  // COM must be uninitialised on the thread that initialised it, hence the comparison.
  if (!m_pThis || g_maker != std::this_thread::get_id()) return false;
  Free();
  return true;
}

void BXMLFacade::Free() {
  if (!m_pThis) return;
  BXMLFacade* gone = m_pThis;
  // Cleared before the destructor runs, so a nested call to Free returns at once instead of
  // destroying the object twice.
  m_pThis = nullptr;
  // An explicit destructor call, since the storage is static and delete on it would be undefined.
  gone->~BXMLFacade();
}

BXML& BXMLFacade::GetXMLObject() { return m_XMLObject; }

int BXMLFacade::Initialize() { return m_XMLObject.Initialize(); }
int BXMLFacade::Open(const char* path) { return m_XMLObject.Open(path); }
int BXMLFacade::Open(const char* path, int options) { return m_XMLObject.Open(path, options); }
void BXMLFacade::Close() { m_XMLObject.Close(); }
void BXMLFacade::DiscardChanges() { m_XMLObject.DiscardChanges(); }
int BXMLFacade::GetRoot(BXMLNode* node) { return m_XMLObject.GetRoot(node); }
vx::dom::DocPtr BXMLFacade::GetDocPtr() const { return m_XMLObject.GetDocPtr(); }
std::string& BXMLFacade::GetSavePath() { return m_XMLObject.GetSavePath(); }

int BXMLFacade::GetVersion(std::string& out, const char* path) {
  return m_XMLObject.GetVersion(out, path);
}
int BXMLFacade::GetVersion2(std::string& out) { return m_XMLObject.GetVersion2(out); }
int BXMLFacade::GetVersion2(std::string& out, const char* path) {
  return BXML::GetVersion2(out, path);
}
int BXMLFacade::IsFileExist(const std::string& path) { return BXML::IsFileExist(path); }
void BXMLFacade::ExcludeSimble1(std::string& s) { BXML::ExcludeSimble1(s); }
void BXMLFacade::ExcludeSimble2(std::string& s) { BXML::ExcludeSimble2(s); }
std::string BXMLFacade::MakeSearchPath(const char* elem, const char* attr, const char* value) {
  return BXML::MakeSearchPath(elem, attr, value);
}

int BXMLFacade::SelectSingleNode(const char* path, BXMLNode* node) {
  return m_XMLObject.SelectSingleNode(path, node);
}
int BXMLFacade::SelectNodes(const char* path, BXMLNodes* nodes) {
  return m_XMLObject.SelectNodes(path, nodes);
}
int BXMLFacade::SelectSingleNode(const char* elem, const char* value, BXMLNode* node) {
  return m_XMLObject.SelectSingleNode(elem, value, node);
}
int BXMLFacade::SelectNodes(const char* elem, const char* value, BXMLNodes* nodes) {
  return m_XMLObject.SelectNodes(elem, value, nodes);
}
int BXMLFacade::SelectSingleNode(const char* elem, const char* attr, const char* value,
                                 BXMLNode* node) {
  return m_XMLObject.SelectSingleNode(elem, attr, value, node);
}
int BXMLFacade::SelectNodes(const char* elem, const char* attr, const char* value,
                            BXMLNodes* nodes) {
  return m_XMLObject.SelectNodes(elem, attr, value, nodes);
}
// This overload and the one taking a value differ only in the type of the second argument, so a
// bare nullptr there is ambiguous and does not compile.
int BXMLFacade::SelectSingleNode(const char* elem, BCondition* cond, BXMLNode* node) {
  return m_XMLObject.SelectSingleNode(elem, cond, node);
}
int BXMLFacade::SelectNodes(const char* elem, BCondition* cond, BXMLNodes* nodes) {
  return m_XMLObject.SelectNodes(elem, cond, nodes);
}
