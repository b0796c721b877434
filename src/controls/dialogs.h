#pragma once
// File dialogs without a user interface: Execute() asks the IFileDialogProvider of
// the dialog or of its owning form (the window layer, or a test script).

#include <string>
#include <utility>
#include <vector>

#include "controls/component.h"
#include "controls/containers.h"

/// Options of the file dialogs (bit flags).
enum TOpenOption : unsigned {
  ofOverwritePrompt = 1u << 0,  ///< ask before replacing an existing file (save)
  ofHideReadOnly = 1u << 1,
  ofFileMustExist = 1u << 2,
  ofPathMustExist = 1u << 3,
  ofNoChangeDir = 1u << 4,
  ofEnableSizing = 1u << 5,
};

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* owner, std::string name = "");

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  /// Filter pairs "description|pattern|description|pattern", e.g.
  /// "XML files (*.xml)|*.xml|All files (*.*)|*.*".
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter) { filter_ = filter; }
  /// 1-based index of the chosen filter pair.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int index) { filterIndex_ = index < 1 ? 1 : index; }
  /// Extension (without the dot) added to a chosen name that has none.
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& ext) { defaultExt_ = ext; }
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& dir) { initialDir_ = dir; }
  unsigned Options() const { return options_; }
  void SetOptions(unsigned options) { options_ = options; }
  bool HasOption(TOpenOption option) const { return (options_ & option) != 0; }
  bool IsSaveDialog() const { return Kind() == TComponentKind::SaveDialog; }

  /// Own provider; when none, the provider of the owning form is asked.
  void SetProvider(IFileDialogProvider* provider) { provider_ = provider; }
  IFileDialogProvider* Provider() const;

  /// Shows the dialog through the provider. Returns true when a file was chosen
  /// (FileName holds it, with DefaultExt added when the name has no extension);
  /// false when cancelled or no provider exists (FileName unchanged then).
  bool Execute();

  /// The pairs of Filter as (description, pattern).
  std::vector<std::pair<std::string, std::string>> FilterPairs() const;

protected:
  TOpenDialog(TComponentKind kind, TComponent* owner, std::string name);

private:
  std::string title_;
  std::string filter_;
  int filterIndex_ = 1;
  std::string defaultExt_;
  std::string fileName_;
  std::string initialDir_;
  unsigned options_ = 0;
  IFileDialogProvider* provider_ = nullptr;
};

class TSaveDialog : public TOpenDialog {
public:
  explicit TSaveDialog(TComponent* owner, std::string name = "");
};
