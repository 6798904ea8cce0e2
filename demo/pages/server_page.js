// The café server's page as the demo runs it: creates the control by its ProgID, fetches the
// page fragments and passes two warnings to the server manager, the second too soon after the
// first. Stored in UTF-8; the demo converts it to GBK, as cscript reads scripts in the ANSI
// code page. What it reports goes to the text file named by its argument: Wine 8's
// WScript.Echo overruns its buffer on text with double-byte characters.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var report = fso.CreateTextFile(WScript.Arguments(0), true);
function say(line) { report.WriteLine(line); }
function wait(ms) {
  var start = new Date().getTime();
  while (new Date().getTime() - start < ms) {}
}
function shorten(s) { return s.length > 90 ? s.substr(0, 90) + "… (" + s.length + " characters)" : s; }

var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
say("control created: VANTORAOCX.VantoraOcxCtrl.1");
for (var type = 0; type <= 3; type++) {
  say("KVIO_GetHttpString(" + type + ") = " + shorten(ctrl.KVIO_GetHttpString(type)));
}

wait(600);  // requests within 500 ms of the module's load are dropped
ctrl.KVSIO_PopupWarning("服务端", "客户机 12 的磁盘空间不足");
say("KVSIO_PopupWarning sent (caption 服务端)");
wait(100);
ctrl.KVSIO_PopupWarning("服务端", "这条警告在 500 毫秒之内，不会发出");
say("KVSIO_PopupWarning again 100 ms later: dropped by the debounce");

try {
  ctrl.KVSIO_MakeXMLPak();
} catch (e) {
  say("KVSIO_MakeXMLPak: not built yet (0x" + (e.number >>> 0).toString(16) + ")");
}
report.Close();
