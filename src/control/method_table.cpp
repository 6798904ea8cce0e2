#include "control/method_table.h"

#include <optional>

#include "control/VantoraOcxCtrl.h"
#include "platform/ascii.h"

namespace vx {
namespace {

using A = ArgType;
using R = ResultType;

MethodResult none() { return MethodResult{}; }

MethodResult number(long n) {
  MethodResult r;
  r.number = n;
  return r;
}

MethodResult text(std::string s) {
  MethodResult r;
  r.text = std::move(s);
  return r;
}

// Bodies that belong to later parts of the module are null here until they are wired.
const std::array<MethodEntry, kMethodCount> kTable = {{
    {kDispidAboutBox,
     "AboutBox",
     R::kNone,
     0,
     {},
     {},
     [](CVantoraOcxCtrl& c, const MethodArg*) {
       c.AboutBox();
       return none();
     }},
    {1,
     "KVCIO_LeftViewClick",
     R::kLong,
     1,
     {A::kString},
     {"lpItemName"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       return number(c.KVCIO_LeftViewClick(a[0].text.c_str()));
     }},
    {2,
     "KVCIO_TopPaneClick",
     R::kString,
     1,
     {A::kString},
     {"lpLableName"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       return text(c.KVCIO_TopPaneClick(a[0].text.c_str()));
     }},
    {3,
     "KVCIO_ListItemClick",
     R::kNone,
     2,
     {A::kString, A::kLong},
     {"lpGameName", "lType"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       c.KVCIO_ListItemClick(a[0].text.c_str(), a[1].number);
       return none();
     }},
    {4,
     "TestFunc",
     R::kNone,
     0,
     {},
     {},
     [](CVantoraOcxCtrl& c, const MethodArg*) {
       c.TestFunc();
       return none();
     }},
    {5,
     "KVSIO_LeftViewClick",
     R::kLong,
     2,
     {A::kString, A::kString},
     {"lpOpreations", "lpName"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       return number(c.KVSIO_LeftViewClick(a[0].text.c_str(), a[1].text.c_str()));
     }},
    {6,
     "KVSIO_TopPaneClick",
     R::kString,
     1,
     {A::kString},
     {"lpName"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       return text(c.KVSIO_TopPaneClick(a[0].text.c_str()));
     }},
    {7,
     "KVSIO_ListItemClick",
     R::kNone,
     2,
     {A::kString, A::kBool},
     {"lpName", "bDefault"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       c.KVSIO_ListItemClick(a[0].text.c_str(), a[1].flag);
       return none();
     }},
    {8,
     "KVIO_ISServerOrClient",
     R::kString,
     1,
     {A::kString},
     {"lpSrvClntName"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       std::optional<std::string> path = c.KVIO_ISServerOrClient(a[0].text.c_str());
       MethodResult r;
       r.null_text = !path;
       if (path) r.text = std::move(*path);
       return r;
     }},
    {9,
     "KVIO_GetHttpString",
     R::kString,
     1,
     {A::kLong},
     {"dwType"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       return text(c.KVIO_GetHttpString(a[0].number));
     }},
    {10,
     "KVCIO_EscF11KeyDown",
     R::kLong,
     0,
     {},
     {},
     [](CVantoraOcxCtrl& c, const MethodArg*) { return number(c.KVCIO_EscF11KeyDown()); }},
    {11,
     "KVSIO_PopupWarning",
     R::kNone,
     2,
     {A::kString, A::kString},
     {"lpCaption", "lpText"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       c.KVSIO_PopupWarning(a[0].text.c_str(), a[1].text.c_str());
       return none();
     }},
    {12,
     "KVCIO_GameSortClick",
     R::kString,
     1,
     {A::kString},
     {"lpGameStr"},
     [](CVantoraOcxCtrl& c, const MethodArg* a) {
       return text(c.KVCIO_GameSortClick(a[0].text.c_str()));
     }},
    {13,
     "KVSIO_MakeXMLPak",
     R::kBool,
     0,
     {},
     {},
     [](CVantoraOcxCtrl& c, const MethodArg*) {
       MethodResult r;
       r.flag = c.KVSIO_MakeXMLPak();
       return r;
     }},
    {14,
     "KVCIO_ChangeIEName",
     R::kNone,
     0,
     {},
     {},
     [](CVantoraOcxCtrl& c, const MethodArg*) {
       c.KVCIO_ChangeIEName();
       return none();
     }},
}};

}  // namespace

const std::array<MethodEntry, kMethodCount>& MethodTable() { return kTable; }

const MethodEntry* FindMethodById(long id) {
  for (const MethodEntry& m : kTable) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

const MethodEntry* FindMethodByName(std::string_view name) {
  for (const MethodEntry& m : kTable) {
    if (ascii_iequal(m.name, name)) return &m;
  }
  return nullptr;
}

int FindArgumentByName(const MethodEntry& method, std::string_view name) {
  for (int i = 0; i < method.arg_count; ++i) {
    if (ascii_iequal(method.arg_names[i], name)) return i;
  }
  return -1;
}

}  // namespace vx
