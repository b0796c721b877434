// Building the window's components from the form description.
#include "ui/main_controls.h"

#include <string>

#include "ui/form_desc.h"

namespace {

using formdesc::Row;

// Looks the parent up by name among the components built so far, so a parent's row has to come
// before the rows of its children. A parent that is not found, or is not a visual control, is
// replaced by the form itself.
TControl* ParentControl(TForm* form, const Row& row) {
  if (row.parent == "FormMain") return form;
  TComponent* parent = form->FindComponent(std::string(row.parent));
  return parent && parent->IsControl() ? static_cast<TControl*>(parent) : form;
}

// Sets the stored design of a visual control.
void ApplyControlRow(TControl* control, const Row& row) {
  using namespace formdesc;
  control->SetBounds(row.left, row.top, row.width, row.height);
  if (KindShowsCaption(row.kind)) control->SetCaption(std::string(row.Caption()));
  control->SetHint(std::string(row.hint));
  control->SetShowHint(!row.hint.empty());
  if (row.flags & RedFont) control->SetFontColor(clRed);
  // Comes after RedFont, so a row with both flags ends up black at size 10.
  if (row.flags & StatusFont) {
    control->SetFontColor(clBlack);
    control->SetFontSize(10);
  }
  // The casts below are unchecked: row.kind has to match the class the control was created with.
  switch (row.kind) {
    case TComponentKind::Edit: {
      auto* edit = static_cast<TEdit*>(control);
      edit->SetColor(clWindow);
      edit->SetMaxLength(row.maxLength);
      edit->SetReadOnly((row.flags & ReadOnly) != 0);
      edit->SetNumbersOnly((row.flags & NumbersOnly) != 0);
      break;
    }
    case TComponentKind::RichEdit: {
      auto* rich = static_cast<TRichEdit*>(control);
      rich->SetColor(clWindow);
      rich->SetMaxLength(row.maxLength);
      rich->SetReadOnly((row.flags & ReadOnly) != 0);
      break;
    }
    case TComponentKind::ComboBox:
      control->SetColor(clWindow);
      break;
    case TComponentKind::ScrollBar: {
      auto* bar = static_cast<TScrollBar*>(control);
      // row.min is both the starting position and the lower bound, so the bar starts at its
      // minimum.
      bar->SetParams(row.min, row.min, row.max);
      bar->SetSmallChange(row.smallChange);
      bar->SetLargeChange(row.largeChange);
      bar->SetScrollKind((row.flags & Vertical) ? TScrollBarKind::sbVertical
                                                : TScrollBarKind::sbHorizontal);
      break;
    }
    case TComponentKind::CheckBox:
      static_cast<TCheckBox*>(control)->SetChecked((row.flags & Checked) != 0);
      break;
    case TComponentKind::RadioButton:
      static_cast<TRadioButton*>(control)->SetChecked((row.flags & Checked) != 0);
      break;
    case TComponentKind::TabSheet:
      static_cast<TTabSheet*>(control)->SetTabVisible((row.flags & TabHidden) == 0);
      break;
    case TComponentKind::SpeedButton:
      // A speed button latches only in a non-zero group, and AllowAllUp lets a second click
      // release it.
      if (row.flags & Toggle) {
        auto* button = static_cast<TSpeedButton*>(control);
        button->SetGroupIndex(1);
        button->SetAllowAllUp(true);
      }
      break;
    case TComponentKind::Image:
      // The picture is requested under the component's own name, so renaming an image in its row
      // also changes which picture it asks for.
      static_cast<TImage*>(control)->SetPictureName(std::string(row.name));
      break;
    default:
      break;
  }
  // Last: moving a scroll bar into its range enables it, as the platform's bar does.
  control->SetVisible((row.flags & Hidden) == 0);
  control->SetEnabled((row.flags & Disabled) == 0);
}

template <class T>
T* MakeControl(TForm* form, const Row& row) {
  T* control = new T(form, std::string(row.name), ParentControl(form, row));
  ApplyControlRow(control, row);
  return control;
}

// A page is constructed with its page control rather than with a general parent. If the parent
// found is of another kind, the page gets a null page control and is still built and filled from
// its row.
template <>
TTabSheet* MakeControl<TTabSheet>(TForm* form, const Row& row) {
  TControl* parent = ParentControl(form, row);
  auto* pageControl =
      parent->Kind() == TComponentKind::PageControl ? static_cast<TPageControl*>(parent) : nullptr;
  auto* page = new TTabSheet(form, std::string(row.name), pageControl);
  ApplyControlRow(page, row);
  return page;
}

// A main menu is not a visual control, so it takes only its name from the row and skips
// ApplyControlRow.
template <>
TMainMenu* MakeControl<TMainMenu>(TForm* form, const Row& row) {
  return new TMainMenu(form, std::string(row.name));
}

// An item hangs either directly under the main menu or under another item, depending on the kind
// of the parent found. With neither, it is created with a null parent item; the cast on nullptr
// selects the constructor that takes a TMenuItem.
TMenuItem* MakeMenuItem(TForm* form, const Row& row) {
  using namespace formdesc;
  TComponent* parent = form->FindComponent(std::string(row.parent));
  TMenuItem* item = nullptr;
  if (parent && parent->Kind() == TComponentKind::MainMenu) {
    item = new TMenuItem(form, std::string(row.name), static_cast<TMainMenu*>(parent));
  } else {
    item = new TMenuItem(form, std::string(row.name),
                         parent && parent->Kind() == TComponentKind::MenuItem
                             ? static_cast<TMenuItem*>(parent)
                             : static_cast<TMenuItem*>(nullptr));
  }
  item->SetCaption(std::string(row.Caption()));
  item->SetShortCut(std::string(row.shortCut));
  item->SetRadioItem((row.flags & RadioItem) != 0);
  item->SetGroupIndex(row.groupIndex);
  item->SetVisible((row.flags & Hidden) == 0);
  item->SetEnabled((row.flags & Disabled) == 0);
  // Set after the radio flag and the group index, so that a radio item already belongs to its
  // group when it is checked.
  item->SetChecked((row.flags & Checked) != 0);
  return item;
}

TTimer* MakeTimer(TForm* form, const Row& row) {
  auto* timer = new TTimer(form, std::string(row.name));
  // For a timer row, min holds the interval. It is set before enabling, so a timer that starts at
  // once runs with its own period.
  timer->SetInterval(row.min);
  timer->SetEnabled((row.flags & formdesc::Disabled) == 0);
  return timer;
}

template <class T>
T* MakeFileDialog(TForm* form, const Row& row) {
  auto* dialog = new T(form, std::string(row.name));
  dialog->SetTitle(std::string(row.Caption()));
  dialog->SetFilter(std::string(row.filter));
  dialog->SetDefaultExt(std::string(row.defaultExt));
  dialog->SetFileName(std::string(row.fileName));
  // The flags add to each other: a row with only MustExist gets ofEnableSizing, ofPathMustExist
  // and ofFileMustExist, and one with neither flag just ofEnableSizing.
  unsigned options = ofEnableSizing;
  if (row.flags & formdesc::MustExist) options |= ofPathMustExist | ofFileMustExist;
  if (row.flags & formdesc::OverwritePrompt) options |= ofOverwritePrompt | ofHideReadOnly;
  dialog->SetOptions(options);
  return dialog;
}

}  // namespace

