// The module-wide state shared by every control instance of the process and the watcher
// threads: the two channel locks, the role title and pending game name buffers, and the
// debounce tick.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/path_buffer.h"
#include "platform/threads.h"

namespace vx {

// The two channel locks. They are created once and counted: every control instance holds a
// reference from its construction, every request takes one for its duration, so no lock is
// deleted while an instance or a request can still use it.
struct ChannelLocks {
  CriticalSection server;  // the server channel: server commands 17 to 21
  CriticalSection client;  // the client channel: client commands 1 to 4
};

// The locks in force, created on first use; the holder keeps them alive.
std::shared_ptr<ChannelLocks> AcquireChannelLocks();
// The number of references held by control instances (for diagnostics and tests).
long ChannelLockInstanceCount();
// Whether the locks exist at the moment.
bool ChannelLocksExist();

// Called by each construction and by each releasing destruction.
void AddChannelLockInstance();
void ReleaseChannelLockInstance();

// The role title and the pending game name: 260-byte buffers written on the page thread and read
// by watcher threads. Every write and read goes through these functions, which take one lock,
// so a reader sees either a complete string or an empty buffer.
void ClearRoleTitle();
void StoreRoleTitle(const char* title);  // cleared, then the title (cut to 259 bytes)
PathBuffer LoadRoleTitle();
void ClearLastGameName();
void StoreLastGameName(const char* name);  // cleared, then the name (cut to 259 bytes)
PathBuffer LoadLastGameName();

// g_dwLastCallTick: the tick at module load, then the tick of the last debounced request
// that was let through. Used on the page thread only.
extern std::uint32_t g_dwLastCallTick;

// Stamps g_dwLastCallTick with the current tick (module load takes the first reading).
void ResetLastCallTick();

// True when a debounced request may go: at least 500 ms since g_dwLastCallTick (unsigned
// 32-bit difference). It then stamps g_dwLastCallTick with a fresh reading.
bool RequestDebounce();

}  // namespace vx
