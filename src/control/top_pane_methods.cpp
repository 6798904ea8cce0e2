// The top-pane methods: thin forwards into the catalogue code.
#include "catalogue/top_pane.h"
#include "control/VantoraOcxCtrl.h"

namespace vx {

std::string CVantoraOcxCtrl::KVCIO_TopPaneClick(const char* lpLableName) {
  return catalogue::KVCIO_TopPaneClick(lpLableName, owner_window());
}

std::string CVantoraOcxCtrl::KVSIO_TopPaneClick(const char* lpName) {
  return catalogue::KVSIO_TopPaneClick(lpName, owner_window());
}

}  // namespace vx
