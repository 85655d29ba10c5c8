/* Fuzzes the backup constructor for raw bodies (as stored and uploaded by the application). */
#include "po33_backup_fuzz_common.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    po33_backup *backup = NULL;
    int32_t status = po33_backup_from_raw(data, size, NULL, &backup, NULL);
    if (status != PO_OK) {
        fuzz_check(backup == NULL);
        return 0;
    }
    size_t length = 0;
    const uint8_t *raw = po33_backup_raw_body(backup, &length);
    fuzz_check(length == size && memcmp(raw, data, size) == 0);
    fuzz_visit_objects(backup);
    fuzz_round_trip(backup);
    po33_backup_free(backup);
    return 0;
}
