/*
 * Turns clicks in the left view and the game list into debounced, numbered requests to the client
 * or the server side. Before sending, each handler settles the module's pending game name: a
 * client item click stores a new one, the other three clear it. Null strings are sent as empty
 * ones.
 */
#include "config/menu_clicks.h"

#include "channel/channel_requests.h"
#include "module_state/module_state.h"
#include "stats/game_stat.h"

namespace vx::config {
namespace {

constexpr short kClientViewCommand = 2;
constexpr short kClientItemCommand = 4;
constexpr short kServerViewCommand = 18;
constexpr short kServerItemCommand = 20;

const char kAssociatedProgram[] = "关联程序";
const char kOtherTool[] = "其它工具";

const char* text_or_empty(const char* s) { return s ? s : ""; }

}  // namespace

const char* ClientCategoryWord(long lType) {
  switch (lType) {
    case 1:
      return kAssociatedProgram;
    case 2:
      return kOtherTool;
    // Another kind, such as 0 or 3, is still sent, with an empty category word.
    default:
      return "";
  }
}

long KVCIO_LeftViewClick(const char* lpItemName) {
  ClearLastGameName();
  DebouncedClientRequest(kClientViewCommand, nullptr, text_or_empty(lpItemName));
  // The request's result is dropped here, whereas KVSIO_LeftViewClick returns its own.
  return 0;
}

long KVSIO_LeftViewClick(const char* lpOpreations, const char* lpName) {
  ClearLastGameName();
  return DebouncedServerRequest(kServerViewCommand, text_or_empty(lpOpreations),
                                text_or_empty(lpName));
}

void KVCIO_ListItemClick(const char* lpGameName, long lType) {
  const char* name = text_or_empty(lpGameName);
  // Stored before the request goes, so a watcher pass started in answer to it finds the name.
  StoreLastGameName(name);
  // Starts false so that a request dropped by the debounce leaves the click uncounted.
  bool sent = false;
  DebouncedClientRequest(kClientItemCommand, ClientCategoryWord(lType), name, &sent);
  if (sent) CGameStat::Instance().ReportClick(name, 1);
}

void KVSIO_ListItemClick(const char* lpName, bool bDefault) {
  ClearLastGameName();
  // A default item carries the same word as client kind 1.
  DebouncedServerRequest(kServerItemCommand, bDefault ? kAssociatedProgram : "",
                         text_or_empty(lpName));
}

}  // namespace vx::config
