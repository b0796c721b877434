// A configuration document from the handset register in a file of its own, so that it
// can be loaded through the configuration files' own path: owner-only, new, removed
// with the object.
#pragma once

#include <string>

class TDocumentFile {
public:
  /// Writes bytes into a new file "<TMPDIR or /tmp>/<prefix>-XXXXXX.xml", mode 0600.
  /// Path() is "" when it could not be written whole.
  TDocumentFile(const std::string& bytes, const std::string& prefix);
  ~TDocumentFile();
  TDocumentFile(const TDocumentFile&) = delete;
  TDocumentFile& operator=(const TDocumentFile&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};
