/*
** Command-line helper for side-by-side modem timings: writes the benchmark transfer as raw
** little-endian float32 samples, or decodes such a file and says what it found.
**
**   po32_modem_file render OUT.f32 [RATE]
**   po32_modem_file decode IN.f32 [RATE]
**
** The decode prints "status S packets P bytes B decode_seconds T" on one line; T covers only
** the demodulation, not reading the file.
*/
#include "po/po32.h"
#include "po32_bench_frame.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_seconds(void) {
    struct timespec ts;
    timespec_get(&ts, TIME_UTC);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static int render(const char *path, uint32_t rate) {
    static uint8_t frame[PO32_BENCH_FRAME_CAPACITY];
    size_t length = po32_bench_full_state_frame(frame);
    size_t count = po32_render_sample_count(length, rate);
    float *samples = malloc(count * sizeof *samples);
    FILE *out = fopen(path, "wb");
    int ok = samples != NULL && out != NULL &&
             po32_render_dpsk_f32(frame, length, rate, samples, count) == PO32_OK &&
             fwrite(samples, sizeof *samples, count, out) == count;
    if (out != NULL && fclose(out) != 0)
        ok = 0;
    free(samples);
    if (!ok)
        fprintf(stderr, "po32_modem_file: cannot render to %s\n", path);
    else
        printf("frame_bytes %zu samples %zu\n", length, count);
    return ok ? 0 : 1;
}

static int decode(const char *path, float rate) {
    FILE *in = fopen(path, "rb");
    if (in == NULL) {
        fprintf(stderr, "po32_modem_file: cannot open %s\n", path);
        return 1;
    }
    fseek(in, 0, SEEK_END);
    long bytes = ftell(in);
    fseek(in, 0, SEEK_SET);
    size_t count = bytes > 0 ? (size_t)bytes / sizeof(float) : 0;
    float *samples = malloc(count * sizeof *samples + 1);
    int ok = samples != NULL && fread(samples, sizeof *samples, count, in) == count;
    fclose(in);
    if (!ok) {
        fprintf(stderr, "po32_modem_file: cannot read %s\n", path);
        free(samples);
        return 1;
    }
    static uint8_t frame[65536];
    po32_decode_report report;
    size_t length = 0;
    double start = now_seconds();
    int32_t status = po32_decode_f32(samples, count, &report, frame, sizeof frame, &length, rate);
    double seconds = now_seconds() - start;
    free(samples);
    printf("status %d packets %u bytes %zu decode_seconds %.6f\n", (int)status, report.packets,
           length, seconds);
    return status == PO32_OK ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: po32_modem_file render|decode FILE.f32 [RATE]\n");
        return 2;
    }
    long rate = argc == 4 ? strtol(argv[3], NULL, 10) : 44100;
    if (rate <= 0) {
        fprintf(stderr, "po32_modem_file: bad rate %s\n", argv[3]);
        return 2;
    }
    if (strcmp(argv[1], "render") == 0)
        return render(argv[2], (uint32_t)rate);
    if (strcmp(argv[1], "decode") == 0)
        return decode(argv[2], (float)rate);
    fprintf(stderr, "po32_modem_file: unknown mode %s\n", argv[1]);
    return 2;
}
