// The configuration file's element table: one element per editor value, in document
// order, with the control of each layout that holds it, and the order in which the
// load and template commands apply them.
//
// A file mirrors the editors, not the handset's registers: each value is the
// editor's text or state as it stands, without range checks or conversion.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ui/main_controls.h"

/// How an element's value encodes its control.
enum class TConfigKind {
  Text,   ///< the edit's text exactly
  Flag,   ///< "true" when the box or radio button is checked, "false" otherwise
  Index,  ///< the list's selected entry in decimal, -1 for none
  Word,   ///< the options word as four upper-case hex digits, kept in a hidden edit
};

/// The control that holds an element's value; monostate where a layout has none.
using TConfigControl =
    std::variant<std::monostate, TEdit* TMainControls::*, TCheckBox* TMainControls::*,
                 TRadioButton* TMainControls::*, TComboBox* TMainControls::*>;

struct TConfigElement {
  const char* name;
  TConfigKind kind;
  /// The control in the standard layout and in the Vyx layout (often the same).
  TConfigControl standard;
  TConfigControl vyx;
  /// The template command applies it; the load command applies every element.
  bool inTemplate;
  /// The value is a secret (the access code, the PIN): the file holds it, since a
  /// restore needs it, but no message, report or log shows it.
  bool secret = false;
  /// Written only by its own write button (the PC number): write all leaves it, read
  /// all does not read it back, so a write of a file never counts it as verified.
  bool ownButtonOnly = false;
};

/// Whether write all writes the element of that name (every element but those written
/// by their own button only); true for an unknown name.
bool IsWrittenByWriteAll(std::string_view name);

/// Whether the element of that name holds a secret; false for an unknown name.
bool IsSecretElement(std::string_view name);

/// The value as messages show it: a secret element's value as one star per character.
std::string ShownElementValue(std::string_view name, const std::string& value);

/// All elements, in document order: 52, of which the Vyx layout has 51.
extern const std::array<TConfigElement, 52> kConfigElements;

/// The element of that name (as written in the table), or nullptr.
const TConfigElement* FindConfigElement(std::string_view name);

/// The control of an element in a layout (monostate when that layout has none).
inline const TConfigControl& ControlOf(const TConfigElement& element, bool vyxLayout) {
  return vyxLayout ? element.vyx : element.standard;
}

/// The control itself; nullptr for monostate.
const TControl* ControlPointer(const TMainControls& c, const TConfigControl& control);

/// One step of the load and template commands: an element, or one of the two steps
/// that read what the editors hold at that point.
struct TLoadStep {
  enum class Kind { Element, FeaturePack, OptionBoxes };
  Kind kind;
  const char* element = nullptr;  ///< for Kind::Element
};

/// The load command's steps in their order (the order in which the editors' change
/// handling has to run). The template command takes the same steps without the
/// elements that are not in the template and without the feature-pack step.
std::span<const TLoadStep> LoadSteps();
