/*
 * Ties each value name of a configuration file to the main-window controls that hold it, and fixes
 * the sequence in which loading fills them. Saving and checking a file walk the element table,
 * while applying one walks the step list and looks up each step's row by name. The questions about
 * a name, such as whether its value is masked, go through that same lookup. The rows hold pointers
 * to members, not controls, so a control is reached only once a TMainControls object is supplied.
 * All of the data is constant.
 */
#include "config/config_elements.h"

#include <type_traits>

namespace {

using C = TMainControls;
using K = TConfigKind;

// Element rows: the same control in both layouts, or one each.
constexpr TConfigElement Both(const char* name, K kind, TConfigControl control, bool inTemplate) {
  // The flags left out here, secret and ownButtonOnly, keep their default of false.
  return {name, kind, control, control, inTemplate};
}
// Passing monostate for a layout marks the element as absent there: saving writes no entry for it
// and applying skips it, as with cb_dial_pause in the Vyx layout.
constexpr TConfigElement Each(const char* name, K kind, TConfigControl standard,
                              TConfigControl vyx, bool inTemplate) {
  return {name, kind, standard, vyx, inTemplate};
}

// A secret element: the same control in both layouts, in the template.
constexpr TConfigElement Secret(const char* name, TConfigControl control) {
  return {name, K::Text, control, control, true, true};
}

// An element written only by its own write button: the same control in both layouts,
// in the template.
constexpr TConfigElement OwnButtonOnly(const char* name, TConfigControl control) {
  // The three flags are positional: inTemplate, secret, ownButtonOnly. All are bool, so reordering
  // those fields in the struct would still compile but change what the rows mean.
  return {name, K::Text, control, control, true, false, true};
}

}  // namespace

// Row order decides the order of entries in a saved file, not the order of loading. The array size
// must match the number of rows: one too many fails to compile, while one too few leaves a last
// row with a null name, which the lookup would then compare against.
const std::array<TConfigElement, 52> kConfigElements = {{
    Each("serialnumber", K::Text, &C::EditSerialNumber, &C::EditSerialNumberVyx, false),
    Each("firmware", K::Text, &C::EditFirmware, &C::EditFirmwareVyx, false),
    Both("feature_package", K::Text, &C::EditFeaturePack, false),
    Both("pre_alarm", K::Text, &C::EditPreAlarm, true),
    Both("spkr_gain", K::Text, &C::EditNiveau, true),
    Both("beep_volume", K::Text, &C::EditBeep, true),
    Both("mic_gain", K::Text, &C::EditMic, true),
    Both("mic_autogain", K::Flag, &C::CheckBoxMic, true),
    Both("dtmf_protocol", K::Flag, &C::CheckBoxTKProtokoll, true),
    Both("BS_quantity", K::Text, &C::EditTK_BS_Anzahl, true),
    Both("BS_width", K::Text, &C::EditTK_BS_Laenge, true),
    Both("dtmf_pulse", K::Text, &C::EditTK_DTMF_On, true),
    Both("dtmf_pause", K::Text, &C::EditTK_DTMF_Off, true),
    Both("dtmf_volume", K::Text, &C::EditTK_DTMF_Vol, true),
    Both("ring_type", K::Index, &C::ComboBoxRingType, true),
    Both("group_ring", K::Flag, &C::CheckBoxGroupRing, true),
    Secret("pin", &C::EditPin),
    Secret("ac", &C::EditAc),
    Both("cb_ac_factory", K::Flag, &C::CheckBoxACFactory, true),
    Both("lsvol", K::Text, &C::EditLsVol, true),
    Both("sigvol", K::Text, &C::EditSigVol, true),
    Both("cb_range_off", K::Flag, &C::CheckBoxRangeOff, true),
    Both("rangeal", K::Text, &C::EditRangeAl, true),
    Both("rangerssi", K::Text, &C::EditRangeRssi, true),
    Each("phrase", K::Text, &C::EditPhrase, &C::EditPhraseVyx, true),
    Each("alarmnr", K::Text, &C::EditAlarmNr, &C::EditAlarmNrVyx, true),
    Each("cb_alarm_no", K::Flag, &C::CheckBoxAlarmNr, &C::CheckBoxAlarmNrVyx, true),
    Each("cb_dial_pause", K::Flag, &C::CheckBoxDialPause, std::monostate{}, true),
    Both("cb_sari_off", K::Flag, &C::CheckBoxSariOff, true),
    Both("showsari", K::Text, &C::ShowSARI, true),
    Both("editpark", K::Text, &C::EditPark, false),
    Both("editparklen", K::Text, &C::EditParkLen, false),
    Both("editparkcs", K::Text, &C::EditParkCS, false),
    Both("optionsMorvan", K::Word, &C::EditOptionsMorvan, true),
    Both("shockssecMorvan", K::Text, &C::EditShocksSecMorvan, true),
    Both("horizontalsec", K::Text, &C::EditHorizontalSec, true),
    Both("cb_shocks1", K::Flag, &C::CheckBoxShocks1, true),
    Both("cb_shocks2", K::Flag, &C::CheckBoxShocks2, true),
    Both("cb_horizontal", K::Flag, &C::CheckBoxHorizontal, true),
    Both("cb_accelerometer", K::Flag, &C::CheckBoxAccelerometer, true),
    Each("busynoone", K::Text, &C::EditBusyNoOne, &C::EditBusyNoOneVyx, true),
    Each("busynotwo", K::Text, &C::EditBusyNoTwo, &C::EditBusyNoTwoVyx, true),
    Each("busynothree", K::Text, &C::EditBusyNoThree, &C::EditBusyNoThreeVyx, true),
    Each("busynofour", K::Text, &C::EditBusyNoFour, &C::EditBusyNoFourVyx, true),
    Both("busytimer", K::Text, &C::EditBusyTimer, true),
    OwnButtonOnly("pcnummer", &C::EditPCNummer),
    Both("rb_offhook_0", K::Flag, &C::RadioButtonOffHook_0, true),
    Both("rb_offhook_1", K::Flag, &C::RadioButtonOffHook_1, true),
    Both("rb_offhook_2", K::Flag, &C::RadioButtonOffHook_2, true),
    Both("rb_offhook_3", K::Flag, &C::RadioButtonOffHook_3, true),
    Both("cb_confirmation", K::Flag, &C::CheckBoxConfirmation, true),
    Both("onhook", K::Text, &C::EditOnHook, true),
}};

