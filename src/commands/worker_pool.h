// A fixed pool of worker threads for blocking command work, so the window never waits on a
// decode or a library operation.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace voltane::commands {

class WorkerPool {
  public:
    // threads == 0 means one per hardware thread.
    explicit WorkerPool(std::size_t threads = 0);
    ~WorkerPool(); // finishes queued work, then joins
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void submit(std::function<void()> job);
    std::size_t size() const { return threads_.size(); }

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace voltane::commands
