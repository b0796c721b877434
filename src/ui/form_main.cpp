// TFormMain: building the window from its description, the constructor's start
// sequence, the command line and the start view.
#include "ui/form_main.h"

#include <cctype>
#include <string_view>

#include "config/xml_access.h"
#include "ui/form_desc.h"

// Does not own the window. The constructor stores its own address here, so with two windows alive
// the one built last is the one found.
TFormMain* FormMain = nullptr;

namespace {

using formdesc::Row;

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, and plain char may be signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The parent is looked up by name among the components built so far, so its row must come before
// the rows of its children. An unknown name, or a parent that is not a control, puts the control
// directly on the form.
TControl* ParentControl(TFormMain* form, const Row& row) {
  if (row.parent == "FormMain") return form;
  TComponent* parent = form->FindComponent(std::string(row.parent));
  return parent && parent->IsControl() ? static_cast<TControl*>(parent) : form;
}

// Sets the stored design of a visual control.
void ApplyControlRow(TControl* control, const Row& row) {
  using namespace formdesc;
  control->SetBounds(row.left, row.top, row.width, row.height);
  // Caption() yields the component name when the stored caption is nullptr; an empty string stays
  // an empty caption.
  if (KindShowsCaption(row.kind)) control->SetCaption(std::string(row.Caption()));
  control->SetHint(std::string(row.hint));
  control->SetShowHint(!row.hint.empty());
  if (row.flags & RedFont) control->SetFontColor(clRed);
  // Runs after the RedFont test, so a row carrying both flags ends up black.
  if (row.flags & StatusFont) {
    control->SetFontColor(clBlack);
    control->SetFontSize(10);
  }
  // The casts below rely on row.kind matching the real class. It does because MakeControl<T> gets
  // the row whose kind came from KindOf<T> at the same table position.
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
      // The first two arguments are both the minimum, so the bar starts at its lower end: a row
      // with range 0 to 9 gives SetParams(0, 0, 9).
      bar->SetParams(row.min, row.min, row.max);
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
      // The flag marks the exception, so a page row without flags shows its tab.
      static_cast<TTabSheet*>(control)->SetTabVisible((row.flags & TabHidden) == 0);
      break;
    case TComponentKind::SpeedButton:
      if (row.flags & Toggle) {
        auto* button = static_cast<TSpeedButton*>(control);
        button->SetGroupIndex(1);
        button->SetAllowAllUp(true);
      }
      break;
    case TComponentKind::Image:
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
T* MakeControl(TFormMain* form, const Row& row) {
  // The form is passed as owner, and the returned pointer is only a typed reference for the named
  // member; callers must not delete it.
  T* control = new T(form, std::string(row.name), ParentControl(form, row));
  ApplyControlRow(control, row);
  return control;
}

template <>
TTabSheet* MakeControl<TTabSheet>(TFormMain* form, const Row& row) {
  // A tab sheet needs a TPageControl, so the kind is checked before the cast; with another parent
  // the sheet gets a null page control. ParentControl falls back to the form, so its result can be
  // used without a null test.
  TControl* parent = ParentControl(form, row);
  auto* pageControl =
      parent->Kind() == TComponentKind::PageControl ? static_cast<TPageControl*>(parent) : nullptr;
  auto* page = new TTabSheet(form, std::string(row.name), pageControl);
  ApplyControlRow(page, row);
  return page;
}

template <>
TMainMenu* MakeControl<TMainMenu>(TFormMain* form, const Row& row) {
  // Only the name is taken from the row; bounds, caption and flags are not applied to the menu.
  return new TMainMenu(form, std::string(row.name));
}

TMenuItem* MakeMenuItem(TFormMain* form, const Row& row) {
  using namespace formdesc;
  // The parent is either the main menu or another item, and each case uses its own constructor. As
  // with controls, the parent's row has to come first, or the item is built with a null parent.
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
  // Radio state and group are set before the check mark, so SetChecked already sees the item in
  // its final group.
  item->SetRadioItem((row.flags & RadioItem) != 0);
  item->SetGroupIndex(row.groupIndex);
  item->SetVisible((row.flags & Hidden) == 0);
  item->SetEnabled((row.flags & Disabled) == 0);
  item->SetChecked((row.flags & Checked) != 0);
  return item;
}

TTimer* MakeTimer(TFormMain* form, const Row& row) {
  auto* timer = new TTimer(form, std::string(row.name));
  timer->SetInterval(row.min);
  timer->SetEnabled((row.flags & formdesc::Disabled) == 0);
  return timer;
}

template <class T>
T* MakeFileDialog(TFormMain* form, const Row& row) {
  auto* dialog = new T(form, std::string(row.name));
  dialog->SetTitle(std::string(row.Caption()));
  dialog->SetFilter(std::string(row.filter));
  dialog->SetDefaultExt(std::string(row.defaultExt));
  dialog->SetFileName(std::string(row.fileName));
  // Flags add to the base option: a row with MustExist ends with ofEnableSizing, ofPathMustExist
  // and ofFileMustExist.
  unsigned options = ofEnableSizing;
  if (row.flags & formdesc::MustExist) options |= ofPathMustExist | ofFileMustExist;
  if (row.flags & formdesc::OverwritePrompt) options |= ofOverwritePrompt | ofHideReadOnly;
  dialog->SetOptions(options);
  return dialog;
}

}  // namespace

TFormMain::TFormMain(TComponent* owner, const TStartContext& start) : TForm(owner, "FormMain") {
  FormMain = this;
  // A null start.dialogs leaves dialogs_ on the silentDialogs_ member, which keeps Dialogs()
  // valid. A supplied object is not owned and has to outlive its use by the window.
  if (start.dialogs) dialogs_ = start.dialogs;
  SetFileDialogProvider(dialogs_);
  dataFolders_ = start.dataFolders;

  // The window itself: white, centred, hints on; the controls from the description.
  SetClientSize(formdesc::kClientWidth, formdesc::kClientHeight);
  SetPosition(TPosition::poScreenCenter);
  SetColor(clWhite);
  SetShowHint(true);
  // The components must exist before WireEvents, which dereferences their pointers. Property
  // changes made while building therefore run no handler of this window.
  BuildComponents();
  WireEvents();

  // The text table starts with every text empty (texts_ is built that way).
  TimerTick->SetInterval(100);
  VariantName = "Kavelin VYX";
  // German is checked to match the default LanguageCode "DE". This has to precede ReadCommandLine,
  // otherwise the reset of Italienisch1 would undo the check mark set by the argument "I".
  Deutsch1->SetEnabled(true);
  Deutsch1->SetVisible(true);
  Deutsch1->SetChecked(true);
  Italienisch1->SetEnabled(true);
  Italienisch1->SetVisible(true);
  Italienisch1->SetChecked(false);

  // The order matters: the arguments set LanguageCode, VyxLayout and LogFileFlag, which the
  // following steps depend on, and StartView reports the error state left by LoadLanguage.
  ReadCommandLine(start.arguments);
  LoadLanguage(LanguageCode);
  LayoutReset();
  ApplyLogging();
  StartView();
}

TFormMain::~TFormMain() {
  // The test keeps a window that is destroyed late from clearing the pointer of a newer one.
  if (FormMain == this) FormMain = nullptr;
}

void TFormMain::BuildComponents() {
  const std::vector<Row>& rows = formdesc::Rows();
  // Each macro consumes exactly one row, so the first table entry takes rows[0], the second
  // rows[1], and so on. A macro that appends a row in BuildRows but does not advance i here, or
  // the reverse, would shift all later components onto wrong rows.
  std::size_t i = 0;
#define KAVO_CONTROL(Kind, Name, ...) Name = MakeControl<Kind>(this, rows[i++]);
#define KAVO_MENU(Name, ...) Name = MakeMenuItem(this, rows[i++]);
#define KAVO_TIMER(Name, ...) Name = MakeTimer(this, rows[i++]);
#define KAVO_FILEDIALOG(Kind, Name, ...) Name = MakeFileDialog<Kind>(this, rows[i++]);
#include "ui/form_main_layout.inc"
#undef KAVO_CONTROL
#undef KAVO_MENU
#undef KAVO_TIMER
#undef KAVO_FILEDIALOG
  // Alignment has no column in the table, so it is set by hand after the build.
  EditStatusBar->SetAlign(TAlign::alClient);
}

void TFormMain::WireEvents() {
  // "FormMain" in the event table means this window.
  TFormMain* const FormMain = this;
// The lambda captures this, so the components must not raise events after the window is gone.
#define KAVO_EVENT(Component, Event, Handler) \
  Component->Event = [this](TComponent* sender) { Handler(sender); };
// The key is forwarded by reference, so a change made by the handler reaches the code that raised
// the event.
#define KAVO_KEY_EVENT(Component, Handler) \
  Component->OnKeyPress = [this](TComponent* sender, char& key) { Handler(sender, key); };
#include "ui/form_events.inc"
#undef KAVO_EVENT
#undef KAVO_KEY_EVENT
}

// Arguments may come in any order and case, and unknown words are ignored. Each word must match as
// a whole, and the last language wins: "en" followed by "RU" leaves LanguageCode at "RU".
void TFormMain::ReadCommandLine(const std::vector<std::string>& arguments) {
  struct LanguageWord {
    const char* word;
    TMenuItem* item;  // nullptr: the menu stays as it is
  };
  // The item pointers are copied at the time of the call, so BuildComponents must have run. "DE"
  // needs no item because the constructor has already set up Deutsch1.
  const LanguageWord languages[] = {
      {"DE", nullptr},       {"EN", Englisch1},   {"RU", Russisch1},
      {"SP", Spanisch1},     {"F", Franzsisch1},  {"I", Italienisch1},
  };
  for (const std::string& argument : arguments) {
    const std::string word = UpperAscii(argument);
    if (word == "TEST") {
      VariantName = argument;  // as typed: "test" stays lower case
    } else if (word == "LOGFILE") {
      LogFileFlag = true;
    } else if (word == "ADVANCED") {
      VyxLayout = false;
    } else {
      for (const LanguageWord& language : languages) {
        if (word != language.word) continue;
        // Stores the table's spelling rather than the typed one, so "en" becomes "EN".
        LanguageCode = language.word;
        if (language.item) {
          language.item->SetEnabled(true);
          language.item->SetVisible(true);
          language.item->SetChecked(true);
        }
        break;
      }
    }
  }
}

void TFormMain::StartView() {
  // A nonzero latch here means the language load failed; the message goes to both the status line
  // and the trace.
  if (XmlErrorLatch != 0) {
    ShowStatus(" NOTE: languages.xml: " + languageErrorText_, clRed);
    AppendTrace("NOTE: languages.xml: " + languageErrorText_ + "\n");
  }
  PageControlMain->SetActivePage(TabSheetPC_COM);
  ComboBoxComPort->SetEnabled(true);
  SpeedButtonStart->SetEnabled(false);
  ButtonCOMRefresh->SetEnabled(true);
  ButtonNext->SetEnabled(true);
  ButtonPrev->SetEnabled(true);
  RichEditManualAnswer->Clear();
  // Skipped after an error so that the red set by ShowStatus stays visible.
  if (XmlErrorLatch == 0) EditStatusBar->SetColor(clWhite);
}

void TFormMain::ShowStatus(const std::string& text, TColor color) {
  // This is the colour of the control itself, not of its font, so clRed puts the message on a red
  // field.
  EditStatusBar->SetColor(color);
  EditStatusBar->SetText(text);
}

void TFormMain::AppendTrace(const std::string& text) {
  // The log file, once the dialogue opens one, receives the same text.
  RichEditDebug->Append(text);
}

void TFormMain::DebugOutput(const std::string& text) {
  // Calling an empty std::function throws std::bad_function_call, so without a listener the text
  // is dropped.
  if (OnDebugOutput) OnDebugOutput(text);
}
