/*
 * Builds recycle bin entries backed by published objects. Content is staged as an upload,
 * published under a new op id and returned as members; the builders wrap those members in a
 * library, app or capture body and write the entry. Kinds are registered again after each open.
 * Most failures are recorded without stopping, and the helper then returns an empty value.
 */
#include "support/bin_fixture.hpp"

#include "kestrel/assets.hpp"
#include "kestrel/devices.hpp"
#include "kestrel/ids.hpp"

namespace kestrel::testing {

BinTest::BinTest() : opened_(open_ok(root_, clock_)) {
    register_kinds();
}

void BinTest::register_kinds() {
    Status registered = kestrel::register_kinds(
        lib(), {{kit_kind, "Kit", Relocation::KeepBoth, std::nullopt, true, true},
                {sound_kind, "Sound", Relocation::KeepBoth, 12u, false, true},
                {pattern_kind, "Pattern", Relocation::None, std::nullopt, false, false}});
    ASSERT_TRUE(registered.ok());
}

void BinTest::reopen() {
    // The old library is destroyed before the folder is opened again. References obtained from
    // `lib()` earlier are dangling after this.
    opened_.library.reset();
    opened_ = open_ok(root_, clock_);
    register_kinds();
}

Member BinTest::publish(std::string_view content, std::string path) {
    // The staging folder and the upload are not cleaned here, so both may remain after the
    // publish.
    auto members = lib().stage_and_publish_moving(
        new_uuid(), {upload_input(std::move(path), make_upload(lib(), content))}, {});
    EXPECT_TRUE(members.ok()) << members.error().message;
    return members.ok() ? members->front() : Member{};
}

RecycleEntry BinTest::write_entry(RecycleEntry entry) {
    EXPECT_TRUE(lib().put_entry(entry).ok());
    return entry;
}

std::vector<Member> BinTest::publish_all(const std::vector<std::string> &contents) {
    std::vector<Member> members;
    for (std::size_t i = 0; i < contents.size(); ++i)
        members.push_back(publish(contents[i], "m" + std::to_string(i) + ".bin"));
    return members;
}

RecycleEntry BinTest::add_library_entry(std::string name, std::vector<std::string> contents,
                                        std::string kind) {
    AssetManifest asset = sample_asset(new_uuid(), name, publish_all(contents));
    // Replaces the kind set by `sample_asset`, so the asset and its bin entry agree. It copies
    // `kind`, which is moved from on the next line.
    asset.kind = kind;
    return write_entry(lib().new_entry(std::move(kind), std::move(name), std::move(asset)));
}

RecycleEntry BinTest::add_app_entry(AppOrigin origin, std::vector<std::string> contents,
                                    std::string kind) {
    AppItem item{std::move(origin), publish_all(contents), Json(), Completeness::Complete};
    return write_entry(lib().new_entry(std::move(kind), "Item", std::move(item)));
}

RecycleEntry BinTest::add_capture(std::string device, RestoreTarget target,
                                  std::vector<std::string> contents, std::string kind) {
    RecycleEntry entry =
        sample_capture(lib(), std::move(device), std::move(target), publish_all(contents));
    // `sample_capture` sets a kind of its own, "po33.sample", which is not among those registered
    // here.
    entry.kind = std::move(kind);
    return write_entry(std::move(entry));
}

std::string BinTest::add_device(std::string serial) {
    auto device = device_sighted(lib(), DeviceSighting{"po33", "ko", "K.O!", std::move(serial)});
    EXPECT_TRUE(device.ok());
    return device.ok() ? device->id : std::string();
}

std::string BinTest::hold(const std::string &entry_id) {
    // The op is begun and then left unsettled; a test that wants the entry free again has to
    // settle it through the returned id.
    OpBegin begin;
    begin.kind = OpKind::DevicePull;
    begin.entry_id = entry_id;
    auto op = lib().journal_begin(begin);
    EXPECT_TRUE(op.ok()) << op.error().message;
    return op.ok() ? op->id : std::string();
}

void BinTest::expect_error(const Error &error, ErrorCode code, const std::string &message) {
    // Compares code names instead of enum values, so a failure prints readable text.
    EXPECT_EQ(error.code_name(), code_name(code));
    EXPECT_EQ(error.message, message);
}

} // namespace kestrel::testing
