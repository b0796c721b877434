/*
 * Builds the open and save dialogs and runs them through a provider. Execute finds the provider,
 * hands it the dialog itself and then reads the chosen name back from fileName_. FilterPairs
 * splits the filter text afresh on each call.
 */
#include "controls/dialogs.h"

TOpenDialog::TOpenDialog(TComponent* owner, std::string name)
    : TOpenDialog(TComponentKind::OpenDialog, owner, std::move(name)) {}

TOpenDialog::TOpenDialog(TComponentKind kind, TComponent* owner, std::string name)
    : TComponent(kind, owner, std::move(name)) {}

TSaveDialog::TSaveDialog(TComponent* owner, std::string name)
    : TOpenDialog(TComponentKind::SaveDialog, owner, std::move(name)) {}

IFileDialogProvider* TOpenDialog::Provider() const {
  if (provider_) return provider_;
  // The nearest form with a provider wins; a form without one passes the search on to its own
  // owner.
  for (const TComponent* c = Owner(); c; c = c->Owner()) {
    if (c->Kind() == TComponentKind::Form) {
      if (auto* provider = static_cast<const TForm*>(c)->FileDialogProvider()) return provider;
    }
  }
  return nullptr;
}

bool TOpenDialog::Execute() {
  IFileDialogProvider* provider = Provider();
  if (!provider) return false;
  // The provider works on this dialog and may change the name even when cancelled, so the old one
  // is kept to put back.
  const std::string before = fileName_;
  if (!provider->RunFileDialog(*this) || fileName_.empty()) {
    fileName_ = before;
    return false;
  }
  if (!defaultExt_.empty()) {
    const std::size_t slash = fileName_.find_last_of("/\\");
    const std::size_t dot = fileName_.find_last_of('.');
    // In "a.b/log" the dot at 1 lies before the slash at 3, so it belongs to the folder and the
    // extension is still added.
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExt) {
      if (defaultExt_.front() != '.') fileName_ += '.';
      fileName_ += defaultExt_;
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> TOpenDialog::FilterPairs() const {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter_.size()) {
    std::size_t bar = filter_.find('|', start);
    if (bar == std::string::npos) bar = filter_.size();
    parts.push_back(filter_.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  if (filter_.empty()) return pairs;
  // A description without a pattern is dropped: "A|*.a|B" gives three parts but one pair.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}
