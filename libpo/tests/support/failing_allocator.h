// An allocator for tests that counts live blocks and can be told to fail the k-th request,
// so that every allocation of a function can be made to fail in turn.
#pragma once

#include "po/po_alloc.h"

#include <cstddef>

namespace potest {

class FailingAllocator {
  public:
    // fail_at: index of the request to refuse (0 = the first); negative never fails.
    explicit FailingAllocator(long fail_at = -1) : fail_at_(fail_at) {}

    const po_allocator *get() const { return &allocator_; }
    long requests() const { return requests_; }
    long live() const { return live_; }
    bool failed() const { return failed_; }

  private:
    static void *alloc(void *user, size_t size);
    static void release(void *user, void *ptr);

    long fail_at_;
    long requests_ = 0;
    long live_ = 0;
    bool failed_ = false;
    po_allocator allocator_{&FailingAllocator::alloc, &FailingAllocator::release, this};
};

} // namespace potest
