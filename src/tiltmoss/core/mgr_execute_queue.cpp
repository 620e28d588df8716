#include "tiltmoss/core/mgr_execute_queue.h"

#include <algorithm>

#include "tiltmoss/core/run.h"

namespace tiltmoss::mgr_execute_queue {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_execute_queue";
  std::vector<QueuePtr> queues;
};

State& st() {
  return tk_require<State>();
}

void finished(const Queue* q) {
  auto& list = st().queues;
  list.erase(std::remove_if(list.begin(), list.end(), [q](const QueuePtr& p) { return p.get() == q; }),
             list.end());
}

}  // namespace

void Queue::add_item(Item item) {
  items_.push_back(std::move(item));
}

void Queue::run() {
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};
  do {
    again_ = false;
    step();
  } while (again_);
}

void Queue::step() {
  if (index_ > static_cast<int>(items_.size())) {
    finished(this);
    return;
  }
  // Each "next" counts once: a second call of an earlier item's next would skip an item.
  auto used = std::make_shared<bool>(false);
  // Held by the next function so that a queue nobody else holds still runs to its end.
  std::shared_ptr<Queue> self = weak_from_this().lock();
  Next next = [this, self, used] {
    if (*used) return;
    *used = true;
    ++index_;
    run();
  };
  Item item = items_[static_cast<size_t>(index_ - 1)];
  item(next);
}

void init() {
  st().queues.clear();
}

QueuePtr newQueue() {
  auto q = std::make_shared<Queue>();
  st().queues.push_back(q);
  return q;
}

const std::vector<QueuePtr>& _queues() {
  return st().queues;
}

}  // namespace tiltmoss::mgr_execute_queue
