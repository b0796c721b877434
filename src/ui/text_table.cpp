#include "ui/text_table.h"

const std::array<std::string_view, TTextTable::kKeyCount>& TTextTable::Keys() {
  static const std::array<std::string_view, kKeyCount> keys = {
      "labelTitel",        "labelTAGnr",        "labelVersion",      "labelStatus1",
      "labelStatus2",      "labelStatus3",      "labelStatus4",      "labelStatus5",
      "labelStatus6",      "labelStatus7",      "labelStatus8",      "labelStatus9",
      "labelStatus10",     "labelStatus11",     "labelStatus12",     "labelStatus13",
      "labelStatus14",     "labelStatus15",     "labelStatus16",     "labelStatus17",
      "labelStatus18",     "labelStatus19",     "labelStatus20",     "labelStatus21",
      "labelStatus22",     "labelStatus23",     "labelStatus24",     "labelStatus25",
      "labelStatus26",     "labelStatus27",     "labelStatus28",     "labelStatus22Hint",
      "labelStatus23Hint", "labelStatus24Hint", "labelStatus25Hint", "labelStatus26Hint",
      "labelStatus27Hint", "labelStatus28Hint", "LabelAkku",         "LabelBatterie",
      "labelProVariant",   "labelDatei",        "labelDatei1",       "labelDatei2",
      "labelDatei3",       "labelDatei4",       "labelSprache",      "labelSprache1",
      "labelSprache2",     "labelSprache3",     "labelSprache4",     "labelSprache5",
      "labelSprache6",     "labelHilfe",        "labelAbout",        "labelHomepage",
      "labelURL1",         "labelURL2",         "TabSheetTramveko",  "labelBrelquin",
      "labelOSKUR",
  };
  return keys;
}

int TTextTable::IndexOf(std::string_view key) {
  if (key.empty()) return -1;
  const auto& keys = Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

bool TTextTable::IsKey(std::string_view key) { return IndexOf(key) >= 0; }

const std::string& TTextTable::Text(std::string_view key) const {
  static const std::string empty;
  const int i = IndexOf(key);
  return i < 0 ? empty : texts_[static_cast<std::size_t>(i)];
}

void TTextTable::SetText(std::string_view key, std::string text) {
  const int i = IndexOf(key);
  if (i >= 0) texts_[static_cast<std::size_t>(i)] = std::move(text);
}
