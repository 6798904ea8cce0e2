// Records message boxes and debugger output instead of showing them; a message box answers a
// scripted button (0: none could be shown).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace vx::test {

class FakeUi final : public UserInterfacePort {
 public:
  struct Box {
    WindowHandle owner;
    std::string text, caption;
    std::uint32_t style;
  };

  int message_box(WindowHandle owner, const char* text, const char* caption,
                  std::uint32_t style) override {
    std::lock_guard<std::mutex> guard(mutex_);
    boxes_.push_back({owner, text ? text : "", caption ? caption : "", style});
    return button_;
  }
  void debug_output(const char* text) override {
    std::lock_guard<std::mutex> guard(mutex_);
    debug_.push_back(text ? text : "");
  }

  void set_button(int button) { button_ = button; }
  std::vector<Box> boxes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return boxes_;
  }
  std::vector<std::string> debug_lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return debug_;
  }

 private:
  mutable std::mutex mutex_;
  int button_ = 1;  // IDOK
  std::vector<Box> boxes_;
  std::vector<std::string> debug_;
};

}  // namespace vx::test
