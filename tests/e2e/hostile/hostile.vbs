' The hostile page's arguments as VBScript passes them: long strings, Null, Empty, an object
' and an array to every method that takes a string, each twice. Stored in UTF-8; the build
' converts it to GBK. Writes one line per call to the report and exits with the number of
' failed checks. (Only Err.Number is read: reading Err.Description in Wine 8's VBScript
' corrupts its heap.)
'   hostile.vbs <report file>
Dim failures, report, ctrl, fso
failures = 0
Set fso = CreateObject("Scripting.FileSystemObject")
Set report = fso.CreateTextFile(WScript.Arguments(0), True)
Set ctrl = CreateObject("VANTORAOCX.VantoraOcxCtrl.1")

Sub Check(what, ok)
  If ok Then
    report.WriteLine "ok   " & what
  Else
    report.WriteLine "FAIL " & what
    failures = failures + 1
  End If
End Sub

' Calls the method with the value in place of its first string argument; the outcome is 0 for
' an answer or the error number.
Function CallWith(method, value)
  Dim r
  On Error Resume Next
  Err.Clear
  Select Case method
    Case "KVCIO_LeftViewClick": r = ctrl.KVCIO_LeftViewClick(value)
    Case "KVCIO_TopPaneClick": r = ctrl.KVCIO_TopPaneClick(value)
    Case "KVCIO_ListItemClick": ctrl.KVCIO_ListItemClick value, 1
    Case "KVSIO_LeftViewClick": r = ctrl.KVSIO_LeftViewClick("op", value)
    Case "KVSIO_TopPaneClick": r = ctrl.KVSIO_TopPaneClick(value)
    Case "KVSIO_ListItemClick": ctrl.KVSIO_ListItemClick value, True
    Case "KVIO_ISServerOrClient": r = ctrl.KVIO_ISServerOrClient(value)
    Case "KVSIO_PopupWarning": ctrl.KVSIO_PopupWarning value, "text"
    Case "KVCIO_GameSortClick": r = ctrl.KVCIO_GameSortClick(value)
  End Select
  CallWith = Err.Number
  Err.Clear
  On Error GoTo 0
End Function

' How long a call with the named value may take, in milliseconds.
Function LimitOf(name)
  Select Case name
    Case "gbk65536": LimitOf = 400 + 132
    Case "ascii2097152": LimitOf = 400 + 4195
    Case Else: LimitOf = 400
  End Select
End Function

Dim methods, names, values, expected, i, j, k, n, started, ms
methods = Array("KVCIO_LeftViewClick", "KVCIO_TopPaneClick", "KVCIO_ListItemClick", _
                "KVSIO_LeftViewClick", "KVSIO_TopPaneClick", "KVSIO_ListItemClick", _
                "KVIO_ISServerOrClient", "KVSIO_PopupWarning", "KVCIO_GameSortClick")
names = Array("gbk65536", "ascii2097152", "empty", "null", "object", "array")
' 13 is VBScript's type mismatch, the dispatch's DISP_E_TYPEMISMATCH.
expected = Array(0, 0, 0, 13, 13, 13)
Dim big, wide
wide = String(65536, "游")
big = String(2097152, "a")
' The first call of a method in a process loads what it uses (MSXML, the shell's window
' collection), which a loaded machine can take a second for: each is called once, untimed.
For i = 0 To UBound(methods)
  CallWith methods(i), "RPG"
Next
' Calls the method with the named value; the time it took goes to ms.
Function TimedCall(method, name)
  Dim t
  t = Timer
  Select Case name
    Case "gbk65536": TimedCall = CallWith(method, wide)
    Case "ascii2097152": TimedCall = CallWith(method, big)
    Case "empty": TimedCall = CallWith(method, Empty)
    Case "null": TimedCall = CallWith(method, Null)
    Case "object": TimedCall = CallWith(method, New RegExp)
    Case "array": TimedCall = CallWith(method, Array("RPG", "游"))
  End Select
  ms = CLng((Timer - t) * 1000)
End Function

For i = 0 To UBound(methods)
  For j = 0 To UBound(names)
    For k = 1 To 2
      n = TimedCall(methods(i), names(j))
      ' A call slower than its limit is made once more, after the debounce's 500 ms, and that
      ' one counts (a busy machine can stall one call; a call blocked by its argument blocks
      ' again).
      If ms > LimitOf(names(j)) Then
        report.WriteLine "slow once" & vbTab & methods(i) & vbTab & ms
        started = Timer
        Do While Timer - started < 0.52
        Loop
        n = TimedCall(methods(i), names(j))
      End If
      report.WriteLine "call" & vbTab & methods(i) & vbTab & names(j) & vbTab & n & vbTab & ms
      Check methods(i) & " " & names(j) & " answers " & expected(j) & " (" & n & ")", n = expected(j)
      ' The managers answer at once: 400 ms for the call's own work, 1 ms more for every 500
      ' characters of the text it converts (as the JScript page allows).
      Check methods(i) & " " & names(j) & " within " & LimitOf(names(j)) & " ms (" & ms & ")", _
            ms <= LimitOf(names(j))
    Next
  Next
Next

Check "a name that is no role comes back unchanged", ctrl.KVIO_ISServerOrClient(wide) = wide
Check "fragment 2 still answers", InStr(ctrl.KVIO_GetHttpString(2), "<marquee") = 1
report.WriteLine "end"
report.Close
WScript.Quit failures
