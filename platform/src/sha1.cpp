/*
 * Hashes a buffer with OpenSSL's one-call digest and spells the bytes as lowercase hex, 40
 * characters for SHA-1's 20 bytes.
 */
#include "platform/sha1.h"

#include <openssl/evp.h>

namespace platform {

std::string Sha1Hex(const void* data, size_t length) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  // A failed digest gives an empty text.
  if (!EVP_Digest(data, length, digest, &digestLength, EVP_sha1(), nullptr)) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digestLength * 2);
  for (unsigned int i = 0; i < digestLength; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

}  // namespace platform
