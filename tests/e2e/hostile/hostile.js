// A hostile page: calls every script method of the control with what a broken or malicious
// page could pass (empty, path-sized and huge strings, ASCII and double-byte runs whose byte
// limits split a character, numbers, null, an object, an array, a missing or an extra
// argument), each twice in quick succession, then runs a normal page sequence and checks
// that the control still answers as it should. Stored in UTF-8; the build puts the list of the
// control's methods in front of it and converts the whole to GBK.
//   hostile.js <report file> <install root> <menu folder on the network drive> <program name>
// Writes one line per call to the report (method, argument, case, outcome, milliseconds) and
// exits with the number of failed checks.
var report_path = WScript.Arguments(0);
var install_root = WScript.Arguments(1);
var net_menu = WScript.Arguments(2);
var program = WScript.Arguments(3);  // the program of the view RPG, without ".exe"

var fso = new ActiveXObject("Scripting.FileSystemObject");
// WScript.Echo can overrun on long double-byte text: everything goes to the report file, in
// ASCII only (case names, never the hostile strings themselves).
var report = fso.CreateTextFile(report_path, true);
var failures = 0;
function check(what, ok) {
  report.WriteLine((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}
function hex(n) { return "0x" + (n >>> 0).toString(16).toUpperCase(); }
function now() { return new Date().getTime(); }
// WScript has no Sleep here: wait on the clock.
function wait(ms) {
  var start = now();
  while (now() - start < ms) {}
}
function repeat(unit, n) {
  var out = "", piece = unit;
  while (n > 0) {
    if (n & 1) out += piece;
    n >>= 1;
    if (n) piece += piece;
  }
  return out;
}

var TYPE_MISMATCH = "0x80020005", BAD_COUNT = "0x8002000E", NOT_OPTIONAL = "0x8002000F";
// The standard answers of the dispatch to an argument it cannot take.
var standard = {};
standard[TYPE_MISMATCH] = standard[BAD_COUNT] = standard[NOT_OPTIONAL] = true;

// The hostile values, each with the kind of value it is. "游" is two bytes in GBK, so a run of
// them splits a character at any odd byte limit (259 bytes of a 260-byte buffer, 63 of a
// 64-byte name); "a" in front moves the split to the even limits.
var cases = [];
function add(name, kind, value) { cases.push({name: name, kind: kind, value: value}); }
// The text cases that a debounced method is given after 500 ms of quiet, so that they go all
// the way to the manager; the others meet the debounce of the call before them.
var sent = {ascii259: 1, ascii260: 1, ascii261: 1, ascii65536: 1, ascii2097152: 1, gbk130: 1,
            gbk131: 1, "a+gbk130": 1, gbk2097152: 1, path: 1, d64: 1, c65: 1, gbk32: 1,
            "a+gbk31": 1, "b+gbk32": 1};
var lengths = [0, 259, 260, 261, 65536, 2097152];
for (var i = 0; i < lengths.length; i++) {
  add("ascii" + lengths[i], "text", repeat("a", lengths[i]));
}
var dbcs_lengths = [129, 130, 131, 259, 260, 261, 65536, 2097152];
for (var i = 0; i < dbcs_lengths.length; i++) {
  add("gbk" + dbcs_lengths[i], "text", repeat("游", dbcs_lengths[i]));
  add("a+gbk" + dbcs_lengths[i], "text", "a" + repeat("游", dbcs_lengths[i]));
}
// About the 64 bytes of a game name in a click report (63 sent): each with a letter of its own,
// so that the statistics server's log tells them apart (check_reports.py).
add("d64", "text", repeat("d", 64));
add("c65", "text", repeat("c", 65));
add("gbk32", "text", repeat("游", 32));
add("a+gbk31", "text", "a" + repeat("游", 31));
add("b+gbk32", "text", "b" + repeat("游", 32));
add("stars", "text", repeat("游*", 40000));
add("path", "text", "..\\..\\..\\..\\..\\..\\逃出\\*.ico");
add("climb", "text", "..\\..\\..\\逃出");  // a view of the café's configuration has this name
add("number", "number", 42);
add("negative", "number", -2147483648);
add("float", "number", 1e300);
add("true", "bool", true);
add("null", "null", null);
add("object", "object", {toString: function () { return "x"; }});
add("array", "object", ["RPG", "游"]);

// The methods with their argument types ("s" string, "l" long, "b" bool) and result type:
// `script_methods`, which the build puts in front of this page from the control's script
// interface, the list the type library is made from. Those that pass the request debounce:
var debounced = {KVCIO_LeftViewClick: 1, KVCIO_ListItemClick: 1, KVSIO_LeftViewClick: 1,
                 KVSIO_ListItemClick: 1, KVSIO_PopupWarning: 1};
var methods = script_methods;
var method_names = {};
for (var k = 0; k < methods.length; k++) {
  methods[k].debounced = debounced[methods[k].name] === 1;
  method_names[methods[k].name] = true;
}
for (var name in debounced) check("the debounced " + name + " is a method", method_names[name] === true);
// A well-formed value for each argument type, for the arguments not under attack.
var plain = {s: "RPG", l: 1, b: true};

var ctrl = new ActiveXObject("VANTORAOCX.VantoraOcxCtrl.1");
// The client's role first: its statistics client fetches the counts of the test's server, and
// the hostile list clicks' reports go to it.
check("client role gives the configuration file first",
      ctrl.KVIO_ISServerOrClient("客户端") == install_root + "gamemenu\\VantoraConfig.xml");
wait(600);

// How long a call may take before it counts as blocked. Both managers answer at once, so no
// channel wait is spent (those calls take tens of milliseconds); the rest is the call's own
// work under Wine on a small machine: 400 ms, and 1 ms more for every 500 characters of its
// arguments (converting, copying and walking a 2,097,152-character text).
function limit_of(chars) { return 400 + Math.ceil(chars / 500); }
var slowest = {};
var type_names = {"long": "number", "string": "string", "bool": "boolean", "none": "undefined"};

// call <method> <argument array>: the outcome as a short text ("value", or the error code). A
// call slower than its limit is made once more, after the debounce's 500 ms, and that one
// counts: a machine busy with other tests can stall one call for a second, while a call that
// blocks on its argument blocks again.
function call(m, args) {
  var r = call_once(m, args);
  if (r.ms <= r.limit) return r;
  report.WriteLine("slow once\t" + m.name + "\t" + r.ms);
  wait(520);
  return call_once(m, args);
}
function call_once(m, args) {
  var start = now(), outcome, result;
  try {
    switch (args.length) {
      case 0: result = ctrl[m.name](); break;
      case 1: result = ctrl[m.name](args[0]); break;
      case 2: result = ctrl[m.name](args[0], args[1]); break;
      default: result = ctrl[m.name](args[0], args[1], args[2]); break;
    }
    outcome = typeof result == type_names[m.result] ? "value" : "wrong-type:" + typeof result;
  } catch (e) {
    outcome = hex(e.number);
  }
  var ms = now() - start, chars = 0;
  for (var i = 0; i < args.length; i++) if (typeof args[i] == "string") chars += args[i].length;
  if (!(m.name in slowest) || ms > slowest[m.name]) slowest[m.name] = ms;
  return {outcome: outcome, ms: ms, result: result, limit: limit_of(chars)};
}

// What a call should answer: a value, except where the argument cannot become the type the
// method takes.
function expected(type, c) {
  if (c.kind == "object" || c.kind == "null") return TYPE_MISMATCH;
  if (type == "s") return "value";
  // A long or a bool from text: only text that reads as a number or a boolean converts.
  if (c.kind == "text") return c.value.length == 0 || isNaN(Number(c.value)) ? TYPE_MISMATCH : "value";
  if (type == "l" && c.name == "float") return TYPE_MISMATCH;  // past the range of a long
  return "value";
}

function record(m, position, c, r, want) {
  report.WriteLine("call\t" + m.name + "\t" + position + "\t" + c.name + "\t" + r.outcome + "\t" + r.ms);
  var answered = r.outcome == "value" || standard[r.outcome] === true;
  check(m.name + " arg " + position + " " + c.name + " answers (" + r.outcome + ")", answered);
  if (want) check(m.name + " arg " + position + " " + c.name + " answers " + want, r.outcome == want);
  check(m.name + " arg " + position + " " + c.name + " within " + r.limit + " ms (" + r.ms + ")",
        r.ms <= r.limit);
}

// The first call of a method in a process loads what it uses (MSXML, the shell's window
// collection, the icon extraction's libraries), which a loaded machine can take a second for:
// each method is called once with well-formed arguments before the timed calls.
for (var k = 0; k < methods.length; k++) {
  var warm = [];
  for (var q = 0; q < methods[k].args.length; q++) warm.push(plain[methods[k].args.charAt(q)]);
  call(methods[k], warm);
}
slowest = {};

for (var k = 0; k < methods.length; k++) {
  var m = methods[k];
  for (var j = 0; j < cases.length; j++) {
    var c = cases[j];
    if (m.args.length == 0) {
      // A method without parameters given one: the wrong number of arguments.
      for (var twice = 0; twice < 2; twice++) record(m, 0, c, call(m, [c.value]), BAD_COUNT);
      continue;
    }
    for (var p = 0; p < m.args.length; p++) {
      var args = [];
      for (var q = 0; q < m.args.length; q++) args.push(q == p ? c.value : plain[m.args.charAt(q)]);
      var want = expected(m.args.charAt(p), c);
      if (m.debounced && m.args.charAt(p) == "s" && sent[c.name]) wait(520);
      for (var twice = 0; twice < 2; twice++) {
        var r = call(m, args);
        record(m, p + 1, c, r, want);
        // A name that is no role comes back unchanged, however long.
        if (m.name == "KVIO_ISServerOrClient" && c.kind == "text" && r.outcome == "value")
          check(m.name + " " + c.name + " comes back unchanged", r.result === c.value);
      }
    }
  }
  // Missing and extra arguments; a method without parameters called properly, twice at once.
  if (m.args.length == 0) {
    for (var twice = 0; twice < 2; twice++) record(m, "", {name: "none"}, call(m, []), "value");
  } else {
    var fewer = [];
    for (var q = 0; q + 1 < m.args.length; q++) fewer.push(plain[m.args.charAt(q)]);
    record(m, "-", {name: "missing"}, call(m, fewer), BAD_COUNT);
  }
  var more = [];
  for (var q = 0; q < m.args.length; q++) more.push(plain[m.args.charAt(q)]);
  more.push("extra");
  record(m, "+", {name: "extra"}, call(m, more), BAD_COUNT);
}
for (var name in slowest) report.WriteLine("slowest\t" + name + "\t" + slowest[name]);

// The page goes on as usual: the control answers as it did before the attack.
var config = install_root + "gamemenu\\VantoraConfig.xml";
check("client role gives the configuration file", ctrl.KVIO_ISServerOrClient("客户端") == config);
check("fragment 2 is the caption",
      ctrl.KVIO_GetHttpString(2) == "<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>");
check("an unknown fragment is empty", ctrl.KVIO_GetHttpString(7) === "");
check("the server top pane lists the shared icon", ctrl.KVSIO_TopPaneClick("RPG") == program + "*");
ctrl.KVCIO_TopPaneClick("RPG");
check("the client top pane lists the local copy", ctrl.KVCIO_TopPaneClick("RPG") == program + "*");
check("the sort keeps the games", ctrl.KVCIO_GameSortClick("甲*乙*").length == 4);
wait(600);
check("client view click answers 0", ctrl.KVCIO_LeftViewClick("角色扮演") === 0);
wait(600);
check("server view click answers the manager's 7", ctrl.KVSIO_LeftViewClick("删除", "最后") === 7);
wait(600);
ctrl.KVSIO_ListItemClick("传奇", true);
wait(600);
ctrl.KVCIO_ListItemClick("魔兽世界", 1);
wait(600);
ctrl.KVSIO_PopupWarning("警告", "最后的警告");
check("the package is made", ctrl.KVSIO_MakeXMLPak() === true);
check("the package is on the drive", fso.FileExists(net_menu + "\\VantoraConfig_XML.pak"));
report.WriteLine("end");
report.Close();
WScript.Quit(failures);
