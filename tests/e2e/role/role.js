// The page's first call, KVIO_ISServerOrClient, as a menu page makes it when it loads, one step
// per kind of machine and page; role.sh sets the machine up and reads what the windows, the
// managers, the launched program and the statistics server saw. Stored in UTF-8; the build
// converts it to GBK. Exits with the number of failed checks.
//   role.js server                  the server page where the client program is started
//   role.js noroot                  the server page without an install root
//   role.js diskless <path>         the server page of a diskless client: <path> comes back
//   role.js client <path>           the client page: <path> comes back
//   role.js other                   arguments that name no role, before and after a selection
//   role.js nomanager               the client page with no client manager running
//   role.js stats <path> <games> <ordered> <game> <second> <last>
//                                   the client page, then the sort by the server's counts and
//                                   list clicks: <game>, <second> at once after it, <last> later
var failures = 0;
function check(what, ok) {
  WScript.Echo((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}
function same(what, actual, expected) {
  check(what + (actual === expected ? "" : ": got [" + actual + "], expected [" + expected + "]"),
        actual === expected);
}
// WScript has no Sleep here: wait on the clock.
function wait(ms) {
  var start = new Date().getTime();
  while (new Date().getTime() - start < ms) {}
}

var args = WScript.Arguments;
var step = args(0);
var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");

if (step == "server") {
  same("the server page keeps its role name", ctrl.KVIO_ISServerOrClient("服务端"), "服务端");
} else if (step == "noroot") {
  // The message box fails at once without a display; the null string reaches the script as an
  // empty string.
  var none = ctrl.KVIO_ISServerOrClient("服务端");
  check("no install root: a string", typeof none == "string");
  same("no install root: empty", none, "");
} else if (step == "diskless" || step == "client") {
  same("the configuration path", ctrl.KVIO_ISServerOrClient(step == "client" ? "客户端" : "服务端"),
       args(1));
} else if (step == "other") {
  // Before any selection the title to present is empty and matches the first browser window.
  same("an English role name comes back", ctrl.KVIO_ISServerOrClient("server"), "server");
  same("a role name with a trailing blank comes back", ctrl.KVIO_ISServerOrClient("客户端 "),
       "客户端 ");
  same("an empty argument comes back", ctrl.KVIO_ISServerOrClient(""), "");
  // The client manager answers 7: the role name alone; the client title stays for the next.
  same("the client page whose manager refuses", ctrl.KVIO_ISServerOrClient("客户端"), "客户端");
  same("a foreign name after a selection comes back", ctrl.KVIO_ISServerOrClient("客户"), "客户");
} else if (step == "nomanager") {
  same("no client manager: the role name", ctrl.KVIO_ISServerOrClient("客户端"), "客户端");
  // The sort answers nothing while the statistics socket is not open.
  same("the statistics client is not started", ctrl.KVCIO_GameSortClick("传奇*魔兽世界*"), "");
} else if (step == "stats") {
  same("the configuration path", ctrl.KVIO_ISServerOrClient("客户端"), args(1));
  // The worker fetches the counts in the background: ask until the order is the server's,
  // for a few seconds at most.
  var games = args(2), ordered = args(3), sorted = "";
  var deadline = new Date().getTime() + 8000;
  do {
    sorted = ctrl.KVCIO_GameSortClick(games);
  } while (sorted !== ordered && new Date().getTime() < deadline);
  same("the games in the order of the server's counts", sorted, ordered);
  // Clicks are debounced from the module's load: the first waits the 500 ms out, the second
  // comes at once and is dropped, the last goes after another wait and marks the end.
  wait(600);
  ctrl.KVCIO_ListItemClick(args(4), 1);
  ctrl.KVCIO_ListItemClick(args(5), 1);
  wait(600);
  ctrl.KVCIO_ListItemClick(args(6), 2);
} else {
  check("a known step", false);
}
WScript.Quit(failures);
