// Window queries and actions for the interface, "plugin:window|<operation>", on the window
// "main". Sizes and positions are in logical pixels; `scale_factor` gives the device scale.
//   queries: inner_size, outer_size ({width, height}), inner_position, outer_position ({x, y}),
//            scale_factor, is_maximized, is_minimized, is_fullscreen, is_focused, is_decorated,
//            is_visible, title, theme ("light" or "dark"), current_monitor, primary_monitor,
//            available_monitors ({name, position, size, scaleFactor})
//   actions: show, maximize, unmaximize, toggle_maximize, minimize, unminimize, set_size
//            {width, height}, set_focus, set_fullscreen {value}, set_decorations {value},
//            start_dragging, close
#pragma once

#include "commands/command_table.h"
#include "shell/shell_context.h"

namespace voltane::shell {

void register_window_commands(commands::CommandTable &table, ShellContext &shell);

} // namespace voltane::shell
