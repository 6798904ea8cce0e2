// A player's menu page on a client machine, as the demo plays it: role selection, two clicks on
// a category tab, list clicks with the debounce, the popularity sort before and after them (the
// counts are those of the query at role selection, so the order stays). The first argument
// names the report file, the second the part of the evening: "evening" plays all of it, "later"
// is the menu opened again (role selection queries the counts the clicks raised) and its sort.
// Stored in UTF-8; the demo puts report.js in front of it and converts it to GBK.
var part = WScript.Arguments(1);
var games = "扫雷*记事本*写字板*Warcraft III*传奇*";
function sort() {
  call("KVCIO_GameSortClick(\"" + games + "\")", function () { return ctrl.KVCIO_GameSortClick(games); });
}

var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
say("player page (" + part + "): control VANTORAOCX.VantoraOcxCtrl.1 created");
call("KVIO_ISServerOrClient(\"客户端\")", function () { return ctrl.KVIO_ISServerOrClient("客户端"); });
wait(600);  // the statistics worker's query, and the 500 ms after the module's load
if (part == "evening") {
  call("KVCIO_LeftViewClick(\"网络游戏/RPG\")", function () { return ctrl.KVCIO_LeftViewClick("网络游戏/RPG"); });
  call("KVCIO_TopPaneClick(\"网络游戏/RPG\") first",
       function () { return ctrl.KVCIO_TopPaneClick("网络游戏/RPG"); });
  call("KVCIO_TopPaneClick(\"网络游戏/RPG\") second",
       function () { return ctrl.KVCIO_TopPaneClick("网络游戏/RPG"); });
  call("KVCIO_TopPaneClick(\"休闲游戏\")", function () { return ctrl.KVCIO_TopPaneClick("休闲游戏"); });
  sort();
  // The second click comes at once: within the 500 ms of the first, it is dropped.
  var clicks = [["记事本", 1, 600], ["记事本", 1, 0], ["写字板", 2, 600], ["记事本", 1, 600],
                ["记事本", 3, 600]];
  for (var i = 0; i < clicks.length; i++) {
    var c = clicks[i];
    wait(c[2]);
    call("KVCIO_ListItemClick(\"" + c[0] + "\", " + c[1] + ") " +
         (c[2] ? c[2] + " ms after the last" : "at once (debounced)"),
         function () { return ctrl.KVCIO_ListItemClick(c[0], c[1]); });
  }
  sort();
} else if (part == "later") {
  sort();
}
report.Close();
