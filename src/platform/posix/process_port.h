// The POSIX implementation of the process port: posix_spawn and strerror.
#pragma once

#include "platform/processes.h"

namespace vx::posix {

class Processes final : public ProcessPort {
 public:
  long create_process(const char* application, const char* command_line,
                      const char* work_dir) override;
  std::string error_text(long code) override;
};

}  // namespace vx::posix