// Expands the layout list into one creation statement per entry, each taking the next row. Entries
// and rows are matched by position alone, so both need the same order and length: the third
// creating entry gets rows[2], whatever name that row carries.
void BuildMainControls(TForm& form, TMainControls& controls) {
  const std::vector<Row>& rows = formdesc::Rows();
  TForm* const owner = &form;
  std::size_t i = 0;
#define KAVO_CONTROL(Kind, Name, ...) controls.Name = MakeControl<Kind>(owner, rows[i++]);
#define KAVO_MENU(Name, ...) controls.Name = MakeMenuItem(owner, rows[i++]);
#define KAVO_TIMER(Name, ...) controls.Name = MakeTimer(owner, rows[i++]);
#define KAVO_FILEDIALOG(Kind, Name, ...) controls.Name = MakeFileDialog<Kind>(owner, rows[i++]);
// Expands to nothing, so such an entry creates no component and leaves i where it is; consuming a
// row here would shift every later component.
#define KAVO_BAR_STEPS(...)
#include "ui/form_main_layout.inc"
#undef KAVO_BAR_STEPS
#undef KAVO_CONTROL
#undef KAVO_MENU
#undef KAVO_TIMER
#undef KAVO_FILEDIALOG
  // The status line fills its panel.
  controls.EditStatusBar->SetAlign(TAlign::alClient);
}
