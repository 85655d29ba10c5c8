/*
 * Turns a request into a list of takes, float samples with a sample rate, from one of three
 * sources: references to kept takes in a header, a raw float body described by two headers, or
 * JSON arguments. The entry point at the end picks the source and hands the request to the reader
 * for it. Takes come back in the order the request gives them, and the first error met is returned
 * in place of the whole list.
 */
#include "po32/take_inputs.h"

#include "commands/json_decode.h"
#include "commands/kept_takes.h"
#include "commands/sample_transport.h"

#include <charconv>
#include <string>
#include <string_view>

namespace voltane::po32 {

using namespace voltane::commands;

namespace {

Result<TakeInput> decode_take_input(const json &value, std::string_view path) {
    if (!value.is_object()) return fail(invalid_type(value, "struct TakeInput", path));
    auto samples = decode_field<std::vector<float>>(value, path, "samples", [](const json &v, std::string_view p) {
        return decode_array<float>(v, p, decode_f32);
    });
    if (!samples) return fail(samples.error());
    auto rate = decode_field<double>(value, path, "sampleRate", decode_f64);
    if (!rate) return fail(rate.error());
    return TakeInput{std::move(*samples), *rate};
}

Result<std::vector<TakeInput>> decode_take_inputs(const json &value, std::string_view path) {
    return decode_array<TakeInput>(value, path, decode_take_input);
}

// A comma-separated list of numbers from header `name`; an empty value is an empty list.
template <typename T>
Result<std::vector<T>> number_list(const std::string &text, std::string_view name, std::string_view what) {
    std::vector<T> numbers;
    if (text.empty()) return numbers;
    std::size_t begin = 0;
    while (true) {
        // The last item has no comma after it, so npos is cut down to the text length, which then
        // marks the end. In "10,20" the items span 0 to 2 and 3 to 5, and 5 is the length.
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        std::string_view item(text.data() + begin, comma - begin);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        T number{};
        auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
        // The number must fill the whole trimmed item: "12x" fails, and so does the empty item in
        // "1,,2" or after the comma in "1,".
        if (item.empty() || error != std::errc() || end != item.data() + item.size())
            return fail("invalid value: string \"" + text + "\", expected " + std::string(what) + " for `" +
                        std::string(name) + "`");
        numbers.push_back(number);
        if (comma == text.size()) return numbers;
        begin = comma + 1;
    }
}

Result<std::vector<TakeInput>> read_raw_takes(const Request &request) {
    auto lengths_text = request.header("take-lengths");
    if (!lengths_text) return fail(std::string("missing header `take-lengths` for a raw takes body"));
    auto lengths = number_list<std::size_t>(*lengths_text, "take-lengths", "comma-separated sample counts");
    if (!lengths) return fail(lengths.error());
    auto rates_text = request.header("sampleRate");
    if (!rates_text) rates_text = request.header("sample-rate");
    if (!rates_text) return fail(std::string("missing header `sampleRate` for a raw takes body"));
    auto rates = number_list<double>(*rates_text, "sampleRate", "one rate or comma-separated rates");
    if (!rates) return fail(rates.error());
    auto samples = floats_from_le_bytes(request.body);
    if (!samples) return fail(samples.error());

    const std::size_t count = lengths->size();
    if (rates->size() != 1 && rates->size() != count)
        return fail("sampleRate lists " + std::to_string(rates->size()) + " rates for " + std::to_string(count) +
                    " takes (give one rate, or one per take)");
    std::size_t total = 0;
    for (std::size_t length : *lengths) {
        // total is at most the sample count at this point, so the subtraction cannot wrap, whereas
        // total + length could for a huge length. With 10 samples and lengths 6,5 the second take
        // fails because 5 > 4.
        if (length > samples->size() - total)
            return fail("take-lengths add up to more than the " + std::to_string(samples->size()) +
                        " samples in the body");
        total += length;
    }
    // Samples left over are an error too: lengths 6,3 for 10 samples would otherwise drop the last
    // one unnoticed.
    if (total != samples->size())
        return fail("take-lengths add up to " + std::to_string(total) + " samples but the body holds " +
                    std::to_string(samples->size()));

    std::vector<TakeInput> takes;
    std::size_t offset = 0;
    for (std::size_t t = 0; t < count; t++) {
        // The checks above keep both ends of the slice inside the body. Lengths 6,4 give the
        // slices 0 to 6 and 6 to 10.
        const auto first = samples->begin() + static_cast<long>(offset);
        offset += (*lengths)[t];
        takes.push_back({std::vector<float>(first, samples->begin() + static_cast<long>(offset)),
                         (*rates)[rates->size() == 1 ? 0 : t]});
    }
    return takes;
}

Result<std::vector<TakeInput>> read_kept_takes(const std::string &refs, AppState &state) {
    std::vector<TakeInput> takes;
    std::size_t begin = 0;
    // The bound includes refs.size(), so an empty piece after a trailing comma, or an empty
    // header, still reaches the reference parser. After the last piece begin is refs.size() + 1,
    // which ends the loop.
    while (begin <= refs.size()) {
        const std::size_t comma = std::min(refs.find(',', begin), refs.size());
        auto ref = parse_kept_take_ref(std::string_view(refs).substr(begin, comma - begin));
        if (!ref) return fail(ref.error());
        auto input = read_kept_take(state, *ref);
        if (!input) return fail(input.error());
        takes.push_back({std::move(input->samples), input->sample_rate});
        begin = comma + 1;
    }
    return takes;
}

} // namespace

Result<std::vector<TakeInput>> read_take_inputs(const Request &request, AppState &state) {
    // The header for kept takes is looked at first, so when it is present neither a raw body nor
    // the JSON arguments are read.
    if (auto kept = request.header("audio-takes")) return read_kept_takes(*kept, state);
    if (request.body_is_raw) return read_raw_takes(request);
    return decode_field<std::vector<TakeInput>>(request.args, "", "takes", decode_take_inputs);
}

} // namespace voltane::po32
