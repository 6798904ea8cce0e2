// The administrator's page clicking every category tab of the sync test's café twice: the first
// click makes a category's shared icons, the second copies them to the local icon folder.
// Stored in UTF-8; the build converts it to GBK, as cscript reads scripts in the ANSI code page.
var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
var tabs = ["休闲游戏", "网络游戏/RPG", "常用工具"];
for (var round = 0; round < 2; round++)
  for (var i = 0; i < tabs.length; i++) ctrl.KVSIO_TopPaneClick(tabs[i]);
