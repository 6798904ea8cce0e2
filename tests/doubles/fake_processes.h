// Records the programs a test's code starts instead of starting them; a start answers a
// scripted error code, and the system's texts of error codes are scripted too.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace vx::test {

class FakeProcesses final : public ProcessPort {
 public:
  struct Start {
    std::string application, command_line, work_dir;
  };

  long create_process(const char* application, const char* command_line,
                      const char* work_dir) override {
    std::lock_guard<std::mutex> guard(mutex_);
    starts_.push_back({application ? application : "", command_line ? command_line : "",
                       work_dir ? work_dir : ""});
    return result_;
  }
  std::string error_text(long code) override {
    std::lock_guard<std::mutex> guard(mutex_);
    asked_.push_back(code);
    auto it = texts_.find(code);
    return it == texts_.end() ? std::string() : it->second;
  }

  // Every later start fails with `code` (0: succeeds).
  void fail_with(long code) {
    std::lock_guard<std::mutex> guard(mutex_);
    result_ = code;
  }
  void set_error_text(long code, const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    texts_[code] = text;
  }
  std::vector<Start> starts() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return starts_;
  }
  // The codes whose text was asked for, in order.
  std::vector<long> texts_asked() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  long result_ = 0;
  std::map<long, std::string> texts_;
  std::vector<Start> starts_;
  std::vector<long> asked_;
};

}  // namespace vx::test
