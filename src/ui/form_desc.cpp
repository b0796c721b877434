/*
 * Expands the layout table form_main_layout.inc into a vector of Row and serves that vector as a
 * read-only table that can be searched by name. Each control, menu, timer and dialog macro appends
 * one Row, while the steps macro only amends the row appended last. The order of the rows is a
 * contract: TFormMain expands the same table with its own macros and picks rows by position. The
 * vector is built on the first call of Rows and then shared, so pointers from FindRow stay valid
 * until the program's statics are destroyed.
 */
#include "ui/form_desc.h"

#include <stdexcept>
#include <string>

#include "controls/controls.h"

namespace formdesc {
namespace {

// Declared without a body, so a control class used in the table without a specialization below
// breaks the build instead of getting a wrong kind.
template <class T> constexpr TComponentKind KindOf();
template <> constexpr TComponentKind KindOf<TLabel>() { return TComponentKind::Label; }
template <> constexpr TComponentKind KindOf<TEdit>() { return TComponentKind::Edit; }
template <> constexpr TComponentKind KindOf<TButton>() { return TComponentKind::Button; }
template <> constexpr TComponentKind KindOf<TSpeedButton>() { return TComponentKind::SpeedButton; }
template <> constexpr TComponentKind KindOf<TCheckBox>() { return TComponentKind::CheckBox; }
template <> constexpr TComponentKind KindOf<TRadioButton>() { return TComponentKind::RadioButton; }
template <> constexpr TComponentKind KindOf<TScrollBar>() { return TComponentKind::ScrollBar; }
template <> constexpr TComponentKind KindOf<TComboBox>() { return TComponentKind::ComboBox; }
template <> constexpr TComponentKind KindOf<TGroupBox>() { return TComponentKind::GroupBox; }
template <> constexpr TComponentKind KindOf<TTabSheet>() { return TComponentKind::TabSheet; }
template <> constexpr TComponentKind KindOf<TPageControl>() { return TComponentKind::PageControl; }
template <> constexpr TComponentKind KindOf<TPanel>() { return TComponentKind::Panel; }
template <> constexpr TComponentKind KindOf<TRichEdit>() { return TComponentKind::RichEdit; }
template <> constexpr TComponentKind KindOf<TImage>() { return TComponentKind::Image; }
template <> constexpr TComponentKind KindOf<TMainMenu>() { return TComponentKind::MainMenu; }
template <> constexpr TComponentKind KindOf<TOpenDialog>() { return TComponentKind::OpenDialog; }
template <> constexpr TComponentKind KindOf<TSaveDialog>() { return TComponentKind::SaveDialog; }

// A steps row belongs to the scroll bar row just before it.
void SetBarSteps(std::vector<Row>& rows, std::string_view name, int small, int large) {
  // The empty test comes first because back() on an empty vector is undefined. Name and kind must
  // both match, so a steps entry placed one row too late throws while the table is being built.
  if (rows.empty() || rows.back().name != name || rows.back().kind != TComponentKind::ScrollBar) {
    throw std::logic_error("KAVO_BAR_STEPS(" + std::string(name) +
                           ") does not follow the row of that scroll bar");
  }
  // Replaces the defaults of 1 and 1, which every appended row gets because its initializer list
  // stops at groupIndex.
  rows.back().smallChange = small;
  rows.back().largeChange = large;
}

std::vector<Row> BuildRows() {
  std::vector<Row> rows;
// The # operator turns names into string literals, which live for the whole program, so the
// string_view members never dangle.
#define KAVO_CONTROL(Kind, Name, Parent, L, T, W, H, Caption, Flags, MaxL, Min, Max, Hint) \
  rows.push_back(Row{KindOf<Kind>(), #Name, #Parent, L, T, W, H, Caption, Flags, MaxL, Min, Max,  \
                     Hint, "", "", "", "", 0});
#define KAVO_MENU(Name, Parent, Caption, ShortCut, Flags, Group)                              \
  rows.push_back(Row{TComponentKind::MenuItem, #Name, #Parent, 0, 0, 0, 0, Caption, Flags, 0, 0, \
                     0, "", ShortCut, "", "", "", Group});
// The interval fills both min and max; MakeTimer reads it back from min.
#define KAVO_TIMER(Name, Interval, Flags)                                                      \
  rows.push_back(Row{TComponentKind::Timer, #Name, "FormMain", 0, 0, 0, 0, "", Flags, 0,       \
                     Interval, Interval, "", "", "", "", "", 0});
// The dialog title travels in the caption column, so a nullptr title falls back to the component
// name through Caption().
#define KAVO_FILEDIALOG(Kind, Name, Title, Filter, Ext, FileName, Flags)                       \
  rows.push_back(Row{KindOf<Kind>(), #Name, "FormMain", 0, 0, 0, 0, Title, Flags, 0, 0, 0, "",  \
                     "", Filter, Ext, FileName, 0});
#define KAVO_BAR_STEPS(Name, Small, Large) SetBarSteps(rows, #Name, Small, Large);
  using namespace formdesc;
#include "ui/form_main_layout.inc"
#undef KAVO_BAR_STEPS
#undef KAVO_CONTROL
#undef KAVO_MENU
#undef KAVO_TIMER
#undef KAVO_FILEDIALOG
  return rows;
}

}  // namespace

const std::vector<Row>& Rows() {
  // Initialised once, even with several threads calling. If BuildRows throws, the static stays
  // uninitialised and the next call builds again.
  static const std::vector<Row> rows = BuildRows();
  return rows;
}

const Row* FindRow(std::string_view name) {
  // A linear, case-sensitive scan; with duplicate names the first row wins.
  for (const Row& row : Rows()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace formdesc
