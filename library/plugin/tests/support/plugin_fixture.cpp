/*
 * Runs library commands in tests through the dispatcher, against a library in a temporary folder.
 * A test first registers the commands with set_up, after which call and call_raw build a request
 * under the plug-in's prefix and hand back the response. Importing builds on both: the bytes are
 * staged with a raw call, then a JSON call imports them by their staged id, which needs the test
 * kind registered beforehand. The helpers at the end unpack a response into the form a test
 * expects and record a failure, with a description, when it has another form.
 */
#include "support/plugin_fixture.hpp"

#include <cstdlib>
#include <fstream>

namespace kestrel::plugin::testing {

using namespace voltane::commands;

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place with a unique suffix, so the string must be
    // writable, and afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "kestrel-plugin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder");
    path = fs::canonical(pattern); // comparisons with resolved paths need no links in it
}

TempDir::~TempDir() {
    // The overload with an error code reports a failed removal without throwing, which matters in
    // a destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

LibraryConfig PluginTest::config() const {
    LibraryConfig config;
    config.root = root;
    config.app_id = "app.voltane.Test";
    config.app_version = "0.0.1";
    return config;
}

LibraryState &PluginTest::set_up(LibraryConfig config) {
    return register_library_commands(table, state, std::move(config));
}

Response PluginTest::call(const std::string &command, const nlohmann::json &args) {
    Request request;
    request.name = "plugin:kestrel-library|" + command;
    // Arguments travel as serialized JSON text, so a test also covers the parsing on the command's
    // side.
    const std::string text = args.dump();
    request.body.assign(text.begin(), text.end());
    return dispatcher_.call(std::move(request));
}

Response PluginTest::call_raw(const std::string &command, const std::string &body) {
    Request request;
    request.name = "plugin:kestrel-library|" + command;
    request.body.assign(body.begin(), body.end());
    // Marks the body as plain bytes, so that it is not taken for JSON arguments.
    request.body_is_raw = true;
    return dispatcher_.call(std::move(request));
}

void PluginTest::register_test_kind() {
    nlohmann::json kind = {{"id", "test.sound"},
                           {"label", "Sound"},
                           {"relocation", "keep-both"},
                           {"caseInsensitiveNames", true},
                           {"appItemsToLibrary", true}};
    Response registered = call("register_kinds", {{"kinds", {kind}}});
    // Success is a JSON null. json_of also returns null for a wrong kind of answer, but it has
    // recorded a failure by then, so the test cannot pass by mistake.
    EXPECT_EQ(json_of(registered), nullptr);
}

nlohmann::ordered_json PluginTest::import_bytes(const std::string &name,
                                                const std::string &content) {
    // Staging answers with an id, and the import names that id as the member's source instead of
    // carrying the bytes itself.
    auto staged = json_of(call_raw("stage_bytes", content));
    nlohmann::json request = {
        {"kind", "test.sound"},
        {"name", name},
        {"members",
         {{{"path", "sound.wav"}, {"role", "audio"}, {"source", {{"staged", staged["id"]}}}}}},
        {"provenance",
         {{"method", "created"}, {"appId", "app.voltane.Test"}, {"appVersion", "0.0.1"}}}};
    return json_of(call("import", {{"request", request}}))["asset"];
}

fs::path PluginTest::write(const std::string &relative, const std::string &content) const {
    fs::path path = dir / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string describe(const Response &response) {
    if (const auto *answer = std::get_if<JsonAnswer>(&response))
        return "JSON " + answer->value.dump();
    if (const auto *error = std::get_if<JsonError>(&response))
        return "error object " + error->value.dump();
    if (const auto *text = std::get_if<TextError>(&response))
        return "text error \"" + text->message + "\"";
    if (const auto *bytes = std::get_if<BytesAnswer>(&response))
        return std::to_string(bytes->bytes.size()) + " raw bytes";
    // Reached by elimination, after the JSON, error, text and raw-byte forms have been ruled out.
    return "a framed answer";
}

nlohmann::ordered_json json_of(const Response &response) {
    if (const auto *answer = std::get_if<JsonAnswer>(&response))
        return answer->value;
    // ADD_FAILURE does not stop the test, so a value still has to be returned; null stands in for
    // the answer.
    ADD_FAILURE() << "expected a JSON answer, got " << describe(response);
    return nullptr;
}

nlohmann::ordered_json error_of(const Response &response) {
    if (const auto *error = std::get_if<JsonError>(&response))
        return error->value;
    ADD_FAILURE() << "expected a library error, got " << describe(response);
    // Both keys are present but empty, so a caller can still look up "code" and gets a plain
    // mismatch.
    return {{"code", ""}, {"message", ""}};
}

std::string text_error_of(const Response &response) {
    if (const auto *text = std::get_if<TextError>(&response))
        return text->message;
    ADD_FAILURE() << "expected a plain-text error, got " << describe(response);
    return "";
}

} // namespace kestrel::plugin::testing
