/*
 * Turns colors into RGB values and component kinds into class names, and tells which kinds show a
 * caption. The functions keep no state and depend only on their argument.
 */
#include "controls/types.h"

// The top bit marks a system color, whose other bits are not red, green and blue parts.
bool IsSystemColor(TColor color) { return (color & 0x80000000u) != 0; }

std::uint32_t ColorToRGB(TColor color) {
  if (IsSystemColor(color)) {
    switch (color) {
      case clWindow: return 0xFFFFFF;
      case clWindowText: return 0x000000;
      case clBtnFace: return 0xF0F0F0;
      // System colors not listed above get the same grey as clBtnFace.
      default: return 0xF0F0F0;
    }
  }
  // Red sits in the lowest byte of a TColor but in the highest of the result, so the outer bytes
  // swap: 0x123456 becomes 0x563412. Bits above the lower 24 are dropped.
  const std::uint32_t r = color & 0xFF;
  const std::uint32_t g = (color >> 8) & 0xFF;
  const std::uint32_t b = (color >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

const char* KindName(TComponentKind kind) {
  switch (kind) {
    case TComponentKind::Form: return "TForm";
    case TComponentKind::Panel: return "TPanel";
    case TComponentKind::PageControl: return "TPageControl";
    case TComponentKind::TabSheet: return "TTabSheet";
    case TComponentKind::GroupBox: return "TGroupBox";
    case TComponentKind::Label: return "TLabel";
    case TComponentKind::Edit: return "TEdit";
    case TComponentKind::CheckBox: return "TCheckBox";
    case TComponentKind::RadioButton: return "TRadioButton";
    case TComponentKind::ScrollBar: return "TScrollBar";
    case TComponentKind::ComboBox: return "TComboBox";
    case TComponentKind::Button: return "TButton";
    case TComponentKind::SpeedButton: return "TSpeedButton";
    case TComponentKind::RichEdit: return "TRichEdit";
    case TComponentKind::Image: return "TImage";
    case TComponentKind::MainMenu: return "TMainMenu";
    case TComponentKind::MenuItem: return "TMenuItem";
    case TComponentKind::Timer: return "TTimer";
    case TComponentKind::OpenDialog: return "TOpenDialog";
    case TComponentKind::SaveDialog: return "TSaveDialog";
  }
  // Reached for a value that matches no case; callers get an empty string, not a null pointer.
  return "";
}

bool KindShowsCaption(TComponentKind kind) {
  switch (kind) {
    case TComponentKind::Label:
    case TComponentKind::Button:
    case TComponentKind::SpeedButton:
    case TComponentKind::CheckBox:
    case TComponentKind::RadioButton:
    case TComponentKind::GroupBox:
    case TComponentKind::TabSheet:
      return true;
    // A kind not listed above counts as showing no caption, so a new one that shows its caption
    // must be added to the list.
    default:
      return false;
  }
}
