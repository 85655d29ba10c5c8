/*
 * Runs submitted jobs on a fixed set of threads that share one mutex-guarded queue, taking them in
 * submission order.
 */
#include "commands/worker_pool.h"

namespace voltane::commands {

WorkerPool::WorkerPool(std::size_t threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; i++) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The lock is already released here, since each worker needs it to drain the queue and exit.
    for (auto &thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping and drained
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs unlocked so other workers can fetch jobs meanwhile; an exception leaving a job
        // would terminate the process.
        job();
    }
}

} // namespace voltane::commands
