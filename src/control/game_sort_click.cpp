// The popularity sort method of the client page.
#include "control/VantoraOcxCtrl.h"
#include "stats/game_stat.h"

namespace vx {

std::string CVantoraOcxCtrl::KVCIO_GameSortClick(const char* lpGameStr) {
  return GameSortClick(lpGameStr);
}

}  // namespace vx
