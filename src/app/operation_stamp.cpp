// The stamp of a recorded operation: uid, time, workstation, user.
#include "app/operation_stamp.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <random>

namespace {

std::string HostName() {
  char name[256] = "";
  // The last byte is held back and stays zero, so the name is terminated even if gethostname cuts
  // a long one without ending it.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string LoginName() {
  // The account of the effective user id comes first, then USER, and last the bare number, so the
  // result does not depend on the environment while the account can be looked up.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  if (const char* user = std::getenv("USER")) return user;
  return std::to_string(::geteuid());
}

// 128 random bits as 32 hex digits, from the kernel's random source.
std::string NewUid() {
  unsigned char bytes[16] = {};
  bool filled = false;
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    // A short read counts as a failure; the fallback then overwrites all 16 bytes.
    filled = ::read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    ::close(fd);
  }
  if (!filled) {
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  static const char kHex[] = "0123456789abcdef";
  std::string uid;
  for (const unsigned char b : bytes) {
    // High half first: the byte 0xA7 becomes "a7".
    uid += kHex[b >> 4];
    uid += kHex[b & 0xF];
  }
  return uid;
}

}  // namespace

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[32] = "";
  // The text takes 20 characters and fits the buffer; if the conversion fails the result is "".
  if (gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void StampOperation(handset_register::TOperation& operation) {
  operation.uid = NewUid();
  operation.timeUtc = UtcNow();
  operation.workstation = HostName();
  operation.user = LoginName();
}

std::string RecordPending(handset_register::IRegister& reg,
                          std::vector<handset_register::TOperation>& pending) {
  std::vector<handset_register::TOperation> left;
  std::string firstError;
  for (handset_register::TOperation& operation : pending) {
    std::string error;
    // A failure does not stop the loop. Of three operations whose second is refused, the first and
    // third are recorded and pending keeps the second; several failures keep their order, and only
    // the first error is returned.
    if (!reg.Record(operation, error)) {
      if (firstError.empty()) firstError = error;
      left.push_back(std::move(operation));
    }
  }
  pending = std::move(left);
  return firstError;
}
