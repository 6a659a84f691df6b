/*
 * Queues registration functions and runs them at the first registry access. Queueing appends under
 * the mutex and sets the pending flag. Running tests that flag without the lock, so accesses with
 * nothing queued cost one atomic load, and then works through the queue in order.
 */
#include "DeferredRegistration.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace soap {

namespace {

struct Queue {
  std::atomic<bool> pending{false};
  // Recursive, because a unit that uses a registry comes back here on the same thread; the running
  // flag then turns it away.
  std::recursive_mutex mutex;
  std::vector<void (*)()> units;
  bool running = false;
};

Queue& Deferred() {
  // Built at first use, so static initialisers of other files can queue units in any order.
  static Queue queue;
  return queue;
}

}  // namespace

void RegisterOnFirstUse(void (*unit)()) {
  Queue& q = Deferred();
  std::lock_guard lock(q.mutex);
  q.units.push_back(unit);
  q.pending.store(true, std::memory_order_release);
}

namespace detail {

void RunDeferredRegistrations() {
  Queue& q = Deferred();
  if (!q.pending.load(std::memory_order_acquire)) return;
  std::lock_guard lock(q.mutex);
  if (q.running) return;
  q.running = true;
  struct Done {
    Queue& q;
    size_t ran = 0;
    // Runs while the lock is still held, also when a unit throws.
    ~Done() {
      q.units.erase(q.units.begin(), q.units.begin() + static_cast<std::ptrdiff_t>(ran));
      q.pending.store(!q.units.empty(), std::memory_order_release);
      q.running = false;
    }
  } done{q};
  // A unit that fails stays out of the queue; the others wait for the next use.
  while (done.ran < q.units.size()) {
    // Counted before the call, so a unit that throws is dropped too. The size is read anew each
    // round, so units queued by a unit run in the same pass.
    void (*unit)() = q.units[done.ran++];
    unit();
  }
}

}  // namespace detail

}  // namespace soap
