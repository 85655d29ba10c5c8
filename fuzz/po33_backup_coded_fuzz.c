/* Fuzzes the backup constructor for demodulated (coded) bodies. */
#include "po33_backup_fuzz_common.h"

/* Builds a backup from coded bytes: failure must leave the pointer null and the failing offset
   within the input, while success must pass the shared accessor and round-trip checks. */
int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    po33_backup *backup = NULL;
    po_body_report report;
    int32_t status = po33_backup_from_coded(data, size, NULL, &backup, &report);
    if (status != PO_OK) {
        fuzz_check(backup == NULL);
        fuzz_check(report.failing_offset <= size);
        return 0;
    }
    fuzz_check(report.body_length <= size);
    fuzz_visit_objects(backup);
    fuzz_round_trip(backup);
    po33_backup_free(backup);
    return 0;
}
