/*
 * Wraps malloc and free, with the user pointer leading back to the FailingAllocator that keeps the
 * counts.
 */
#include "support/failing_allocator.h"

#include <cstdlib>

namespace potest {

void *FailingAllocator::alloc(void *user, size_t size) {
    auto *self = static_cast<FailingAllocator *>(user);
    // The count runs on after a refusal, so only that one request fails.
    if (self->requests_++ == self->fail_at_) {
        self->failed_ = true;
        return nullptr;
    }
    void *p = std::malloc(size);
    if (p != nullptr) self->live_++;
    return p;
}

void FailingAllocator::release(void *user, void *ptr) {
    auto *self = static_cast<FailingAllocator *>(user);
    if (ptr != nullptr) self->live_--;
    std::free(ptr);
}

} // namespace potest
