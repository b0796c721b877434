// Writing side of the XML access: the formatted output and the safe file
// replacement.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "xml/xml_internal.h"

namespace {

void Indent(std::string& out, std::size_t level) { out.append(level, '\t'); }

bool IsText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Writes the start of an element; returns true when its children follow on lines
// of their own (it has child elements), false when it was closed on its line.
bool OpenElement(std::string& out, pugi::xml_node element, std::size_t level) {
  Indent(out, level);
  out += '<';
  out += element.name();
  for (pugi::xml_attribute attribute : element.attributes()) {
    out += ' ';
    out += attribute.name();
    out += "=\"";
    xml_detail::AppendEscaped(out, attribute.value());
    out += '"';
  }
  bool hasElements = false;
  bool hasText = false;
  for (pugi::xml_node child : element.children()) {
    hasElements = hasElements || child.type() == pugi::node_element;
    hasText = hasText || IsText(child);
  }
  if (hasElements) {
    out += ">\n";
    return true;
  }
  if (!hasText) {
    out += "/>\n";
    return false;
  }
  // Text only (a parsed document): keep it on the element's line.
  out += '>';
  for (pugi::xml_node child : element.children()) {
    if (IsText(child)) {
      xml_detail::AppendEscaped(out, child.value());
    }
  }
  out += "</";
  out += element.name();
  out += ">\n";
  return false;
}

// The element and everything below it. Iterative, so that depth costs no stack.
void WriteElement(std::string& out, pugi::xml_node root) {
  struct Frame {
    pugi::xml_node element;
    pugi::xml_node next;
  };
  std::vector<Frame> stack;
  if (OpenElement(out, root, 0)) {
    stack.push_back({root, root.first_child()});
  }
  while (!stack.empty()) {
    const pugi::xml_node child = stack.back().next;
    if (!child) {
      const pugi::xml_node element = stack.back().element;
      stack.pop_back();
      Indent(out, stack.size());
      out += "</";
      out += element.name();
      out += ">\n";
      continue;
    }
    stack.back().next = child.next_sibling();
    if (child.type() == pugi::node_element) {
      if (OpenElement(out, child, stack.size())) {
        stack.push_back({child, child.first_child()});
      }
    } else if (IsText(child)) {
      Indent(out, stack.size());
      xml_detail::AppendEscaped(out, child.value());
      out += '\n';
    }
  }
}

std::string FormatDocument(const pugi::xml_document& doc) {
  std::string out = "\xEF\xBB\xBF";
  char declaration[64];
  std::snprintf(declaration, sizeof declaration, "<?xml version=\"1.0\" encoding=\"%s\"?>\n",
                "utf-8");
  out += declaration;
  for (pugi::xml_node child : doc.children()) {
    if (child.type() == pugi::node_element) {
      WriteElement(out, child);
    }
  }
  return out;
}

// The permission bits a newly created file gets from this process.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
      return static_cast<mode_t>(0666 & ~mask);
    }
  }
  return 0644;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

namespace {

TXmlResultCode WriteFile(const CXmlNode& anyNodeOfDocument, const std::string& path,
                         TNewFileAccess newFileAccess, TReplacedFile& replaced) {
  const std::shared_ptr<xml_detail::Document>& document = CXmlNodeAccess::Doc(anyNodeOfDocument);
  if (!document || path.empty()) {
    return XML_CANNOT_OPEN_FOR_WRITING;
  }
  const std::string bytes = FormatDocument(document->doc);

  // Write through a symbolic link to the regular file it names, as an in-place write
  // would; a link that names nothing is refused rather than followed to create a file
  // wherever it points.
  std::string target = path;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      return XML_CANNOT_OPEN_FOR_WRITING;
    }
    target = resolved;
    std::free(resolved);
  }
  const bool ownerOnly = newFileAccess == TNewFileAccess::OwnerOnly;
  mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : NewFileMode();
  bool keepOwner = false;
  if (lstat(target.c_str(), &info) == 0) {
    // Only regular files are replaced; a file we may not write stays untouched,
    // as it would on an in-place write.
    if (!S_ISREG(info.st_mode) || access(target.c_str(), W_OK) != 0) {
      return XML_CANNOT_OPEN_FOR_WRITING;
    }
    replaced.existed = true;
    replaced.mode = info.st_mode & 07777;
    // A file that holds secrets is the owner's only, whatever the file it replaces
    // allowed; otherwise the replaced file's permissions stay.
    if (!ownerOnly) mode = info.st_mode & 07777;
    keepOwner = true;
  }

  // The new content goes to a temporary file beside the target and replaces it
  // only once complete, so a failed save keeps the previous file.
  std::string temporary = target + ".tmp-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0 && errno == ENAMETOOLONG) {
    // A file name near the length limit leaves no room for the suffix.
    const std::size_t slash = target.rfind('/');
    temporary = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                ".kavo-XXXXXX";
    fd = mkstemp(temporary.data());
  }
  if (fd < 0) {
    return XML_CANNOT_OPEN_FOR_WRITING;
  }
  if (keepOwner && fchown(fd, info.st_uid, info.st_gid) != 0) {
    // Not permitted (another user's file, a group the user is not in): the new file
    // is the writer's own.
  }
  fchmod(fd, mode);
  bool ok = WriteAll(fd, bytes);
  ok = ok && fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return XML_CANNOT_WRITE;
  }
  return XML_OK;
}

}  // namespace

TXmlResultCode XmlWriteFile(const CXmlNode& anyNodeOfDocument, const std::string& path,
                            TNewFileAccess access, TReplacedFile* replaced) {
  TReplacedFile seen;
  if (replaced != nullptr) *replaced = seen;
  try {
    const TXmlResultCode result = WriteFile(anyNodeOfDocument, path, access, seen);
    if (replaced != nullptr) *replaced = seen;
    return result;
  } catch (...) {
    // Only allocation can fail here, before the file is touched.
    return XML_CANNOT_WRITE;
  }
}

std::string XmlFormatDocument(const CXmlNode& anyNodeOfDocument) {
  const std::shared_ptr<xml_detail::Document>& document = CXmlNodeAccess::Doc(anyNodeOfDocument);
  if (!document) return "";
  return FormatDocument(document->doc);
}
