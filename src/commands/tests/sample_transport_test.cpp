/*
 * Feeds the same samples through the JSON and the raw form and expects equal results, then checks
 * how malformed requests are refused. The AppState stays empty, as no request here names a kept
 * take.
 */
#include "commands/sample_transport.h"

#include "commands/response.h"

#include <gtest/gtest.h>

using namespace voltane::commands;

TEST(SampleTransport, RawBodyEqualsJsonArray) {
    AppState state;
    const std::vector<float> samples = {0.0f, -1.0f, 0.25f, 1e-30f, 3.5f};
    Request as_json;
    // The rate is a JSON integer here, which decode_f64 accepts.
    as_json.args = {{"samples", samples}, {"sampleRate", 44100}};
    Request as_raw;
    as_raw.body_is_raw = true;
    as_raw.body = pcm_response(samples).bytes;
    // Spelled with a capital S on purpose: the lookup for "sampleRate" must still find it.
    as_raw.set_header("SampleRate", "44100");

    auto from_json = read_sample_input(as_json, state);
    auto from_raw = read_sample_input(as_raw, state);
    ASSERT_TRUE(from_json.ok()) << from_json.error();
    ASSERT_TRUE(from_raw.ok()) << from_raw.error();
    // Exact equality is right even for 1e-30f: JSON numbers hold doubles, and a float widened to
    // double and back is unchanged.
    EXPECT_EQ(from_json->samples, from_raw->samples);
    EXPECT_EQ(from_json->sample_rate, from_raw->sample_rate);
}

TEST(SampleTransport, RefusesMalformedInput) {
    AppState state;
    Request odd;
    odd.body_is_raw = true;
    // Five bytes are not a whole number of 4-byte samples; the rate is valid, so the length alone
    // causes the refusal.
    odd.body = {1, 2, 3, 4, 5};
    odd.set_header("sample-rate", "48000");
    EXPECT_FALSE(read_sample_input(odd, state).ok());

    Request no_rate;
    no_rate.body_is_raw = true;
    no_rate.body = {0, 0, 0, 0};
    EXPECT_EQ(read_sample_input(no_rate, state).error(), "missing header `sampleRate` for a raw sample body");

    // Copies the request whose body is valid, so only the rate text is at fault.
    Request bad_rate = no_rate;
    bad_rate.set_header("sampleRate", "fast");
    EXPECT_FALSE(read_sample_input(bad_rate, state).ok());

    Request missing;
    missing.args = {{"sampleRate", 44100}};
    EXPECT_EQ(read_sample_input(missing, state).error(), "missing field `samples`");
}
