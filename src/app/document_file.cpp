/*
 * Writes a document to a temporary file on construction and unlinks it on destruction; an empty
 * path_ means there is no file.
 */
#include "app/document_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

TDocumentFile::TDocumentFile(const std::string& bytes, const std::string& prefix) {
  const char* folder = std::getenv("TMPDIR");
  path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + prefix + "-XXXXXX.xml";
  // The 4 is the length of ".xml"; mkstemps replaces the X's inside path_ itself.
  const int fd = ::mkstemps(path_.data(), 4);  // created new, 0600
  if (fd < 0) {
    path_.clear();
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A failed close counts as a failed write, since some write errors only show up there.
  if (::close(fd) != 0 || done != bytes.size()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

TDocumentFile::~TDocumentFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}
