/*
 * Keeps process-wide state behind free functions: a counted pair of channel locks, two text
 * buffers and the debounce tick. Instances and requests share one lock pair through a weak
 * pointer, so the pair lasts as long as its last holder and a later acquisition builds a new one.
 * The registry and the texts each have their own mutex; the tick has none and relies on use from
 * one thread.
 */
#include "module_state/module_state.h"

#include <mutex>

#include "platform/clock.h"
#include "platform/platform.h"

namespace vx {
namespace {

struct LockRegistry {
  std::mutex mutex;
  std::weak_ptr<ChannelLocks> live;    // the pair in force, if any
  std::shared_ptr<ChannelLocks> held;  // the control instances' reference
  long instances = 0;
};

LockRegistry& lock_registry() {
  static LockRegistry* r = new LockRegistry;  // lives until the process ends
  return *r;
}

// The caller must hold r.mutex: two threads finding the pair expired could otherwise create
// separate pairs that do not exclude each other.
std::shared_ptr<ChannelLocks> live_locks(LockRegistry& r) {
  std::shared_ptr<ChannelLocks> locks = r.live.lock();
  if (!locks) {
    locks = std::make_shared<ChannelLocks>();
    r.live = locks;
  }
  return locks;
}

struct SharedText {
  std::mutex mutex;
  PathBuffer role_title;
  PathBuffer last_game_name;
};

SharedText& shared_text() {
  static SharedText* t = new SharedText;
  return *t;
}

// One buffer of the shared texts, each access under their lock.
using SharedField = PathBuffer SharedText::*;

void clear_text(SharedField field) {
  SharedText& t = shared_text();
  std::lock_guard<std::mutex> guard(t.mutex);
  (t.*field).clear();
}

void store_text(SharedField field, const char* text) {
  SharedText& t = shared_text();
  std::lock_guard<std::mutex> guard(t.mutex);
  (t.*field).assign(text);
}

PathBuffer load_text(SharedField field) {
  SharedText& t = shared_text();
  std::lock_guard<std::mutex> guard(t.mutex);
  // The copy is made before the guard unlocks, so the caller's text cannot change under a later
  // store.
  return t.*field;
}

std::uint32_t now() { return platform().clock->tick(); }

}  // namespace

std::uint32_t g_dwLastCallTick = now();

std::shared_ptr<ChannelLocks> AcquireChannelLocks() {
  LockRegistry& r = lock_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return live_locks(r);
}

void AddChannelLockInstance() {
  LockRegistry& r = lock_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  if (r.instances++ == 0) r.held = live_locks(r);
}

void ReleaseChannelLockInstance() {
  std::shared_ptr<ChannelLocks> last;  // freed outside the registry's mutex
  LockRegistry& r = lock_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // A surplus release is ignored; a negative count would make the next add miss its test for 0.
  if (r.instances == 0) return;
  if (--r.instances == 0) last = std::move(r.held);  // a running request keeps its own
}

long ChannelLockInstanceCount() {
  LockRegistry& r = lock_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.instances;
}

bool ChannelLocksExist() {
  LockRegistry& r = lock_registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return !r.live.expired();
}

void ClearRoleTitle() { clear_text(&SharedText::role_title); }
void StoreRoleTitle(const char* title) { store_text(&SharedText::role_title, title); }
PathBuffer LoadRoleTitle() { return load_text(&SharedText::role_title); }

void ClearLastGameName() { clear_text(&SharedText::last_game_name); }
void StoreLastGameName(const char* name) { store_text(&SharedText::last_game_name, name); }
PathBuffer LoadLastGameName() { return load_text(&SharedText::last_game_name); }

void ResetLastCallTick() { g_dwLastCallTick = now(); }

bool RequestDebounce() {
  // Unsigned subtraction survives the tick's wrap: from 0xFFFFFF00 to 0x00000100 gives 512, which
  // passes.
  std::uint32_t elapsed = now() - g_dwLastCallTick;
  // A refusal leaves the stamp alone, so repeated calls do not prolong the wait.
  if (elapsed < 500) return false;
  g_dwLastCallTick = now();
  return true;
}

}  // namespace vx
