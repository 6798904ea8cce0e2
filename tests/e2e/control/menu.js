// The menu's clicks and the configuration package as the pages call them: the left-view and
// list-item methods against both managers, and the package of the view file on the network
// drive. Stored in UTF-8; the build converts it to GBK. Exits with the number of failed checks.
//   menu.js clicks <menu folder>   the clicks, then two packings
//   menu.js nodrive <menu folder>  the packing with no network drive named
var failures = 0;
function check(what, ok) {
  WScript.Echo((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}
// WScript has no Sleep here: wait on the clock.
function wait(ms) {
  var start = new Date().getTime();
  while (new Date().getTime() - start < ms) {}
}

var step = WScript.Arguments(0);
var menu = WScript.Arguments(1);
var config = menu + "\\VantoraConfig.xml";
var pak = menu + "\\VantoraConfig_XML.pak";
var fso = new ActiveXObject("Scripting.FileSystemObject");
var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");

if (step == "clicks") {
  // Every debounced click waits out the 500 ms after the module's load or the last one that
  // went; the second of each pair comes at once and is dropped.
  wait(600);
  check("client view click answers 0", ctrl.KVCIO_LeftViewClick("角色扮演") === 0);
  check("dropped client view click answers 0", ctrl.KVCIO_LeftViewClick("第二次") === 0);
  wait(600);
  check("server view click answers the manager's 7", ctrl.KVSIO_LeftViewClick("删除", "RPG\\淺") === 7);
  check("dropped server view click answers 0", ctrl.KVSIO_LeftViewClick("删除", "不应发送") === 0);
  wait(600);
  ctrl.KVSIO_ListItemClick("传奇", true);
  wait(600);
  ctrl.KVCIO_ListItemClick("魔兽世界", 1);
  ctrl.KVCIO_ListItemClick("不应发送", 2);

  // Packing is not debounced. The first replaces the package an earlier run left; a copy goes
  // to the harness's reader.
  check("the package is made", ctrl.KVSIO_MakeXMLPak() === true);
  if (fso.FileExists(pak)) fso.CopyFile(pak, menu + "\\..\\first.pak");
  fso.CreateTextFile(config, true).Close();
  check("an empty file is packed", ctrl.KVSIO_MakeXMLPak() === true);
  check("into the header alone", fso.FileExists(pak) && fso.GetFile(pak).Size == 24);
} else if (step == "nodrive") {
  // The missing-drive message box cannot be shown without a display and returns at once.
  check("no network drive: false", ctrl.KVSIO_MakeXMLPak() === false);
  check("the package stays", fso.FileExists(pak) && fso.GetFile(pak).Size == 24);
} else {
  check("a known step", false);
}
WScript.Quit(failures);
