// What both demo pages start with: the report, the text file named by the first argument,
// written through Scripting.FileSystemObject (Wine 8's WScript.Echo overruns on double-byte
// text), and the helpers that write each call to it. The demo puts it in front of each page.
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
// Runs one call and reports it as "<text> = <result>" or the error it raised.
function call(text, f) {
  var result;
  try {
    result = f();
  } catch (e) {
    say(text + " raised 0x" + (e.number >>> 0).toString(16));
    return;
  }
  say(text + " = " + show(result));
  return result;
}

