// Receiver cases that need recordings of several minutes: too slow for the sanitizer run.
#include "po/po33_rx.h"
#include "po/po_core.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Po33RxSlow, ALongerLengthLimitAcceptsA361SecondRecording) {
    // Silent, so the decode goes as far as the active span and fails there, not on its length.
    const double rate = 36001;
    std::vector<float> silence(static_cast<size_t>(361 * rate));
    po33_decode_options options;
    po33_decode_options_init(&options);
    options.max_seconds = 400;
    po33_backup *backup = nullptr;
    po33_decode_report report{};
    EXPECT_EQ(po33_decode_f32(silence.data(), silence.data(), silence.size(), 1, &options,
                              &backup, rate, &report),
              PO_ERR_NO_SIGNAL);
    EXPECT_EQ(backup, nullptr);
    options.max_seconds = 0;
    EXPECT_EQ(po33_decode_f32(silence.data(), silence.data(), silence.size(), 1, &options,
                              &backup, rate, &report),
              PO_ERR_BUDGET);
}
