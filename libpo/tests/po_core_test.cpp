/*
 * Pins the public contract of the po core: status codes with their texts, the pluggable allocator,
 * and the overflow-checked size product. The allocator tests resolve a caller's allocator, or null
 * for the default, into a local struct, then allocate and free through that struct. A counting
 * heap passed as the user pointer shows which request size really arrives and whether blocks come
 * back.
 */
#include "po/po_alloc.h"
#include "po/po_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>

TEST(PoCore, StatusMessagesAndVersion) {
    EXPECT_EQ(po_abi_version(), 4);
    EXPECT_STREQ(po_status_string(0), "ok");
    EXPECT_STREQ(po_status_string(-7),
                 "packet check failed: trailer does not match rolling state");
    EXPECT_STREQ(po_status_string(-16), "takes carry different backups");
    // Numbers that name no status, whether negative or positive, share one fallback text.
    EXPECT_STREQ(po_status_string(-19), "unknown status");
    EXPECT_STREQ(po_status_string(1), "unknown status");
}

// One status space: a PO-32 failure must never read as some other failure of the library.
TEST(PoCore, EveryStatusHasANumberAndAMessageOfItsOwn) {
    const int32_t codes[] = {
        PO_OK,           PO_ERR_INVALID,    PO_ERR_RANGE,     PO_ERR_BUFFER_SMALL,
        PO32_ERR_FRAME,  PO32_MTDRUM_PARSE_FAILED,            PO_ERR_TRUNCATED,
        PO_ERR_CHECK,    PO_ERR_NO_START,   PO_ERR_OBJECT_RULE, PO_ERR_NO_SIGNAL,
        PO_ERR_NOT_FOUND, PO_ERR_CANCELLED, PO_ERR_BUDGET,    PO_ERR_REALIGN,
        PO_ERR_BROKEN_EVERYWHERE, PO_ERR_DIFFERENT_BACKUPS,   PO_ERR_NO_MEMORY,
        PO_ERR_UNSUPPORTED};
    std::set<int32_t> numbers;
    std::set<std::string> messages;
    // Sets drop duplicates, so two codes sharing a number or a text would leave a set smaller than
    // the array.
    for (int32_t code : codes) {
        EXPECT_STRNE(po_status_string(code), "unknown status") << code;
        numbers.insert(code);
        messages.insert(po_status_string(code));
    }
    EXPECT_EQ(numbers.size(), std::size(codes));
    EXPECT_EQ(messages.size(), std::size(codes));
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
    // Zeroed first, so the check below can tell that a refused resolve wrote nothing into its
    // output.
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
    // Resetting out to 7 shows that an overflow leaves it unwritten. With a 64-bit size_t,
    // SIZE_MAX / 2 + 1 is 2^63 and doubling it gives 2^64, one more than SIZE_MAX.
    out = 7;
    EXPECT_EQ(po_mul_size(SIZE_MAX / 2 + 1, 2, &out), PO_ERR_RANGE);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(po_mul_size(0, SIZE_MAX, &out), PO_OK);
    EXPECT_EQ(out, 0u);
}
