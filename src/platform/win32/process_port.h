// The Win32 implementation of the process port: CreateProcessA and the system message table.
#pragma once

#include "platform/processes.h"

namespace vx::win32 {

class Processes final : public ProcessPort {
 public:
  long create_process(const char* application, const char* command_line,
                      const char* work_dir) override;
  std::string error_text(long code) override;
};

}  // namespace vx::win32
