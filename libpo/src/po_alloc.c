/*
 * Routes memory requests through a caller's pair of functions, with malloc and free as the
 * fallback. po_allocator_resolve turns an optional allocator into a complete one, which po_alloc
 * and po_free then use, and po_mul_size checks array sizes beforehand.
 */
#include "po/po_alloc.h"

#include "po/po_core.h"

#include <stdlib.h>

static void *heap_alloc(void *user, size_t size) {
    (void)user;
    return malloc(size);
}

static void heap_release(void *user, void *ptr) {
    (void)user;
    free(ptr);
}

int32_t po_allocator_resolve(const po_allocator *given, po_allocator *resolved) {
    if (resolved == NULL) return PO_ERR_INVALID;
    if (given == NULL) {
        resolved->alloc = heap_alloc;
        resolved->release = heap_release;
        resolved->user = NULL;
        return PO_OK;
    }
    /* Half an allocator is refused, as mixing its function with the heap's would release memory
       through the wrong owner. */
    if (given->alloc == NULL || given->release == NULL) return PO_ERR_INVALID;
    *resolved = *given;
    return PO_OK;
}

void *po_alloc(const po_allocator *allocator, size_t size) {
    if (allocator == NULL || allocator->alloc == NULL) return NULL;
    /* Some allocators answer NULL for 0 bytes, which would read as a failure. */
    return allocator->alloc(allocator->user, size == 0 ? 1 : size);
}

void po_free(const po_allocator *allocator, void *ptr) {
    if (ptr == NULL || allocator == NULL || allocator->release == NULL) return;
    allocator->release(allocator->user, ptr);
}

int32_t po_mul_size(size_t a, size_t b, size_t *out) {
    if (out == NULL) return PO_ERR_INVALID;
    /* Dividing first detects the overflow without causing it; the test for zero guards the
       division. */
    if (a != 0 && b > SIZE_MAX / a) return PO_ERR_RANGE;
    *out = a * b;
    return PO_OK;
}
