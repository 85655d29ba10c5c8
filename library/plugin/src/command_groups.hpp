/* The library commands, one registration per family. */
#pragma once

#include "commands/command_table.h"

namespace kestrel::plugin {

/* journal_begin, journal_attach_recovery, journal_advance, journal_fail, journal_resolve,
** journal_list, gc */
void register_journal_commands(voltane::commands::CommandTable &table);
/* devices_list, device_sighted, device_bind, device_rename */
void register_device_commands(voltane::commands::CommandTable &table);
/* status, register_kinds, stage_bytes, import, list_assets, get_asset, rename_asset,
** update_asset, delete_asset, read_object, export_asset */
void register_asset_commands(voltane::commands::CommandTable &table);
/* recycle_list, recycle_restore, recycle_undo_delete, recycle_pin, recycle_delete,
** recycle_empty, recycle_capture, recycle_assign_device, recycle_plan_restore,
** recycle_finish_capture_restore, recycle_put_app_item, recycle_begin_app_restore,
** recycle_finish_app_restore, recycle_cancel_app_restore, recycle_import_legacy, purge_expired */
void register_recycle_commands(voltane::commands::CommandTable &table);
/* save_copy, save_copy_entry, save_copy_available */
void register_save_copy_commands(voltane::commands::CommandTable &table);

} // namespace kestrel::plugin
