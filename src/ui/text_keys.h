// The keys of the language catalogue's text table (window title, menu captions, status
// messages, feature-pack names), in their fixed order, each as a named constant:
// code writes Text(text_key::labelStatus16), never the bare string.
#pragma once

#include <string_view>

// Every key once, in table order. X(Key) is applied to each.
#define KAVO_TEXT_KEYS(X) \
  X(labelTitel) X(labelTAGnr) X(labelVersion) \
  X(labelStatus1) X(labelStatus2) X(labelStatus3) \
  X(labelStatus4) X(labelStatus5) X(labelStatus6) \
  X(labelStatus7) X(labelStatus8) X(labelStatus9) \
  X(labelStatus10) X(labelStatus11) X(labelStatus12) \
  X(labelStatus13) X(labelStatus14) X(labelStatus15) \
  X(labelStatus16) X(labelStatus17) X(labelStatus18) \
  X(labelStatus19) X(labelStatus20) X(labelStatus21) \
  X(labelStatus22) X(labelStatus23) X(labelStatus24) \
  X(labelStatus25) X(labelStatus26) X(labelStatus27) \
  X(labelStatus28) X(labelStatus22Hint) X(labelStatus23Hint) \
  X(labelStatus24Hint) X(labelStatus25Hint) X(labelStatus26Hint) \
  X(labelStatus27Hint) X(labelStatus28Hint) X(LabelAkku) \
  X(LabelBatterie) X(labelProVariant) X(labelDatei) \
  X(labelDatei1) X(labelDatei2) X(labelDatei3) \
  X(labelDatei4) X(labelSprache) X(labelSprache1) \
  X(labelSprache2) X(labelSprache3) X(labelSprache4) \
  X(labelSprache5) X(labelSprache6) X(labelHilfe) \
  X(labelAbout) X(labelHomepage) X(labelURL1) \
  X(labelURL2) X(TabSheetTramveko) X(labelBrelquin) \
  X(labelOSKUR) \
  X(labelPortMissing) X(labelPortBusy) X(labelPortJoinGroup) \
  X(labelPortInstallRule) X(labelPortOther) X(labelNotWritable) \
  X(labelHeldReplaced) X(labelNotSupported) \
  X(labelAnleitung) X(labelNoBrowser) \
  X(labelGiveUp) X(labelRing1) X(labelRing2) \
  X(labelRing3) X(labelRing4) X(labelNoFeatures) \
  X(labelFeatureUnknown) X(labelWrongDevice) X(labelTestStart) \
  X(labelTestEnd) X(labelFirmwareRejected) X(labelWaitAdvice) \
  X(labelTimeoutClosed) \
  X(labelAskReset) X(labelConfigLoaded) X(labelTemplateApplied) \
  X(labelHandsetHolds) X(labelWriteListQuestion) X(labelWriteListWrite) \
  X(labelWriteListCancel) X(labelWriteCancelled) X(labelWrittenChecked) \
  X(labelWriteDiffers) X(labelNotWrittenList) X(labelBackupFailed) \
  X(labelValueOn) X(labelValueOff) X(labelMenuWriteList) \
  X(labelMenuBackups) \
  X(labelPortTyped) X(labelPortTypedRefused) X(labelPortRemembered) \
  X(labelKeepEdits) X(labelKeepEditsKeep) X(labelKeepEditsTake) \
  X(labelMenuAnswerPacing) X(labelPacingAnswer) X(labelPacingFallback) \
  X(labelMenuHistory) X(labelHistoryQuestion) X(labelHistoryRestore) \
  X(labelHistoryClose) X(labelHistoryNone) X(labelHistoryLoaded) \
  X(labelRegisterFailed) \
  X(labelKindRead) X(labelKindWrite) X(labelKindApply) X(labelKindRestore) \
  X(labelKindReset) X(labelKindFactoryReset) X(labelKindManual) \
  X(labelResultOk) X(labelResultDiffers) X(labelResultLost) X(labelResultRefused) \
  X(labelResultFailed)

namespace text_key {
// The # operator turns the key's name into its own text, so labelTitel becomes a constant holding
// "labelTitel" and the two spellings cannot drift apart. Renaming a key in the list therefore also
// changes the string that is looked up, letter case included (LabelAkku, but labelDatei). Being
// inline, the constants can be defined in this header and included by several source files; each
// view points to a string literal, which lives as long as the program, so copies of it stay valid.
#define KAVO_TEXT_KEY_CONSTANT(Key) inline constexpr std::string_view Key = #Key;
// Expands to one definition per key; the semicolon is part of the macro above, so the list itself
// needs no separators. A key entered twice stops the build as a redefinition, and a misspelled
// text_key:: name does not compile, whereas a misspelled bare string would quietly find no text in
// TTextTable.
KAVO_TEXT_KEYS(KAVO_TEXT_KEY_CONSTANT)
#undef KAVO_TEXT_KEY_CONSTANT
}  // namespace text_key
