// Random configuration files loaded into the window model, as a load and as a
// template, in either layout: no crash, no hang, no sanitizer report, whatever the
// file holds; then the editors are saved back into a document.
//
// Input: the first byte picks the command (bit 0: template) and the layout (bit 1:
// Vyx); the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/form_main.h"

namespace {

struct Window {
  std::unique_ptr<TFormMain> form;
  std::string path;

  Window() {
    TFormMain::TStartContext start;
    start.arguments = {"ADVANCED"};
    form = std::make_unique<TFormMain>(nullptr, start);
    path = "/tmp/kavo-fuzz-config-" + std::to_string(getpid()) + ".xml";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Window window;
  if (size == 0) return 0;
  const bool asTemplate = (data[0] & 1) != 0;
  window.form->State().VyxLayout = (data[0] & 2) != 0;
  if (std::FILE* file = std::fopen(window.path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
  }
  TConfigFiles& files = window.form->ConfigFiles();
  if (asTemplate) {
    files.ApplyTemplate(window.path);
  } else {
    files.Load(window.path);
  }
  files.BuildDocument();
  return 0;
}
