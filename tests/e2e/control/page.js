// A menu page's script in JScript: creates the control by its ProgID and calls it as the pages
// do. Stored in UTF-8; the build converts it to GBK, as cscript reads scripts in the ANSI code
// page. Exits with the number of failed checks.
var failures = 0;
function check(what, ok) {
  WScript.Echo((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}
function hex(n) { return "0x" + (n >>> 0).toString(16).toUpperCase(); }
function error_of(call) {
  try { call(); } catch (e) { return hex(e.number); }
  return "none";
}
// WScript has no Sleep here: wait on the clock.
function wait(ms) {
  var start = new Date().getTime();
  while (new Date().getTime() - start < ms) {}
}

var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");

var style = "<style type='text/css'>\t<!--\tbody {\t\tbackground-color: #0A67A0;";
var banner = ctrl.KVIO_GetHttpString(0);
check("fragment 0 opens with the style block", banner.indexOf(style) == 0);
check("fragment 0 holds the Flash player object",
      banner.indexOf("<div> <object classid='clsid:D27CDB6E-AE6D-11cf-96B8-444553540000'") > 0);
check("fragment 0 ends the object", banner.substr(banner.length - 16) == " </object></div>");
var pictures = ctrl.KVIO_GetHttpString(1);
check("fragment 1 puts a gap after each style piece",
      pictures.indexOf("<style type='text/css'>\t\t\t\t\t\t   <!--\t\t\t\t\t\t   body {") == 0);
check("fragment 1 ends with the second picture", /height='73' border='0' \/><\/a>$/.test(pictures));
check("fragment 2 is the caption",
      ctrl.KVIO_GetHttpString(2) == "<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>");
check("names in any case", ctrl.kvio_gethttpstring(2) == ctrl.KVIO_GetHttpString(2));
var three = ctrl.KVIO_GetHttpString(3), minus = ctrl.KVIO_GetHttpString(-1);
check("type 3 gives an empty string", typeof three == "string" && three.length == 0);
check("type -1 gives an empty string", typeof minus == "string" && minus.length == 0);
check("a number as text converts", ctrl.KVIO_GetHttpString("2") == ctrl.KVIO_GetHttpString(2));

check("missing argument: bad parameter count",
      error_of(function () { ctrl.KVIO_GetHttpString(); }) == "0x8002000E");
check("extra argument: bad parameter count",
      error_of(function () { ctrl.KVIO_GetHttpString(1, 2); }) == "0x8002000E");
check("object argument: type mismatch",
      error_of(function () { ctrl.KVIO_GetHttpString({}); }) == "0x80020005");
check("one of two warning arguments: bad parameter count",
      error_of(function () { ctrl.KVSIO_PopupWarning("警告"); }) == "0x8002000E");
check("unknown method", error_of(function () { ctrl.KVIO_NoSuchMethod(); }) == "0x800A01B6");
check("TestFunc answers", error_of(function () { ctrl.TestFunc(); }) == "none");
check("AboutBox answers without a display", error_of(function () { ctrl.AboutBox(); }) == "none");

// The debounce counts from the module's load: the first warning goes after 500 ms, the
// second, 100 ms later, is dropped.
wait(600);
ctrl.KVSIO_PopupWarning("警告", "服务器磁盘空间不足，请清理 \"D:\\游戏\" 淺");
wait(100);
ctrl.KVSIO_PopupWarning("第二次", "不应发送");

WScript.Quit(failures);
