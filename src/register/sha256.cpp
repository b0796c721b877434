// SHA-256, the key of the register's documents, by OpenSSL's digest.
#include <openssl/evp.h>


#include "register/register.h"

namespace handset_register {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return "";  // never seen: SHA-256 is built into every OpenSSL
  }
  std::string hex(2 * static_cast<std::size_t>(length), '0');
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0x0f];
  }
  return hex;
}

}  // namespace handset_register
