/*
 * Builds the byte forms of answers. Numbers are split with shifts, lowest byte first, so the
 * result is little-endian whatever the byte order of the machine.
 */
#include "commands/response.h"

#include <cstring>

namespace voltane::commands {

bool is_error(const Response &response) {
    return std::holds_alternative<TextError>(response) || std::holds_alternative<JsonError>(response);
}

std::vector<std::uint8_t> encode_framed(const FramedAnswer &answer) {
    const std::string header = answer.header.dump();
    const auto length = static_cast<std::uint32_t>(header.size());
    std::vector<std::uint8_t> out;
    out.reserve(4 + header.size() + answer.body.size());
    // Shifts of 0, 8, 16 and 24 give the four length bytes: a header of 300 characters starts 44,
    // 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), answer.body.begin(), answer.body.end());
    return out;
}

BytesAnswer pcm_response(const std::vector<float> &samples) {
    static_assert(sizeof(float) == 4);
    BytesAnswer answer;
    answer.bytes.resize(samples.size() * 4);
    for (std::size_t i = 0; i < samples.size(); i++) {
        std::uint32_t bits;
        // memcpy takes the float's bit pattern as it is; a cast would convert the value and a
        // pointer cast would break aliasing rules.
        std::memcpy(&bits, &samples[i], 4);
        for (int b = 0; b < 4; b++) answer.bytes[i * 4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    return answer;
}

} // namespace voltane::commands
