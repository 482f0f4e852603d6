/*
 * Computes a file's MD5 through OpenSSL's EVP interface, reading 64 KiB at a time so the whole
 * file never sits in memory. The digest is returned as lower-case hexadecimal, the same form as
 * PackageHashes.
 */
#include "model/md5_digest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace updater {

namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string md5HexOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("Cannot open " + file.string());
  }
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("Cannot start an MD5 digest");
  }
  std::array<char, 1 << 16> buffer;
  // The last read may come up short and set failbit; its gcount bytes are still digested before
  // the loop ends.
  while (in) {
    in.read(buffer.data(), buffer.size());
    const auto count = static_cast<size_t>(in.gcount());
    if (count > 0 && EVP_DigestUpdate(context.get(), buffer.data(), count) != 1) {
      throw std::runtime_error("MD5 digest failed");
    }
  }
  if (in.bad()) {
    throw std::runtime_error("Cannot read " + file.string());
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  // Each byte gives two characters, high nibble first: 0x3f gives "3f". MD5's 16 bytes give 32
  // characters.
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0f]);
  }
  return text;
}

}  // namespace updater
