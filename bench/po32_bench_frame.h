/*
** A full-state PO-32 transfer for the modem benchmarks: every sound end, pitch and morph knob,
** 16 busy patterns and a state with a 16-entry chain, about 5.4 kB. Deterministic.
*/
#ifndef PO32_BENCH_FRAME_H
#define PO32_BENCH_FRAME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO32_BENCH_FRAME_CAPACITY 8192

/* Builds the frame into buffer (PO32_BENCH_FRAME_CAPACITY bytes); returns its length, 0 on
** failure. */
size_t po32_bench_full_state_frame(uint8_t *buffer);

#ifdef __cplusplus
}
#endif

#endif
