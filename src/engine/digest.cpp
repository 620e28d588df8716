/*
 * Wraps OpenSSL's one-shot digest and block Base64 calls in functions on byte strings. Both
 * digests share one hex formatter. The decoder first brings its text to the strict padded form
 * that EVP_DecodeBlock expects, then trims the bytes that padding stood for.
 */
#include "engine/digest.h"

#include <openssl/evp.h>

#include <memory>

namespace engine::digest {

namespace {

std::string hex_digest(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A failed digest comes back as an empty string.
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    s.push_back(kHex[out[i] >> 4]);
    s.push_back(kHex[out[i] & 0xF]);
  }
  return s;
}

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

}  // namespace

std::string md5_hex(std::string_view bytes) {
  return hex_digest(EVP_md5(), bytes);
}
std::string sha1_hex(std::string_view bytes) {
  return hex_digest(EVP_sha1(), bytes);
}

std::string base64_encode(std::string_view bytes) {
  // Four characters for each started group of three bytes: 4 bytes need 8. The NUL that
  // EVP_EncodeBlock adds lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size() + 2);
  for (char c : text)
    if (!is_space(c)) clean.push_back(c);
  // A remainder of one character can come from no encoding; two or three lack their padding.
  if (clean.size() % 4 == 1) return std::nullopt;
  while (clean.size() % 4 != 0) clean.push_back('=');
  // Must come before the padding count, which reads the last character.
  if (clean.empty()) return std::string();
  size_t pad = 0;
  while (pad < 2 && clean[clean.size() - 1 - pad] == '=') ++pad;
  // "=" only at the very end: EVP_DecodeBlock would otherwise stop quietly at an inner one.
  if (clean.find('=') < clean.size() - pad) return std::nullopt;
  std::string out(clean.size() / 4 * 3, '\0');
  int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" yields 3, less 2 for the padding,
  // leaving the single byte "A".
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

}  // namespace engine::digest
