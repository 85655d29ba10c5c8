/*
 * Backs the Save a Copy feature: turns its result into JSON, chooses between the share sheet and
 * the folder picker, and looks after the folders that shared files are written into. Setting a
 * share sheet starts a background sweep of old share folders, and that thread is joined before
 * another one replaces it or the host is destroyed. When both a sheet and a picker are present,
 * the sheet wins.
 */
#include "kestrel/plugin/save_copy.hpp"

#include "kestrel/fsutil.hpp"
#include "kestrel/ids.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

namespace kestrel::plugin {

Json to_json(const SaveCopyResult &result) {
    Json j = Json::object();
    switch (result.outcome) {
    case SaveCopyResult::Outcome::Saved:
        j["outcome"] = "saved";
        j["files"] = result.files;
        break;
    case SaveCopyResult::Outcome::Shared:
        j["outcome"] = "shared";
        j["count"] = result.count;
        break;
    case SaveCopyResult::Outcome::Cancelled:
        j["outcome"] = "cancelled";
        break;
    }
    return j;
}

void sweep_stale(const fs::path &base) {
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    // A base that does not exist yet or cannot be read ends the sweep quietly; callers get no
    // error.
    if (ec)
        return;
    const std::time_t now = std::time(nullptr);
    for (const auto &item : it) {
        /* The entry's own time, not that of what a link points to. */
        struct stat info {};
        if (::lstat(item.path().c_str(), &info) != 0)
            continue;
        // A removal that fails is reported through ec, which is not looked at, so the loop goes on
        // to the next entry.
        if (now - info.st_mtime >= stale_share_age.count())
            fs::remove_all(item.path(), ec);
    }
}

Result<fs::path> fresh_share_folder(const fs::path &base) {
    KESTREL_TRY(make_dirs(base));
    fs::path folder = base / new_uuid();
    if (::mkdir(folder.c_str(), 0777) != 0)
        return Error::io(folder.string(), errno);
    return folder;
}

Result<SheetSlot::Claim> SheetSlot::claim() {
    // exchange returns the previous value, so of two claims made at once one sees false and the
    // other gets Busy.
    if (open_.exchange(true))
        return Error::make(ErrorCode::Busy, "Save a Copy is already showing the share sheet");
    return Claim(open_);
}

SaveCopyHost::~SaveCopyHost() {
    if (launch_sweep_.joinable())
        launch_sweep_.join();
}

void SaveCopyHost::set_share_sheet(std::shared_ptr<ShareSheet> sheet) {
    // Assigning to a std::thread that is still joinable ends the process, so an earlier sweep is
    // waited for first.
    if (launch_sweep_.joinable())
        launch_sweep_.join();
    sheet_ = std::move(sheet);
    launch_sweep_ = std::thread(sweep_stale, sheet_->base_folder());
}

Result<SaveCopyRoute> SaveCopyHost::route() const {
    if (sheet_)
        return SaveCopyRoute{ShareRoute{sheet_}};
    if (picker_)
        return SaveCopyRoute{FolderRoute{picker_}};
    return Error::make(ErrorCode::DialogMissing,
                       "Save a Copy needs the host application to register its dialog plug-in");
}

} // namespace kestrel::plugin
