// The answer forms a command can give. Transports (the IPC scheme, voltane-cli) turn each into
// their own wire form; commands never see the transport.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace voltane::commands {

// A JSON value. ordered_json keeps keys in the order the command wrote them.
struct JsonAnswer {
    nlohmann::ordered_json value;
};

// Raw bytes: PCM, WAV, object bytes.
struct BytesAnswer {
    std::vector<std::uint8_t> bytes;
};

// A JSON header and a raw body, sent as a 4-byte little-endian header length, the header's JSON
// text, then the body.
struct FramedAnswer {
    nlohmann::ordered_json header;
    std::vector<std::uint8_t> body;
};

// A plain-text error; the page rejects with exactly this string.
struct TextError {
    std::string message;
};

// A structured error object ({code, detail[, take]} or {code, message}).
struct JsonError {
    nlohmann::ordered_json value;
};

using Response = std::variant<JsonAnswer, BytesAnswer, FramedAnswer, TextError, JsonError>;

bool is_error(const Response &response);

// The bytes of a framed answer as they travel.
std::vector<std::uint8_t> encode_framed(const FramedAnswer &answer);

// Mono 32-bit float samples as little-endian bytes (the PCM answer).
BytesAnswer pcm_response(const std::vector<float> &samples);

} // namespace voltane::commands
