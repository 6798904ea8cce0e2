#include "support/paths.h"

#include "platform/gbk.h"

namespace vx::test {

std::string windows_path(std::string_view host_path) {
  std::string p(host_path);
  gbk::replace_char(p, '/', '\\');
  return "Z:" + p;
}

}  // namespace vx::test
