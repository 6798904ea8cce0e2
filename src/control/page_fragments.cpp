// Page fragments, the server warning and the two test methods of the control.
#include <array>
#include <initializer_list>
#include <string>

#include "channel/channel_requests.h"
#include "control/VantoraOcxCtrl.h"
#include "control/control_host.h"
#include "module_state/module_state.h"
#include "resources/resource.h"

namespace vx {
namespace {

constexpr short kPopupWarningCommand = 21;

// The five declarations of the page's style block.
constexpr std::array<const char*, 5> kDeclarations = {"background-color: #0A67A0;",
                                                      "margin-left: 0px;", "margin-top: 0px;",
                                                      "margin-right: 0px;", "margin-bottom: 0px;"};

// Fragment 0: the style block, then the banner movie in a Flash player object.
std::string banner() {
  std::string s = "<style type='text/css'>\t<!--\tbody {";
  for (const char* d : kDeclarations) s += std::string("\t\t") + d;
  s += "\t}\t-->\t</style>\t";
  s += "<div> "
       "<object classid='clsid:D27CDB6E-AE6D-11cf-96B8-444553540000' "
       "codebase='https://download.macromedia.com/pub/shockwave/cabs/flash/"
       "swflash.cab#version=7,0,19,0' width='960' height='90' title='Halv游戏菜单'> "
       "<param name='movie' value='images/ad_music.swf'> "
       "<param name='quality' value='high'> "
       "<embed src='images/ad_music.swf' quality='high' "
       "pluginspage='https://www.macromedia.com/go/getflashplayer' "
       "type='application/x-shockwave-flash' width='960' height='90'></embed>"
       " </object></div>";
  return s;
}

// Fragment 1: the eleven pieces of the style block, each followed by a wide gap, then two
// linked pictures.
std::string pictures() {
  const char* gap = "\t\t\t\t\t\t   ";
  std::string s;
  for (const char* piece : {"<style type='text/css'>", "<!--", "body {"})
    s += std::string(piece) + gap;
  for (const char* d : kDeclarations) s += std::string(d) + gap;
  for (const char* piece : {"}", "-->", "</style>"}) s += std::string(piece) + gap;
  s += "<a href='ad_1.htm'><img src='images/ad_1.jpg' width='140' height='140' border='0' /></a>"
       " "
       "<a href='ad_2.htm'><br /> <img src='images/ad_2.jpg' width='140' height='73' "
       "border='0' /></a>";
  return s;
}

// Fragment 2: the scrolling caption.
std::string caption() { return "<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>"; }

// Built once, when the module loads, and kept for its life.
const std::array<std::string, 3> kFragments = {banner(), pictures(), caption()};

}  // namespace

std::string CVantoraOcxCtrl::KVIO_GetHttpString(long dwType) {
  if (dwType < 0 || dwType >= static_cast<long>(kFragments.size())) return std::string();
  return kFragments[static_cast<std::size_t>(dwType)];
}

void CVantoraOcxCtrl::KVSIO_PopupWarning(const char* lpCaption, const char* lpText) {
  // The manager shows the warning; the answer is not used and a dropped request is silent.
  std::string caption_copy = lpCaption ? lpCaption : "";
  std::string text_copy = lpText ? lpText : "";
  DebouncedServerRequest(kPopupWarningCommand, caption_copy.c_str(), text_copy.c_str());
}

void CVantoraOcxCtrl::TestFunc() {
  if (host_) host_->set_control_size(640, 480);
}

void CVantoraOcxCtrl::AboutBox() {
  if (host_) host_->run_modal_dialog(IDD_ABOUTBOX_VANTORAOCX);
}

}  // namespace vx
