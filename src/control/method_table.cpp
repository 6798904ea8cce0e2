/*
 * Describes the control's callable methods as table rows and gives each a body with one common
 * signature, so a caller can invoke a method knowing only its row. A row is found by identifier or
 * name, and named arguments are turned into positions. The body then reads the argument array by
 * position and packs the answer into a MethodResult. Bodies check neither count nor type, so the
 * array must already fit the row.
 */
#include "control/method_table.h"

#include <optional>

#include "control/VantoraOcxCtrl.h"
#include "platform/ascii.h"

namespace vx {
namespace {

using A = ArgType;
using R = ResultType;

MethodResult none() { return MethodResult{}; }

// This helper, text and flag each fill one field and record nowhere which one it was. The row's
// ResultType tells that, so the helper a body uses and its row must change together.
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

MethodResult flag(bool b) {
  MethodResult r;
  r.flag = b;
  return r;
}

// clang-format off
// The bodies: each converts its arguments' fields to the method's call and its answer to a result.
using C = CVantoraOcxCtrl;
using Args = const MethodArg*;

// The comma operator runs the void call first and then yields the empty result, which keeps such
// bodies to one expression.
MethodResult AboutBox(C& c, Args) { return c.AboutBox(), none(); }
MethodResult KVCIO_LeftViewClick(C& c, Args a) { return number(c.KVCIO_LeftViewClick(a[0].text.c_str())); }
MethodResult KVCIO_TopPaneClick(C& c, Args a) { return text(c.KVCIO_TopPaneClick(a[0].text.c_str())); }
// The fields read must agree with the row's types: kString is read from text, kLong from number
// and kBool from flag. Here the row says kString, kLong, hence a[0].text and a[1].number.
MethodResult KVCIO_ListItemClick(C& c, Args a) { return c.KVCIO_ListItemClick(a[0].text.c_str(), a[1].number), none(); }
MethodResult TestFunc(C& c, Args) { return c.TestFunc(), none(); }
MethodResult KVSIO_LeftViewClick(C& c, Args a) { return number(c.KVSIO_LeftViewClick(a[0].text.c_str(), a[1].text.c_str())); }
MethodResult KVSIO_TopPaneClick(C& c, Args a) { return text(c.KVSIO_TopPaneClick(a[0].text.c_str())); }
MethodResult KVSIO_ListItemClick(C& c, Args a) { return c.KVSIO_ListItemClick(a[0].text.c_str(), a[1].flag), none(); }
MethodResult KVIO_GetHttpString(C& c, Args a) { return text(c.KVIO_GetHttpString(a[0].number)); }
MethodResult KVCIO_EscF11KeyDown(C& c, Args) { return number(c.KVCIO_EscF11KeyDown()); }
MethodResult KVSIO_PopupWarning(C& c, Args a) { return c.KVSIO_PopupWarning(a[0].text.c_str(), a[1].text.c_str()), none(); }
MethodResult KVCIO_GameSortClick(C& c, Args a) { return text(c.KVCIO_GameSortClick(a[0].text.c_str())); }
MethodResult KVSIO_MakeXMLPak(C& c, Args) { return flag(c.KVSIO_MakeXMLPak()); }
MethodResult KVCIO_ChangeIEName(C& c, Args) { return c.KVCIO_ChangeIEName(), none(); }

// Role selection answers the null string when it has no path to give.
MethodResult KVIO_ISServerOrClient(C& c, Args a) {
  // An absent path and an empty one stay distinct: without a value null_text is true, while an
  // empty string leaves it false.
  std::optional<std::string> path = c.KVIO_ISServerOrClient(a[0].text.c_str());
  MethodResult r;
  r.null_text = !path;
  if (path) r.text = std::move(*path);
  return r;
}

// One line a method: identifier, name, result, parameters with their types and names, body.
const std::array<MethodEntry, kMethodCount> kTable = {{
    {kDispidAboutBox, "AboutBox",              R::kNone,   0, {},                       {},                         AboutBox},
    {1,               "KVCIO_LeftViewClick",   R::kLong,   1, {A::kString},             {"lpItemName"},             KVCIO_LeftViewClick},
    {2,               "KVCIO_TopPaneClick",    R::kString, 1, {A::kString},             {"lpLableName"},            KVCIO_TopPaneClick},
    {3,               "KVCIO_ListItemClick",   R::kNone,   2, {A::kString, A::kLong},   {"lpGameName", "lType"},    KVCIO_ListItemClick},
    {4,               "TestFunc",              R::kNone,   0, {},                       {},                         TestFunc},
    {5,               "KVSIO_LeftViewClick",   R::kLong,   2, {A::kString, A::kString}, {"lpOpreations", "lpName"}, KVSIO_LeftViewClick},
    {6,               "KVSIO_TopPaneClick",    R::kString, 1, {A::kString},             {"lpName"},                 KVSIO_TopPaneClick},
    {7,               "KVSIO_ListItemClick",   R::kNone,   2, {A::kString, A::kBool},   {"lpName", "bDefault"},     KVSIO_ListItemClick},
    {8,               "KVIO_ISServerOrClient", R::kString, 1, {A::kString},             {"lpSrvClntName"},          KVIO_ISServerOrClient},
    {9,               "KVIO_GetHttpString",    R::kString, 1, {A::kLong},               {"dwType"},                 KVIO_GetHttpString},
    {10,              "KVCIO_EscF11KeyDown",   R::kLong,   0, {},                       {},                         KVCIO_EscF11KeyDown},
    {11,              "KVSIO_PopupWarning",    R::kNone,   2, {A::kString, A::kString}, {"lpCaption", "lpText"},    KVSIO_PopupWarning},
    {12,              "KVCIO_GameSortClick",   R::kString, 1, {A::kString},             {"lpGameStr"},              KVCIO_GameSortClick},
    {13,              "KVSIO_MakeXMLPak",      R::kBool,   0, {},                       {},                         KVSIO_MakeXMLPak},
    {14,              "KVCIO_ChangeIEName",    R::kNone,   0, {},                       {},                         KVCIO_ChangeIEName},
}};
// clang-format on

}  // namespace

const std::array<MethodEntry, kMethodCount>& MethodTable() { return kTable; }

// Identifiers 1 to 14 equal their row indexes, but AboutBox sits at index 0 under its own
// constant, so the rows are searched instead of indexed. The pointer refers into the static table
// and is not the caller's to free; an unknown identifier gives null.
const MethodEntry* FindMethodById(long id) {
  for (const MethodEntry& m : kTable) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

// No two names in the table are equal even when case is ignored, so row order does not affect the
// answer. A new row has to keep that, because the first match wins.
const MethodEntry* FindMethodByName(std::string_view name) {
  for (const MethodEntry& m : kTable) {
    if (ascii_iequal(m.name, name)) return &m;
  }
  return nullptr;
}

// The answer is the index at which the body reads that argument. For KVCIO_ListItemClick, "lType"
// gives 1 and "lpName" gives -1, as that row calls its first parameter "lpGameName". The loop
// stops at arg_count because name slots past it are not filled by the row.
int FindArgumentByName(const MethodEntry& method, std::string_view name) {
  for (int i = 0; i < method.arg_count; ++i) {
    if (ascii_iequal(method.arg_names[i], name)) return i;
  }
  return -1;
}

}  // namespace vx
