// The administrator's page clicking each category tab of the check test's café once.
// Stored in UTF-8; the build converts it to GBK, as cscript reads scripts in the ANSI code page.
var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
var tabs = ["休闲游戏", "网络游戏/RPG", "常用工具"];
for (var i = 0; i < tabs.length; i++) ctrl.KVSIO_TopPaneClick(tabs[i]);
