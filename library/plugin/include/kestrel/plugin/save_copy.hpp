/*
** Save a Copy: the user saves an asset or a bin entry somewhere of their choosing, through a
** service of the host. Where the host has a share sheet (phones), the files are exported into a
** fresh share folder and handed to the sheet; where it has a native folder picker (the desktop),
** the user picks a folder and the files are exported into it. The folder the user picked needs
** no scope check: choosing it is the user's own act, not the page's.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/types.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace kestrel::plugin {

namespace fs = std::filesystem;

/* The host's native folder picker. */
class FolderPicker {
  public:
    virtual ~FolderPicker() = default;
    /* Shows a folder picker titled `title` and blocks until it closes: the chosen folder, or
    ** nothing when the user closed it without choosing. Called on a worker thread only. */
    virtual std::optional<fs::path> pick(std::string_view title) = 0;
};

struct Shared {
    std::size_t count = 0; /* files the sheet shared */
};
struct Cancelled {};
struct ShareFailed {
    std::string reason;
};
using ShareOutcome = std::variant<Shared, Cancelled, ShareFailed>;

/* The host's share sheet. */
class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    /* The folder below which share folders are made; it belongs to the sheet and is swept of
    ** folders older than a day. */
    virtual fs::path base_folder() const = 0;
    /* Shows the sheet for `files` and blocks until it closes. Called on a worker thread only. */
    virtual ShareOutcome share(const std::vector<fs::path> &files) = 0;
};

/* The answer of save_copy and save_copy_entry. */
struct SaveCopyResult {
    enum class Outcome { Saved, Shared, Cancelled };
    Outcome outcome = Outcome::Cancelled;
    std::vector<std::string> files; /* Saved: the paths written */
    std::size_t count = 0;          /* Shared: the files shared */
};

/* {"outcome": "saved", "files": […]} / {"outcome": "shared", "count": n} /
** {"outcome": "cancelled"} */
Json to_json(const SaveCopyResult &result);

/* Share folders older than this are stale: a sheet has long finished with them. */
inline constexpr std::chrono::seconds stale_share_age{86'400};

/*
** Removes every entry (folders with their content) of `base` whose modification time lies
** `stale_share_age` or more in the past. A missing `base` is nothing to do; an entry that
** cannot be removed is left for the next sweep.
*/
void sweep_stale(const fs::path &base);

/* `base` (created if needed) joined with a new UUID, created as an empty folder. */
Result<fs::path> fresh_share_folder(const fs::path &base);

/*
** One share sheet at a time. `claim` gives the slot to the caller until the returned claim is
** destroyed, or fails `busy` while another claim is alive.
*/
class SheetSlot {
  public:
    class Claim {
      public:
        explicit Claim(std::atomic<bool> &open) : open_(&open) {}
        Claim(Claim &&other) noexcept : open_(std::exchange(other.open_, nullptr)) {}
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        Claim &operator=(Claim &&) = delete;
        ~Claim() {
            if (open_)
                open_->store(false);
        }

      private:
        std::atomic<bool> *open_;
    };

    Result<Claim> claim();

  private:
    std::atomic<bool> open_{false};
};

/* The way Save a Copy goes on this host. */
struct ShareRoute {
    std::shared_ptr<ShareSheet> sheet;
};
struct FolderRoute {
    std::shared_ptr<FolderPicker> picker;
};
using SaveCopyRoute = std::variant<ShareRoute, FolderRoute>;

/*
** The host services Save a Copy uses, registered by the host when it starts the plug-in. The
** services are set once, before commands run, and read without a lock afterwards.
*/
class SaveCopyHost {
  public:
    SaveCopyHost() = default;
    SaveCopyHost(const SaveCopyHost &) = delete;
    SaveCopyHost &operator=(const SaveCopyHost &) = delete;
    /* Waits for the launch sweep, if one runs. */
    ~SaveCopyHost();

    void set_folder_picker(std::shared_ptr<FolderPicker> picker) { picker_ = std::move(picker); }
    /* Registers the share sheet and sweeps its stale share folders on a thread of its own, so
    ** that start-up does not wait for the disk. */
    void set_share_sheet(std::shared_ptr<ShareSheet> sheet);

    /* The share sheet when there is one, else the folder picker; with neither, `dialog-missing`. */
    Result<SaveCopyRoute> route() const;
    bool available() const { return sheet_ || picker_; }
    SheetSlot &sheet_slot() { return slot_; }

  private:
    std::shared_ptr<FolderPicker> picker_;
    std::shared_ptr<ShareSheet> sheet_;
    SheetSlot slot_;
    std::thread launch_sweep_;
};

} // namespace kestrel::plugin
