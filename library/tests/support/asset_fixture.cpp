/*
 * Opens a library in a temporary folder, registers a fixed set of kinds and imports assets into
 * it. An import goes through a request whose single member is a freshly staged upload, so the real
 * import path runs. Registration is repeated after every open, in the constructor and in `reopen`.
 * Failures are reported without stopping the test.
 */
#include "support/asset_fixture.hpp"

namespace kestrel::testing {

std::vector<KindRegistration> test_kinds() {
    // The id doubles as the display name, and the last flag is false for all five kinds.
    auto kind = [](std::string_view id, Relocation relocation, std::optional<std::uint32_t> limit,
                   bool case_insensitive) {
        return KindRegistration{std::string(id), std::string(id),  relocation,
                                limit,           case_insensitive, false};
    };
    return {kind(kit_kind, Relocation::KeepBoth, std::nullopt, true),
            kind(sound_kind, Relocation::KeepBoth, 8, true),
            kind(exact_kind, Relocation::KeepBoth, std::nullopt, false),
            kind(fixed_kind, Relocation::None, std::nullopt, true),
            kind(shorter_kind, Relocation::InPlaceShorter, std::nullopt, true)};
}

// `root` and `clock` must stay declared before `opened` in the class, because opening reads both.
AssetLibrary::AssetLibrary() : opened(open_ok(root, clock)), lib(opened.library.get()) {
    if (Status registered = register_kinds(*lib, test_kinds()); !registered)
        ADD_FAILURE() << registered.error().message;
}

ImportRequest AssetLibrary::request(std::string_view kind, std::string name,
                                    std::string_view content) {
    ImportRequest request;
    request.kind = std::string(kind);
    request.name = std::move(name);
    request.members = {upload_input("data.bin", make_upload(*lib, content))};
    request.provenance = ProvenanceInput{ProvenanceMethod::Imported, "app.voltane.Voltane", "1.0.0",
                                         std::nullopt, std::nullopt};
    return request;
}

AssetManifest AssetLibrary::imported(std::string_view kind, std::string name,
                                     std::string_view content) {
    auto result = import_asset(*lib, request(kind, std::move(name), content));
    if (!result) {
        ADD_FAILURE() << result.error().message;
        // `ADD_FAILURE` does not end the test, so the caller goes on with an empty manifest.
        return {};
    }
    return result->asset;
}

OpenReport AssetLibrary::reopen() {
    // Closes the old library before opening the same folder again. Pointers and references into it
    // are invalid from here on, which is why `lib` is set anew.
    opened.library.reset();
    opened = open_ok(root, clock);
    lib = opened.library.get();
    if (Status registered = register_kinds(*lib, test_kinds()); !registered)
        ADD_FAILURE() << registered.error().message;
    return opened.report;
}

} // namespace kestrel::testing
