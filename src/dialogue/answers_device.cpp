/*
 * Shows the battery, temperature and feature pack answers and adapts the pages to the pack a
 * handset holds. All three depend on an earlier firmware answer: Battery uses the low-voltage mark
 * it left in run_, the other two look at the second character of the firmware editor's text.
 * FeaturePack first puts the controls into a basic state, then opens what the pack allows, and
 * passes a read-all or write-all run on. Battery ends such a run instead.
 */
#include "dialogue/answers.h"

#include <cstdint>
#include <initializer_list>
#include <span>

#include "dialogue/answer_text.h"
#include "dialogue/command_set.h"
#include "ui/text_keys.h"

using command_set::TCommandId;
using dialogue_text::Format;

// ---- Battery, temperature, feature pack. ----

bool TAnswers::Battery(const TAnswerLine& line) {
  const auto battery = command_set::DecodeBattery(line);
  if (!battery) return false;
  const std::string& field = battery->field;
  const long millivolts = battery->millivolts;
  struct Level {
    long from;  // this level from these millivolts up
    TColor color;
    std::string_view text, hint;
  };
  // Both tables run from the highest threshold down, because the loop takes the first row that
  // fits. With 3700 mV the row for 3851 fails and the one for 3601 matches, giving yellow; in
  // another order a low threshold would hide the higher ones.
  static constexpr Level kNormal[] = {
      {3851, clLime, text_key::labelStatus22, text_key::labelStatus22Hint},
      {3601, clYellow, text_key::labelStatus23, text_key::labelStatus23Hint},
      {0, clRed, text_key::labelStatus24, text_key::labelStatus24Hint},
  };
  static constexpr Level kLowVoltage[] = {
      {2801, clLime, text_key::labelStatus25, text_key::labelStatus25Hint},
      {2601, clYellow, text_key::labelStatus26, text_key::labelStatus26Hint},
      {2401, clRed, text_key::labelStatus27, text_key::labelStatus27Hint},
      {0, clFuchsia, text_key::labelStatus28, text_key::labelStatus28Hint},
  };
  const bool low = run_.LowVoltageHandset;
  // The lowest level is preset for a value that no row matches, which can only be one below 0.
  const Level* level = low ? &kLowVoltage[3] : &kNormal[2];
  // The tables differ in length, so both are turned into spans to give the conditional one type.
  for (const Level& l : low ? std::span<const Level>(kLowVoltage) : std::span<const Level>(kNormal)) {
    if (millivolts >= l.from) {
      level = &l;
      break;
    }
  }
  const std::string& word = language_.Text(low ? text_key::LabelBatterie : text_key::LabelAkku);
  std::string shown = field;
  // Only the copy for display gets a blank as its fifth character; the level was chosen from the
  // decoded millivolts.
  if (shown.size() > 4) shown[4] = ' ';
  // The text keys are kept rather than the words, so that they do not depend on the language now
  // chosen.
  state_.BatteryShown = {std::string(low ? text_key::LabelBatterie : text_key::LabelAkku),
                         std::string(level->text), std::string(level->hint)};
  if (state_.VyxLayout) {
    c_.LabelBatteryVyx->SetCaption(word + " " + language_.Text(level->text));
    c_.LabelBattLevelVyxHint->SetCaption(language_.Text(level->hint));
    c_.EditBatteryVyx->SetColor(level->color);
    c_.EditBatteryVyx->SetText(shown);
    c_.ButtonBatteryVyx_R->SetEnabled(false);
  } else {
    c_.LabelBattery->SetCaption(word);
    c_.LabelBatteryLevel->SetCaption(language_.Text(level->text));
    c_.LabelBattLevelHint->SetCaption(language_.Text(level->hint));
    c_.EditBattery->SetColor(level->color);
    c_.EditBattery->SetText(shown);
    c_.ButtonBattery_R->SetEnabled(false);
  }
  // The battery is the last read of a run.
  if (run_.ReadAllStep > 0) {
    // With a read-all under way only its step is cleared; the write budget is looked at when there
    // is none.
    run_.ReadAllStep = 0;
  } else if (run_.WriteAllBudget > 0) {
    run_.WriteAllBudget = 0;
  }
  return false;
}

