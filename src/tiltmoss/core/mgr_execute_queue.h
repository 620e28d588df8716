// Queues of callbacks that run strictly one after another: each item gets a "next" function
// and the following item runs only when it is called (at once, or later: after an animation, a
// timer, a reply). Nothing in the game uses it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tiltmoss::mgr_execute_queue {

class Queue : public std::enable_shared_from_this<Queue> {
 public:
  using Next = std::function<void()>;
  using Item = std::function<void(const Next& next)>;

  // Items added while the queue runs are run in turn.
  void add_item(Item item);
  // Runs the next item; a queue past its last item is finished and leaves the manager's list.
  void run();

  const std::vector<Item>& _items() const { return items_; }
  int _index() const { return index_; }  // position of the next item, from 1

 private:
  void step();

  std::vector<Item> items_;
  int index_ = 1;
  bool running_ = false;  // inside run: a "next" called at once is looped, not recursed
  bool again_ = false;
};
using QueuePtr = std::shared_ptr<Queue>;

void init();
// A new empty queue, kept in the list of queues until it finishes.
QueuePtr newQueue();
// The queues that exist and have not finished.
const std::vector<QueuePtr>& _queues();

}  // namespace tiltmoss::mgr_execute_queue
