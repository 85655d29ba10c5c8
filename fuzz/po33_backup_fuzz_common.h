/*
** Shared checks of the two backup fuzz targets: whatever was built must answer every accessor
** consistently and survive the trip to the other body form and back.
*/
#ifndef PO33_BACKUP_FUZZ_COMMON_H
#define PO33_BACKUP_FUZZ_COMMON_H

#include "po/po33_backup.h"
#include "po/po33_sound.h"
#include "po/po_core.h"

#include <stdlib.h>
#include <string.h>

/* Object bytes are read into here so that the sanitizer sees every read. */
static volatile uint8_t fuzz_sink;

static void fuzz_check(int condition) {
    if (!condition) abort();
}

/* Walks every object (and expands every sound) of a backup built from fuzz input. */
static void fuzz_visit_objects(const po33_backup *backup) {
    int32_t objects = po33_backup_objects_status(backup);
    fuzz_check(objects == PO_OK || objects == PO_ERR_OBJECT_RULE);
    for (uint32_t kind = 0; kind < 2; kind++) {
        uint64_t count = po33_backup_object_count(backup, kind);
        po33_object_info view;
        for (uint64_t n = 0; n < count; n++) {
            fuzz_check(po33_backup_object_at(backup, kind, n, &view) == PO_OK);
            for (uint64_t i = 0; i < view.size; i++) fuzz_sink ^= view.data[i];
            if (kind == PO33_KIND_SOUND && view.size > 0) {
                int16_t pcm[256];
                size_t written = 0;
                po33_sound_expand_experimental(view.data, (size_t)view.size, pcm, 256, &written);
                fuzz_check(written <= 256);
            }
        }
        fuzz_check(po33_backup_object_at(backup, kind, count, &view) ==
                   (objects == PO_OK ? PO_ERR_RANGE : objects));
    }
}

/* Rebuilds the backup from its other body form and compares both bodies. */
static void fuzz_round_trip(const po33_backup *backup) {
    size_t raw_length = 0, coded_length = 0;
    const uint8_t *raw = po33_backup_raw_body(backup, &raw_length);
    const uint8_t *coded = po33_backup_coded_body(backup, &coded_length);
    fuzz_check(raw_length == coded_length);
    po33_backup *again = NULL;
    fuzz_check(po33_backup_from_raw(raw, raw_length, NULL, &again, NULL) == PO_OK);
    size_t length = 0;
    const uint8_t *again_coded = po33_backup_coded_body(again, &length);
    fuzz_check(length == coded_length && memcmp(again_coded, coded, length) == 0);
    fuzz_check(po33_backup_packet_count(again) == po33_backup_packet_count(backup));
    po33_backup_free(again);
}

#endif
