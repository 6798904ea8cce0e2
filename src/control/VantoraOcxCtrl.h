// The control object: the bodies of the script methods and the life of an instance.
// The COM object of the ActiveX layer owns one and forwards each script call to it.
#pragma once

#include <optional>
#include <string>

#include "control/list_ctrl_dlg.h"
#include "platform/ui.h"

namespace vx {

class ControlHost;

class CVantoraOcxCtrl {
 public:
  // Initialises COM for the calling thread as a single-threaded apartment and takes a
  // reference to the two channel locks.
  CVantoraOcxCtrl();
  // Releases the locks and the COM initialisation, unless a debounced request was let
  // through (or the module loaded) less than 2000 ms ago.
  ~CVantoraOcxCtrl();
  CVantoraOcxCtrl(const CVantoraOcxCtrl&) = delete;
  CVantoraOcxCtrl& operator=(const CVantoraOcxCtrl&) = delete;

  // The object that hosts the control (its window, size and dialogs); null when unsited.
  void set_host(ControlHost* host) { host_ = host; }
  ControlHost* host() const { return host_; }
  // The owner of the control's message boxes: its window, or none while it has no host.
  WindowHandle owner_window() const;

  // The program association dialog, constructed without a parent window.
  const CListCtrlDlg& association_dialog() const { return association_dialog_; }

  // Left view and game list.
  long KVCIO_LeftViewClick(const char* lpItemName);
  long KVSIO_LeftViewClick(const char* lpOpreations, const char* lpName);
  void KVCIO_ListItemClick(const char* lpGameName, long lType);
  void KVSIO_ListItemClick(const char* lpName, bool bDefault);

  // Top-pane tabs: the category's icon names as a star list.
  std::string KVCIO_TopPaneClick(const char* lpLableName);
  std::string KVSIO_TopPaneClick(const char* lpName);

  // The configuration package.
  bool KVSIO_MakeXMLPak();

  // Page fragments, warnings and test methods.
  std::string KVIO_GetHttpString(long dwType);
  void KVSIO_PopupWarning(const char* lpCaption, const char* lpText);
  void TestFunc();
  void AboutBox();

  // The browser window: the full-screen key presents it again with full screen off; the
  // window-name method does nothing.
  long KVCIO_EscF11KeyDown();
  void KVCIO_ChangeIEName();

  // The popularity sort of a star list of game names.
  std::string KVCIO_GameSortClick(const char* lpGameStr);

  // Role selection, the page's first call with its role ("服务端" or "客户端"): the role's
  // window becomes the only one, the manager learns that the page is up, and the page gets the
  // full path of its configuration file. No string (a null script string) when the server page
  // on a machine that is not a diskless client finds no install root.
  std::optional<std::string> KVIO_ISServerOrClient(const char* lpSrvClntName);

  // Starts a program file without arguments in a working folder and leaves it running; false,
  // after a message box saying why where there is something to say, when it did not start.
  bool LaunchProgram(std::string exePath, std::string workDir);

 private:
  CListCtrlDlg association_dialog_;
  bool com_initialized_ = false;
  ControlHost* host_ = nullptr;
};

}  // namespace vx