// The match is exact and case-sensitive, so "bs_width" does not find "BS_width". The result points
// into the constant table, so callers never free it.
const TConfigElement* FindConfigElement(std::string_view name) {
  for (const TConfigElement& element : kConfigElements) {
    if (name == element.name) return &element;
  }
  return nullptr;
}

namespace {

// The name must match a table row exactly, because TConfigFiles::Apply dereferences the lookup
// result for each element step without a null check.
constexpr TLoadStep E(const char* name) { return {TLoadStep::Kind::Element, name}; }

// The identity first, then the audio and protocol settings; the feature pack decides
// about the Tramveko page; then the subscription, number and range settings up to the
// options word, whose boxes are set before the sensors, the busy numbers and the
// off-hook behaviour follow.
constexpr TLoadStep kLoadSteps[] = {
    E("serialnumber"), E("firmware"), E("feature_package"), E("pre_alarm"),
    E("spkr_gain"), E("beep_volume"), E("mic_autogain"), E("mic_gain"), E("ring_type"),
    E("group_ring"), E("dtmf_protocol"), E("BS_quantity"), E("BS_width"), E("dtmf_pulse"),
    E("dtmf_pause"), E("dtmf_volume"),
    {TLoadStep::Kind::FeaturePack},
    E("pin"), E("ac"), E("cb_ac_factory"), E("lsvol"), E("sigvol"), E("cb_range_off"),
    E("rangeal"), E("rangerssi"), E("phrase"), E("alarmnr"), E("cb_alarm_no"),
    E("cb_dial_pause"), E("cb_sari_off"), E("showsari"), E("editpark"), E("editparklen"),
    E("editparkcs"), E("optionsMorvan"),
    {TLoadStep::Kind::OptionBoxes},
    E("shockssecMorvan"), E("horizontalsec"), E("busynoone"), E("busynotwo"),
    E("busynothree"), E("busynofour"), E("busytimer"), E("cb_shocks1"), E("cb_shocks2"),
    E("cb_horizontal"), E("cb_accelerometer"), E("pcnummer"), E("rb_offhook_0"),
    E("rb_offhook_1"), E("rb_offhook_2"), E("rb_offhook_3"), E("cb_confirmation"),
    E("onhook"),
};

}  // namespace

// Two positions matter: feature_package must come before the FeaturePack step and optionsMorvan
// before OptionBoxes, since those steps read the edits just filled. A table row without a step
// here would be saved but never loaded.
std::span<const TLoadStep> LoadSteps() { return kLoadSteps; }

bool IsWrittenByWriteAll(std::string_view name) {
  const TConfigElement* element = FindConfigElement(name);
  // The null test comes first, so an unknown name yields true without touching the pointer.
  return element == nullptr || !element->ownButtonOnly;
}

bool IsSecretElement(std::string_view name) {
  const TConfigElement* element = FindConfigElement(name);
  return element != nullptr && element->secret;
}

std::string ShownElementValue(std::string_view name, const std::string& value) {
  // The length stays visible: a secret "1234" is shown as "****". A name not in the table counts
  // as not secret, so its value comes back unchanged.
  return IsSecretElement(name) ? std::string(value.size(), '*') : value;
}

const TControl* ControlPointer(const TMainControls& c, const TConfigControl& control) {
  // The lambda is instantiated once per alternative. Its explicit return type gives the different
  // control types the one common result that std::visit requires.
  return std::visit(
      [&c](auto member) -> const TControl* {
        // This has to be decided at compile time, because c.*member would not compile for
        // monostate.
        if constexpr (std::is_same_v<decltype(member), std::monostate>) {
          return nullptr;
        } else {
          return c.*member;
        }
      },
      control);
}
