// A menu page that holds the control open while the installer runs: creates it by its ProgID,
// says so by making the file of its first argument, and keeps it until the file of its second
// argument appears (a minute at most). Then it calls the control once more: the control it
// holds still answers. Exits with 0 when it did.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
fso.CreateTextFile(WScript.Arguments(0)).Close();
var until = new Date().getTime() + 60000;
while (!fso.FileExists(WScript.Arguments(1)) && new Date().getTime() < until) {
  var now = new Date().getTime();
  while (new Date().getTime() < now + 100) {}
}
WScript.Quit(ctrl.KVIO_GetHttpString(2).length > 0 ? 0 : 1);
