// The stored design of the main window: one row per component, in component order.
//
// The rows live in the table files form_*.inc (one per page plus the frame, the menu and
// the non-visual components) as X-macro rows, so the same table gives
//   - TFormMain its typed members (EditAc, ButtonAc_W, ...),
//   - the row array below, from which the form is built and which the Qt view reads.
//
// Row macros (every table file uses only these):
//   KAVO_CONTROL(Kind, Name, Parent, Left, Top, Width, Height, Caption, Flags, MaxLength,
//                Min, Max, Hint)
//     Kind     class of the control (TEdit, TButton, ...)
//     Parent   the page, group box or panel that holds it; FormMain for the window itself
//     Caption  nullptr = the component's own name (what a control shows until it is given
//              a caption)
//     Flags    formdesc::Hidden | formdesc::Disabled | ...
//     MaxLength  text limit of edits and rich edits (0 = none)
//     Min, Max   range of scroll bars (the position starts at Min)
//     Hint     hint text of the description ("" = none)
//   KAVO_BAR_STEPS(Name, SmallChange, LargeChange)
//     follows the row of the scroll bar Name: the step of its arrows and arrow keys, and
//     of a click into its track (both 1 for a bar without such a row)
//   KAVO_MENU(Name, Parent, Caption, ShortCut, Flags, GroupIndex)
//     Parent   MainMenuProgrammer for a top-level menu, otherwise the parent item
//   KAVO_TIMER(Name, Interval, Flags)
//   KAVO_FILEDIALOG(Kind, Name, Title, Filter, DefaultExt, FileName, Flags)
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "controls/types.h"

namespace formdesc {

// Initial-property flags of a row.
enum : std::uint32_t {
  None = 0,
  Hidden = 1u << 0,       // Visible = false
  Disabled = 1u << 1,     // Enabled = false
  ReadOnly = 1u << 2,     // edits, rich edits
  Checked = 1u << 3,      // check boxes, radio buttons, menu items
  TabHidden = 1u << 4,    // pages: TabVisible = false
  NumbersOnly = 1u << 5,  // edits: the "numbers only" style (digits only)
  Vertical = 1u << 6,     // scroll bars
  RedFont = 1u << 7,      // font colour red
  StatusFont = 1u << 8,   // black, 10 points (the status line)
  Toggle = 1u << 9,       // speed button: allow-all-up, group 1 (stays down)
  RadioItem = 1u << 10,   // menu items of a radio group
  DropDownList = 1u << 11,  // combo boxes: the drop-down-list style
  MustExist = 1u << 12,     // open dialog: path and file must exist
  OverwritePrompt = 1u << 13,  // save dialog: ask before replacing, hide read-only box
};

// One row of the description, as the builder and the Qt view read it.
struct Row {
  TComponentKind kind;
  std::string_view name;
  std::string_view parent;   // "FormMain" for the window's own children
  int left, top, width, height;
  const char* caption;       // nullptr = the name
  std::uint32_t flags;
  int maxLength;
  int min, max;              // scroll bars; timer: Min = interval
  std::string_view hint;
  // menu items: short-cut text and radio group; dialogs: filter, default extension,
  // file name (title in caption)
  std::string_view shortCut, filter, defaultExt, fileName;
  int groupIndex;
  int smallChange = 1, largeChange = 1;  // scroll bars: arrow step and track step

  std::string_view Caption() const { return caption ? std::string_view(caption) : name; }
};

// Size of the window's client area and of the page control.
inline constexpr int kClientWidth = 685;
inline constexpr int kClientHeight = 529;
inline constexpr int kPageControlWidth = 669;
inline constexpr int kPageControlHeight = 425;
// Client area of one page inside the page control (below the tab row).
inline constexpr int kPageWidth = 661;
inline constexpr int kPageHeight = 397;

// All rows in component order.
const std::vector<Row>& Rows();

// The row of a component, or nullptr.
const Row* FindRow(std::string_view name);

}  // namespace formdesc
