/*
** Pluggable allocation for the parts of the library that allocate (the PO-33 code).
**
** An allocator is a pair of functions and a user word. A null allocator means the process heap.
** Every object the library creates remembers the allocator that made it and releases its memory
** through that same allocator.
*/
#ifndef PO_ALLOC_H
#define PO_ALLOC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct po_allocator {
    void *(*alloc)(void *user, size_t size); /* returns NULL on failure */
    void (*release)(void *user, void *ptr);
    void *user;
} po_allocator;

/*
** Fills *resolved from *given. A null given allocator resolves to the process heap; a given
** allocator with either function missing is PO_ERR_INVALID, and *resolved is left unchanged.
*/
int32_t po_allocator_resolve(const po_allocator *given, po_allocator *resolved);

/* Allocates size bytes through a resolved allocator; a request for 0 bytes asks for 1. */
void *po_alloc(const po_allocator *allocator, size_t size);

/* Releases memory from po_alloc through the same allocator; a null pointer is ignored. */
void po_free(const po_allocator *allocator, void *ptr);

/* *out = a * b. Returns PO_OK, or PO_ERR_RANGE (and leaves *out unchanged) on overflow. */
int32_t po_mul_size(size_t a, size_t b, size_t *out);

#ifdef __cplusplus
}
#endif

#endif