bool TAnswers::Temperature(const TAnswerLine& line) {
  constexpr const char* kNotAvailable = "not available!";
  if (!line.Ok()) {
    c_.EditTemperature->SetText(kNotAvailable);
    return false;
  }
  const std::string& firmware = c_.EditFirmware->Text();
  // An empty or one-character firmware text counts as not '4'.
  const bool firmware4 = firmware.size() >= 2 && firmware[1] == '4';
  const std::optional<long> degrees = command_set::DecodeTemperature(line, firmware4);
  if (firmware4) {
    // With firmware '4' an undecodable answer replaces the old value by the message; with others
    // the editor keeps what it showed.
    c_.EditTemperature->SetText(degrees ? Format("%2ld", *degrees) : std::string(kNotAvailable));
  } else if (degrees) {
    c_.EditTemperature->SetText(Format("%3ld", *degrees));
  }
  return false;
}

bool TAnswers::FeaturePack(const TAnswerLine& line) {
  const auto featurePack = command_set::Decode<command_set::TFeaturePack>(line);
  if (!featurePack) return false;
  const bool vyx = state_.VyxLayout;
  // 1. Everything as for a handset without a pack; the pack opens what it holds.
  c_.EditFeaturePack->SetText(featurePack->text);
  // Emptying the list also matters for a repeated read, since the branches below only add entries.
  c_.ComboBoxFeaturePack->Clear();
  c_.ComboBoxFeaturePack->SetEnabled(false);
  c_.ButtonFeaturePack_R->SetEnabled(false);
  c_.ButtonFeaturePack_W->SetVisible(false);
  c_.ButtonFeaturePack_W->SetEnabled(false);
  c_.EditFeaturePack->SetEnabled(false);
  c_.TabSheetTramveko->SetTabVisible(false);
  // In the Vyx layout the visibility of this page is left as it is.
  if (!vyx) c_.TabSheetMORVAN->SetTabVisible(true);
  c_.TabSheetMORVAN->SetEnabled(true);
  c_.GroupBoxBusyHandling->SetVisible(true);
  c_.CheckBoxConfirmation->SetVisible(true);
  c_.CheckBoxConfirmation->SetEnabled(true);
  for (TCheckBox* box : {c_.CheckBoxBeacon, c_.CheckBoxSMSonEvent, c_.CheckBoxSpecLocAl}) {
    box->SetEnabled(false);
  }
  c_.GroupBoxAudio->SetVisible(true);
  c_.GroupBoxOptionsMorvan->SetVisible(true);
  c_.GroupBoxShocksMorvan->SetVisible(false);

  // 2. to 4. The pack.
  const std::int32_t pack = featurePack->value;
  // The order of the entries is fixed by the item numbers in families: GAP is 0, and 1 to 3 are
  // the three families.
  const auto addFamilies = [this] {
    c_.ComboBoxFeaturePack->AddItem("GAP");
    c_.ComboBoxFeaturePack->AddItem(language_.Text(text_key::TabSheetTramveko));
    c_.ComboBoxFeaturePack->AddItem(language_.Text(text_key::labelBrelquin));
    c_.ComboBoxFeaturePack->AddItem(language_.Text(text_key::labelOSKUR));
  };
  // Undoes part of the basic state for packs that may be changed. The write button becomes visible
  // but stays disabled.
  const auto offerPackChange = [this] {
    c_.ComboBoxFeaturePack->SetEnabled(true);
    c_.EditFeaturePack->SetEnabled(true);
    c_.ButtonFeaturePack_W->SetVisible(true);
  };
  if (pack == 0) {
    c_.ComboBoxFeaturePack->AddItem(language_.TextOr(text_key::labelNoFeatures, "No Features"));
  } else {
    state_.FeaturePackValue = pack;
    if (pack == 0xF0FF) {
      c_.TabSheetTAG->SetCaption(language_.KeptTagCaption());
      c_.ComboBoxFeaturePack->AddItem("BASIC");
    } else if (pack <= 0x7FFF) {
      if (!vyx) {
        const std::string& firmware = c_.EditFirmware->Text();
        if (firmware.size() >= 2 && firmware[1] == '4') {
          c_.TabSheetTAG->SetCaption(language_.KeptTagCaption());
          c_.GroupBoxShocksMorvan->SetVisible(false);
        } else {
          c_.TabSheetTAG->SetCaption(language_.Text(text_key::labelProVariant));
          c_.GroupBoxShocksMorvan->SetVisible(true);
        }
      }
      // Ties a pack value to its variant name, page caption and place in the list filled by
      // addFamilies.
      const struct Family {
        std::int32_t pack;
        const char* variant;
        std::string_view caption;
        int item;
      } families[] = {
          {0x7FDF, "TRAMVEKO", text_key::TabSheetTramveko, 1},
          {0x7F7F, "BRELQUIN", text_key::labelBrelquin, 2},
          {0x7EFF, "OSKUR", text_key::labelOSKUR, 3},
      };
      // 72FF and 7FFD are odd as well, so they have to be tested before the branch for odd packs,
      // which would otherwise take them.
      if (pack == 0x72FF) {
        addFamilies();
        offerPackChange();
      } else if (pack == 0x7FFD) {
        // The VIRMA firmware: another product line. The technician is warned.
        c_.TabSheetConfiguration_2->SetTabVisible(true);
        c_.TabSheetConfiguration_2->SetEnabled(true);
        c_.TabSheetMORVAN->SetTabVisible(false);
        c_.TabSheetMORVAN->SetEnabled(false);
        for (TCheckBox* box : {c_.CheckBoxBeacon, c_.CheckBoxSMSonEvent, c_.CheckBoxSpecLocAl}) {
          box->SetEnabled(true);
        }
        c_.ComboBoxFeaturePack->AddItem("VIRMA");
        form_.SetCaption(language_.Text(text_key::labelTitel) + " " +
                         language_.TextOr(text_key::labelWrongDevice,
                                          "ERROR: this App does NOT fit with your device!"));
        form_.SetColor(clRed);
      } else if ((pack & 1) != 0) {
        addFamilies();
        for (const Family& family : families) {
          // 7F7F selects BRELQUIN, entry 2. An odd pack that is not in the table, such as 7FFF,
          // selects nothing here and leaves the choice to the default at the end.
          if (pack != family.pack) continue;
          state_.VariantName = family.variant;
          c_.TabSheetTramveko->SetCaption(language_.Text(family.caption));
          c_.ComboBoxFeaturePack->SetItemIndex(family.item);
          c_.TabSheetTramveko->SetTabVisible(true);
          c_.GroupBoxBusyHandling->SetVisible(false);
          c_.CheckBoxConfirmation->SetVisible(false);
          // With the protocol box checked the group can be used and no change of pack is offered;
          // otherwise it is the other way round.
          if (c_.CheckBoxTKProtokoll->Checked()) {
            c_.GroupBoxTK->SetEnabled(true);
          } else {
            c_.GroupBoxTK->SetEnabled(false);
            offerPackChange();
          }
        }
      } else {
        // An even pack is unknown, so the value stored above is taken back.
        state_.FeaturePackValue = 0;
        c_.ComboBoxFeaturePack->AddItem(
            language_.TextOr(text_key::labelFeatureUnknown, "feature unknown?"));
      }
    }
  }
  // 5. The list shows something; the Vyx page shows it as text.
  if (c_.ComboBoxFeaturePack->ItemIndex() < 0) c_.ComboBoxFeaturePack->SetItemIndex(0);
  // Copied after the default selection, so that the Vyx page shows the entry finally chosen.
  if (vyx) c_.EditFPVyx->SetText(c_.ComboBoxFeaturePack->Text());
  // 6.
  StepAndRead();
  ContinueWriteAll();
  return false;
}

