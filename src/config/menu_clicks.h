// The clicks of the menu's left view and game list that go to the local manager: the bodies
// behind the control's left-view and list-item script methods.
#pragma once

namespace vx::config {

// Client page, a view clicked: the pending game name goes; client command 2 with the view's
// name, debounced. Always 0.
long KVCIO_LeftViewClick(const char* lpItemName);

// Administrator's page, an operation on a view: the pending game name goes; server command 18
// with the operation word and the view's name, debounced. The manager's answer, or 0 when the
// request was dropped.
long KVSIO_LeftViewClick(const char* lpOpreations, const char* lpName);

// Client page, a game clicked: the game's name becomes the pending game name (cut to 259 bytes
// on a character boundary); client command 4 with the item's category word and the name,
// debounced. Only when the request went is the click reported to the statistics server.
void KVCIO_ListItemClick(const char* lpGameName, long lType);

// Administrator's page, an item clicked: the pending game name goes; server command 20 with the
// item's category word ("关联程序" for a default item, else empty) and its name, debounced.
// Nothing is reported to the statistics server.
void KVSIO_ListItemClick(const char* lpName, bool bDefault);

// The category word of a client list item: "关联程序" for kind 1, "其它工具" for kind 2, else
// empty.
const char* ClientCategoryWord(long lType);

}  // namespace vx::config
