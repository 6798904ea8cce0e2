// The administrator's page on the café server, as the demo plays it: role selection, a click in
// the left view, a category tab (which makes the category's icons), a list click, a warning and
// the configuration package. Stored in UTF-8; the demo puts report.js in front of it and
// converts it to GBK, as cscript reads scripts in the ANSI code page.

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
