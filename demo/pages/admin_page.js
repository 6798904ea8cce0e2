// The administrator's page on the café server, as the demo plays it: role selection, a click in
// the left view, a category tab (which makes the category's icons), a list click, a warning and
// the configuration package. Stored in UTF-8; the demo converts it to GBK, as cscript reads
// scripts in the ANSI code page. The report goes to the text file named by the first argument,
// through Scripting.FileSystemObject: Wine 8's WScript.Echo overruns on double-byte text.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var report = fso.CreateTextFile(WScript.Arguments(0), true);
function say(line) { report.WriteLine(line); }
function wait(ms) {
  var start = new Date().getTime();
  while (new Date().getTime() - start < ms) {}
}
function show(v) {
  if (v === undefined) return "(nothing)";
  return typeof v == "string" ? "\"" + v + "\"" : String(v);
}
function call(text, f) {
  var result;
  try {
    result = f();
  } catch (e) {
    say(text + " raised 0x" + (e.number >>> 0).toString(16));
    return;
  }
  say(text + " = " + show(result));
}

var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
say("admin page: control VANTORAOCX.VantoraOcxCtrl.1 created");
call("KVIO_ISServerOrClient(\"服务端\")", function () { return ctrl.KVIO_ISServerOrClient("服务端"); });
wait(600);  // requests within 500 ms of the module's load are dropped
call("KVSIO_LeftViewClick(\"打开\", \"休闲游戏\")",
     function () { return ctrl.KVSIO_LeftViewClick("打开", "休闲游戏"); });
call("KVSIO_TopPaneClick(\"休闲游戏\")", function () { return ctrl.KVSIO_TopPaneClick("休闲游戏"); });
wait(600);
call("KVSIO_ListItemClick(\"扫雷\", true)", function () { return ctrl.KVSIO_ListItemClick("扫雷", true); });
wait(600);
call("KVSIO_PopupWarning(\"服务端\", \"客户机 12 的磁盘空间不足\")",
     function () { return ctrl.KVSIO_PopupWarning("服务端", "客户机 12 的磁盘空间不足"); });
call("KVSIO_PopupWarning(\"服务端\", \"同一秒内的第二条警告\") at once (debounced)",
     function () { return ctrl.KVSIO_PopupWarning("服务端", "同一秒内的第二条警告"); });
call("KVSIO_MakeXMLPak()", function () { return ctrl.KVSIO_MakeXMLPak(); });
report.Close();
