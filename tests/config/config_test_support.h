// The controls of the window with no editor wired, for the configuration-file tests
// that look at the file format and the reading rules alone: every control of the
// element table starts empty, clear or unselected, and the ring-type list holds its
// four entries.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_test_support.h"
#include "config/config_elements.h"
#include "config/config_files.h"

namespace configtest {

class RecordingTrace : public ITraceSink {
public:
  void AppendTrace(const std::string& text) override { text_ += text; }
  const std::string& Text() const { return text_; }

private:
  std::string text_;
};

struct BareWindow {
  explicit BareWindow(bool vyxLayout = false) {
    BuildMainControls(form, c);
    form.SetFileDialogProvider(&dialogs);
    state.VyxLayout = vyxLayout;
    for (const char* entry : {"ring 0", "ring 1", "ring 2", "ring 3"}) c.ComboBoxRingType->AddItem(entry);
    for (const TConfigElement& element : kConfigElements) {
      Clear(element.standard);
      Clear(element.vyx);
    }
  }

  void Clear(const TConfigControl& control) {
    if (auto edit = std::get_if<TEdit* TMainControls::*>(&control)) (c.**edit)->SetText("");
    if (auto box = std::get_if<TCheckBox* TMainControls::*>(&control)) (c.**box)->SetChecked(false);
    if (auto radio = std::get_if<TRadioButton* TMainControls::*>(&control)) {
      (c.**radio)->SetChecked(false);
    }
    if (auto list = std::get_if<TComboBox* TMainControls::*>(&control)) (c.**list)->SetItemIndex(-1);
  }

  TForm form;
  TMainControls c;
  TProgramState state;
  RecordingTrace trace;
  apptest::ScriptedDialogs dialogs;
  TShell shell{c, state, dialogs, trace};
  TConfigFiles files{form, c, state, shell, trace};
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A configuration file with these element lines (each "<name value=.../>" or any
/// other markup) inside the root element.
inline std::string ConfigFile(const std::string& elements) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<wurzelKAVELIN>\n" + elements +
         "</wurzelKAVELIN>\n";
}

}  // namespace configtest
