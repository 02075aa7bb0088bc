// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor's console commands: every operation of the editor is one, so a script can
// build a level and tests drive the editor without a mouse.
//
//   EDIT <level number | name>     open a copy of a shipped level, or a custom level (new
//                                  when there is none); EDIT_RECOVER <name> its autosave
//   EDIT_CLOSE                     leave (refused with unsaved changes); EDIT_DISCARD drops them
//   EDIT_BOX_ADD x0 y0 z0 x1 y1 z1 EDIT_DELETE   EDIT_MOVE dx dy dz   EDIT_RESIZE <face> d
//   EDIT_DUPLICATE dx dy dz        EDIT_COPY     EDIT_PASTE dx dy dz  EDIT_ROTATE <turns>
//   EDIT_SELECT <name ...|all|none> EDIT_SELECT_ADD <name ...>
//   EDIT_FLAG <flag> <1/0>         EDIT_KIND <kind>   EDIT_SET <key> <JSON value>
//   EDIT_ENTITY <name> x y z [yaw] EDIT_LIGHT x y z r g b dist [shadows]
//   EDIT_SETTING <key> <JSON value> EDIT_GRID <4-64>
//   EDIT_UNDO  EDIT_REDO  EDIT_SAVE  EDIT_SAVE_AS <name>  EDIT_CHECK
//   EDIT_PLAY  EDIT_PLAY_FROM x y z  EDIT_STOP  EDIT_PROVE
#pragma once

struct CommandTable;

extern const CommandTable editorCommands;
