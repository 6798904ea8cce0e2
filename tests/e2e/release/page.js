// A page's script against the Release control: creates it by its ProgID and calls a few methods
// through IDispatch. Stored in UTF-8; converted to GBK before cscript reads it. Exits with the
// number of failed checks.
var failures = 0;
function check(what, ok) {
  WScript.Echo((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}
function error_of(call) {
  try { call(); } catch (e) { return "0x" + (e.number >>> 0).toString(16).toUpperCase(); }
  return "none";
}

var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
check("fragment 2 is the caption, in GBK both ways",
      ctrl.KVIO_GetHttpString(2) == "<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>");
check("fragment 0 opens with the style block",
      ctrl.KVIO_GetHttpString(0).indexOf("<style type='text/css'>\t<!--\tbody {") == 0);
var none = ctrl.KVIO_GetHttpString(3);
check("an unknown fragment is an empty string", typeof none == "string" && none.length == 0);
var sorted = ctrl.KVCIO_GameSortClick("乙*甲*");
check("no sort before a client page started the statistics",
      typeof sorted == "string" && sorted.length == 0);
check("TestFunc answers", error_of(function () { ctrl.TestFunc(); }) == "none");
check("a missing argument is refused",
      error_of(function () { ctrl.KVIO_GetHttpString(); }) == "0x8002000E");
check("an unknown method is refused",
      error_of(function () { ctrl.KVIO_NoSuchMethod(); }) == "0x800A01B6");
WScript.Quit(failures);
