// Writes a recording of a PO-33 backup, as the test transmitter plays it, into a stereo WAV file
// for the end-to-end tests and benches: a few patterns and sounds whose provisional headers fit
// their data (so their sounds export), optionally padded with more sounds to a body size, and
// optionally damaged in one stretch so the recording does not decode by itself.
//
//   po33_backup_wav OUT.wav [--seed N] [--patterns N] [--sounds N] [--bytes N] [--rate HZ]
//                           [--damage-at FRACTION] [--noise SIGMA] [--silence SECONDS]
#include "support/po33_body.h"
#include "support/po33_transmitter.h"
#include "support/wav_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string out;
    std::uint32_t seed = 1;
    int patterns = 3;
    int sounds = 4;
    std::size_t bytes = 0; // 0: only the objects above
    double rate = 48000;
    double damage_at = -1; // fraction of the body; negative for none
    double noise = 0;
    double silence = 0.5;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: po33_backup_wav OUT.wav [--seed N] [--patterns N] [--sounds N] [--bytes N] [--rate HZ] "
                         "[--damage-at FRACTION] [--noise SIGMA] [--silence SECONDS]\n");
    std::exit(2);
}

Options parse(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (arg == "--seed") options.seed = static_cast<std::uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (arg == "--patterns") options.patterns = std::atoi(value());
        else if (arg == "--sounds") options.sounds = std::atoi(value());
        else if (arg == "--bytes") options.bytes = std::strtoull(value(), nullptr, 10);
        else if (arg == "--rate") options.rate = std::atof(value());
        else if (arg == "--damage-at") options.damage_at = std::atof(value());
        else if (arg == "--noise") options.noise = std::atof(value());
        else if (arg == "--silence") options.silence = std::atof(value());
        else if (!arg.empty() && arg[0] != '-' && options.out.empty()) options.out = arg;
        else usage();
    }
    if (options.out.empty()) usage();
    return options;
}

std::vector<std::uint8_t> random_bytes(std::mt19937 &rng, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (auto &b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// A sound object: provisional start and end (little-endian u32) spanning all its codes, one
// byte more, then the codes; sent in packets of at most 255 bytes.
void add_sound(po33test::BodyBuilder &builder, std::uint8_t slot, std::mt19937 &rng, std::size_t codes) {
    std::vector<std::uint8_t> object;
    for (std::uint32_t word : {0u, static_cast<std::uint32_t>(codes)})
        for (int shift = 0; shift < 32; shift += 8) object.push_back(static_cast<std::uint8_t>(word >> shift));
    object.push_back(0x5A);
    auto data = random_bytes(rng, codes);
    object.insert(object.end(), data.begin(), data.end());
    builder.sound_header(slot);
    for (std::size_t at = 0; at < object.size(); at += 255)
        builder.sound_data({object.begin() + at, object.begin() + std::min(object.size(), at + 255)});
}

std::vector<std::uint8_t> coded_backup(const Options &options) {
    std::mt19937 rng(options.seed);
    po33test::BodyBuilder builder;
    builder.start();
    std::size_t size = 10;
    for (int p = 0; p < options.patterns; p++) {
        auto data = random_bytes(rng, 40 + rng() % 200);
        size += 6 + data.size() + 5;
        builder.pattern_header(static_cast<std::uint8_t>(p)).pattern_data(std::move(data));
    }
    int sound = 0;
    for (; sound < options.sounds || (size < options.bytes && sound < 136); sound++) {
        const std::size_t codes = options.bytes > 0 && sound >= options.sounds
                                      ? std::min<std::size_t>(options.bytes - size, 60000)
                                      : 300 + rng() % 2000;
        add_sound(builder, static_cast<std::uint8_t>(sound), rng, codes);
        size += 6 + 9 + codes + 5 * (1 + (codes + 9) / 255);
    }
    return builder.finish().build().coded;
}

} // namespace

int main(int argc, char **argv) {
    const Options options = parse(argc, argv);
    const auto coded = coded_backup(options);
    po33test::TransmitOptions transmit;
    transmit.sample_rate = options.rate;
    transmit.seed = options.seed;
    transmit.noise = options.noise;
    transmit.silence_before = options.silence;
    transmit.silence_after = options.silence;
    if (options.damage_at >= 0) {
        transmit.damage_byte = static_cast<std::size_t>(options.damage_at * static_cast<double>(coded.size()));
        transmit.damage_bytes = 3;
    }
    const auto wav = po33cmdtest::wav_of_recording(po33test::transmit(coded, transmit));
    std::ofstream file(options.out, std::ios::binary);
    file.write(reinterpret_cast<const char *>(wav.data()), static_cast<std::streamsize>(wav.size()));
    if (!file) {
        std::fprintf(stderr, "po33_backup_wav: couldn't write %s\n", options.out.c_str());
        return 1;
    }
    std::printf("%zu coded bytes, %.1f s\n", coded.size(), static_cast<double>(wav.size() - 44) / 4 / options.rate);
    return 0;
}
