' A menu page's script in VBScript: creates the control by its ProgID and calls it as the
' pages do. Stored in UTF-8; the build converts it to GBK. Exits with the number of failed
' checks. (Only Err.Number is read: reading Err.Description in Wine 8's VBScript corrupts
' its heap.)
Dim failures
failures = 0

Sub Check(what, ok)
  If ok Then
    WScript.Echo "ok   " & what
  Else
    WScript.Echo "FAIL " & what
    failures = failures + 1
  End If
End Sub

' WScript has no Sleep here: wait on the clock.
Sub WaitMs(ms)
  Dim start
  start = Timer
  Do While (Timer - start) * 1000 < ms
  Loop
End Sub

Set ctrl = CreateObject("VANTORAOCX.VantoraOcxCtrl.1")

Check "fragment 2 is the caption", _
  ctrl.KVIO_GetHttpString(2) = "<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>"
Check "fragment 0 opens with the style block", _
  InStr(ctrl.KVIO_GetHttpString(0), "<style type='text/css'>" & vbTab & "<!--") = 1
three = ctrl.KVIO_GetHttpString(3)
Check "type 3 gives an empty string", VarType(three) = vbString And Len(three) = 0
minus = ctrl.KVIO_GetHttpString(-1)
Check "type -1 gives an empty string", VarType(minus) = vbString And Len(minus) = 0
kind = 2
Check "a variable passed by reference", ctrl.KVIO_GetHttpString(kind) = ctrl.KVIO_GetHttpString(2)

On Error Resume Next
x = ctrl.KVIO_GetHttpString()
Check "missing argument: wrong number of arguments", Err.Number = 450
Err.Clear
Set pattern = New RegExp
x = ctrl.KVIO_GetHttpString(pattern)
Check "object argument: type mismatch", Err.Number = 13
Err.Clear
ctrl.KVSIO_PopupWarning "VB警告", "一", "二"
Check "three warning arguments: wrong number of arguments", Err.Number = 450
Err.Clear
On Error GoTo 0

WaitMs 600
ctrl.KVSIO_PopupWarning "VB警告", "来自VBScript的警告"
WaitMs 100
ctrl.KVSIO_PopupWarning "VB第二次", "不应发送"

WScript.Quit failures
