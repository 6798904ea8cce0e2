/*
 * Walks two names in step by GBK character, folding case only for single bytes, and stops at the
 * first difference.
 */
#include "doubles/windows_names.h"

#include "platform/ascii.h"
#include "platform/gbk.h"

namespace vx::test {

bool same_windows_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    std::size_t n = gbk::char_length(a, i);
    // Equal character lengths let one index serve both names.
    if (n != gbk::char_length(b, i)) return false;
    if (n == 1 ? ascii_upper(a[i]) != ascii_upper(b[i]) : a.substr(i, n) != b.substr(i, n))
      return false;
    i += n;
  }
  return true;
}

}  // namespace vx::test
