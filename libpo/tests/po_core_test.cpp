#include "po/po_alloc.h"
#include "po/po_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(PoCore, StatusMessagesAndVersion) {
    EXPECT_EQ(po_abi_version(), 3);
    EXPECT_STREQ(po_status_string(0), "ok");
    EXPECT_STREQ(po_status_string(-7),
                 "packet check failed: trailer does not match rolling state");
    EXPECT_STREQ(po_status_string(-16), "takes carry different backups");
    EXPECT_STREQ(po_status_string(-17), "unknown status");
    EXPECT_STREQ(po_status_string(1), "unknown status");
}

namespace {
struct CountingHeap {
    size_t last_request = 0;
    int live = 0;
};
void *counting_alloc(void *user, size_t size) {
    auto *heap = static_cast<CountingHeap *>(user);
    heap->last_request = size;
    heap->live++;
    return ::operator new(size);
}
void counting_release(void *user, void *ptr) {
    static_cast<CountingHeap *>(user)->live--;
    ::operator delete(ptr);
}
} // namespace

TEST(PoAlloc, ResolvesHeapAndRejectsHalfAllocators) {
    po_allocator resolved{};
    ASSERT_EQ(po_allocator_resolve(nullptr, &resolved), PO_OK);
    void *p = po_alloc(&resolved, 16);
    ASSERT_NE(p, nullptr);
    po_free(&resolved, p);
    po_free(&resolved, nullptr);

    po_allocator half{counting_alloc, nullptr, nullptr};
    po_allocator untouched{};
    EXPECT_EQ(po_allocator_resolve(&half, &untouched), PO_ERR_INVALID);
    EXPECT_EQ(untouched.alloc, nullptr);
}

TEST(PoAlloc, ZeroRequestAsksForOneByteThroughTheGivenAllocator) {
    CountingHeap heap;
    po_allocator given{counting_alloc, counting_release, &heap};
    po_allocator resolved{};
    ASSERT_EQ(po_allocator_resolve(&given, &resolved), PO_OK);
    void *p = po_alloc(&resolved, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.last_request, 1u);
    po_free(&resolved, p);
    EXPECT_EQ(heap.live, 0);
}

TEST(PoAlloc, MulSizeDetectsOverflow) {
    size_t out = 7;
    EXPECT_EQ(po_mul_size(SIZE_MAX / 2, 2, &out), PO_OK);
    EXPECT_EQ(out, (SIZE_MAX / 2) * 2);
    out = 7;
    EXPECT_EQ(po_mul_size(SIZE_MAX / 2 + 1, 2, &out), PO_ERR_RANGE);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(po_mul_size(0, SIZE_MAX, &out), PO_OK);
    EXPECT_EQ(out, 0u);
}
