#pragma once
// Small value types shared by every control: colours, fonts, geometry, kinds and
// the handler signatures.

#include <cstdint>
#include <functional>
#include <string>

class TComponent;

/// A colour in the classic 0x00BBGGRR layout. Values with bit 31 set are system
/// colours (the view maps them to its palette; ColorToRGB gives fixed defaults).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
/// System colours: the window background of edits, its text, and the face of buttons.
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

/// True for the system colours above (the view should use its palette for them).
bool IsSystemColor(TColor color);
/// The colour as 0xRRGGBB; system colours map to conventional defaults
/// (window white, window text black, button face light grey).
std::uint32_t ColorToRGB(TColor color);

/// The font of a control. Size is in points.
struct TFont {
  std::string Name = "Tahoma";
  int Size = 8;
  TColor Color = clWindowText;
  bool Bold = false;
};

/// Position and size in pixels, relative to the parent control's client area.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TBounds&) const = default;
};

/// How a control fills its parent (alClient fills it, alBottom docks at the bottom, ...).
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// Horizontal text alignment of labels.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

/// Every kind of component the window is made of. The language load and the
/// layout reset treat components by kind, and the view creates one widget per kind.
enum class TComponentKind {
  Form,
  Panel,
  PageControl,
  TabSheet,
  GroupBox,
  Label,
  Edit,
  CheckBox,
  RadioButton,
  ScrollBar,
  ComboBox,
  Button,
  SpeedButton,
  RichEdit,
  Image,
  MainMenu,
  MenuItem,
  Timer,
  OpenDialog,
  SaveDialog,
};

/// The class name of a kind, e.g. "TEdit"; "" for a value outside the enum.
const char* KindName(TComponentKind kind);

/// True for the kinds that show their caption as text: labels, buttons, speed
/// buttons, check boxes, radio buttons, group boxes and pages.
bool KindShowsCaption(TComponentKind kind);

/// Change and click handlers.
using TNotifyEvent = std::function<void(TComponent* sender)>;
/// Key filter of an edit: may change the key or set it to 0 to swallow it.
using TKeyPressEvent = std::function<void(TComponent* sender, char& key)>;
/// Close question of a form: set canClose to false to keep the window open.
using TCloseQueryEvent = std::function<void(TComponent* sender, bool& canClose)>;
