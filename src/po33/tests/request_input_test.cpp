/*
 * Checks how a command's input is taken from a request: numbers and lists from headers, and bytes
 * from either the raw body or a staged upload. The header readers return a value or an error with
 * a code and detail, and a header that is not printable is treated as absent. When an upload is
 * named it takes the place of the body and is used up by the read, so the order of begin, chunk
 * and read matters. The body limit is tested on its exact edge.
 */
#include "po33/request_input.h"

#include <gtest/gtest.h>

using namespace voltane::po33;
using voltane::commands::Request;

namespace {
// The body is marked raw but left empty. A request whose header is ignored therefore still
// succeeds, with no bytes, instead of failing for lack of input.
Request with_header(const char *name, std::string value) {
    Request request;
    request.body_is_raw = true;
    request.set_header(name, std::move(value));
    return request;
}
} // namespace

// No header and a blank one both mean no takes, which is a valid request and not an error.
TEST(TakesHeader, ReadsCommaSeparatedIdsAndRefusesTheRest) {
    struct Case {
        std::optional<std::string> value;
        std::vector<std::uint32_t> ids;
        const char *error; // detail of the "internal" error, null when accepted
    };
    // Spaces and tabs around an id are dropped, and a leading plus is allowed. An empty entry is
    // refused as soon as there is a comma, so "1," fails although "" passes. 4294967295 is the
    // largest 32-bit id, and one more is refused instead of wrapping to 0. Three ids are accepted
    // and four are too many.
    const std::vector<Case> cases = {
        {std::nullopt, {}, nullptr},
        {"", {}, nullptr},
        {" \t ", {}, nullptr},
        {" 1, 2 ", {1, 2}, nullptr},
        {"7", {7}, nullptr},
        {"+3,\t4\t,5", {3, 4, 5}, nullptr},
        {"4294967295", {4294967295u}, nullptr},
        {"1,,2", {}, "bad po33-takes header"},
        {"1,", {}, "bad po33-takes header"},
        {",1", {}, "bad po33-takes header"},
        {"1 2", {}, "bad po33-takes header"},
        {"-1", {}, "bad po33-takes header"},
        {"+", {}, "bad po33-takes header"},
        {"4294967296", {}, "bad po33-takes header"},
        {"0x10", {}, "bad po33-takes header"},
        {"1,2,3,4", {}, "too many takes named"},
        {"1\x01", {}, nullptr}, // not printable: as if absent
    };
    for (const auto &c : cases) {
        Request request;
        // The name is set in mixed case, while requests elsewhere use lower case, so the lookup
        // must ignore case.
        if (c.value) request.set_header("PO33-Takes", *c.value);
        auto ids = takes_header(request);
        const std::string shown = c.value.value_or("(absent)");
        if (c.error == nullptr) {
            ASSERT_TRUE(ids.ok()) << shown << ": " << ids.error().detail;
            EXPECT_EQ(*ids, c.ids) << shown;
        } else {
            ASSERT_FALSE(ids.ok()) << shown;
            EXPECT_EQ(ids.error().code, "internal") << shown;
            EXPECT_EQ(ids.error().detail, c.error) << shown;
        }
    }
}

// Stricter than the takes list: blanks around the number are refused here, and so is an absent
// header.
TEST(SmallHeaders, ReadADecimalByte) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::uint8_t> number;
    };
    // An empty number marks a refusal. Plus signs and leading zeros are accepted, "-0" is not, and
    // the 20-digit value is too big even for 64 bits, so it must not wrap into range while being
    // read.
    const std::vector<Case> cases = {
        {"0", 0},       {"255", 255},   {"+7", 7},         {"007", 7},        {std::nullopt, std::nullopt},
        {"256", {}},    {"", {}},       {" 1", {}},        {"1 ", {}},        {"-0", {}},
        {"1e2", {}},    {"\xff", {}},   {"99999999999999999999", {}},
    };
    for (const auto &c : cases) {
        Request request;
        if (c.value) request.set_header("po33-selector", *c.value);
        auto number = header_u8(request, "po33-selector");
        const std::string shown = c.value.value_or("(absent)");
        if (c.number) {
            ASSERT_TRUE(number.ok()) << shown;
            EXPECT_EQ(*number, *c.number) << shown;
        } else {
            ASSERT_FALSE(number.ok()) << shown;
            EXPECT_EQ(number.error().code, "internal");
            EXPECT_EQ(number.error().detail, "missing or bad po33-selector header");
        }
    }
}

TEST(RequestBytes, ComeFromTheRawBodyOrANamedUpload) {
    Uploads uploads;
    Request raw;
    raw.body_is_raw = true;
    raw.body = {1, 2, 3};
    auto bytes = request_bytes(raw, uploads);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes->bytes().data(), raw.body.data()); // read in place, not copied

    // Not marked raw and names no upload, so there is nothing to take bytes from.
    Request json_args;
    json_args.args = {{"x", 1}};
    auto refused = request_bytes(json_args, uploads);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "internal");
    EXPECT_EQ(refused.error().detail, "expected a raw body or an upload");

    // The total of two matches what "CQo=" decodes to, bytes 9 and 10, so one chunk completes the
    // upload.
    auto id = uploads.begin(2);
    ASSERT_TRUE(id.ok());
    ASSERT_TRUE(uploads.chunk(*id, 0, "CQo=").ok());
    Request named = with_header("po33-upload", "+" + std::to_string(*id));
    named.body = {7, 7, 7}; // the upload replaces the body
    auto staged = request_bytes(named, uploads);
    ASSERT_TRUE(staged.ok());
    EXPECT_EQ(std::vector<std::uint8_t>(staged->bytes().begin(), staged->bytes().end()),
              (std::vector<std::uint8_t>{9, 10}));
    // The first read took the upload away, and the raw body still in the request is not used in
    // its place.
    auto again = request_bytes(named, uploads);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().detail, "no such upload");

    // 4294967296 is one past the largest id, and the leading space is refused although the takes
    // list would drop it. A bad id is an error; it never falls back to the raw body.
    for (const char *bad : {"", "+", "x1", "4294967296", " 1"}) {
        auto refused_id = request_bytes(with_header("po33-upload", bad), uploads);
        ASSERT_FALSE(refused_id.ok()) << bad;
        EXPECT_EQ(refused_id.error().code, "upload") << bad;
        EXPECT_EQ(refused_id.error().detail, "a bad upload id") << bad;
    }
    // A value that is not printable counts as no header: the raw body is used.
    auto unprintable = request_bytes(with_header("po33-upload", "1\n"), uploads);
    ASSERT_TRUE(unprintable.ok());
}

// raw_body judges the size alone: a body of zeros at the limit is accepted, though it is no valid
// backup, and a single byte more is refused.
TEST(RawBody, RefusesMoreThanAnyBackupBodyBeforeReadingIt) {
    Uploads uploads;
    Request request;
    request.body_is_raw = true;
    request.body.assign(kMaxBackupBodyBytes, 0);
    EXPECT_TRUE(raw_body(request, uploads).ok());
    request.body.push_back(0);
    auto refused = raw_body(request, uploads);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "body-invalid");
    EXPECT_EQ(refused.error().detail, "larger than any backup body");
}
