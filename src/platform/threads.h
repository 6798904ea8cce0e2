// Threads and locks.
#pragma once

#include <functional>
#include <memory>

namespace vx {

class ThreadPort {
 public:
  virtual ~ThreadPort() = default;
  // Starts a thread that runs `body` and ends by itself; its handle is released at once.
  // False when the thread could not be created.
  virtual bool start_detached(std::function<void()> body) = 0;
};

// A recursive lock of the platform (a critical section on Win32).
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void enter();
  void leave();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Holds a critical section for a scope.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
  ~CriticalSectionLock() { cs_.leave(); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CriticalSection& cs_;
};

}  // namespace vx
