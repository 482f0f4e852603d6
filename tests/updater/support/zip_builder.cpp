/*
 * Records archive entries through chained calls and writes them all at once with libzip; it also
 * offers small helpers that read, write and MD5-hash files for tests. The add calls only store a
 * kind, a name and content. write then creates or truncates the archive, adds the entries in the
 * order they were recorded, and applies per-kind settings after each add: no compression for
 * stored files and Unix link attributes for symlinks. The MD5 helpers hash text with OpenSSL and
 * format the digest as lower-case hex.
 */
#include "support/zip_builder.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace updater::testing {

// `stored` selects the storedFile kind, which write switches to no compression, so the content
// appears byte for byte inside the archive file.
ZipBuilder& ZipBuilder::file(std::string name, std::string content, bool stored) {
  entries_.push_back({stored ? Kind::storedFile : Kind::file, std::move(name), std::move(content)});
  return *this;
}

ZipBuilder& ZipBuilder::folder(std::string name) {
  entries_.push_back({Kind::folder, std::move(name), {}});
  return *this;
}

ZipBuilder& ZipBuilder::symlink(std::string name, std::string target) {
  entries_.push_back({Kind::symlink, std::move(name), std::move(target)});
  return *this;
}

void ZipBuilder::write(const std::filesystem::path& archive) const {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    throw std::runtime_error("cannot create " + archive.string());
  }
  // The message is taken from libzip before zip_discard frees the handle, and the unwritten
  // archive is dropped before the throw.
  const auto fail = [&](const std::string& what) {
    const std::string text = what + ": " + zip_strerror(zip);
    zip_discard(zip);
    throw std::runtime_error(text);
  };
  for (const auto& entry : entries_) {
    zip_int64_t index = -1;
    if (entry.kind == Kind::folder) {
      std::string name = entry.name;
      if (!name.empty() && name.back() == '/') {
        name.pop_back();  // libzip adds the slash itself
      }
      index = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The archive is written from these buffers on zip_close; they outlive it.
      zip_source_t* source = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
      if (!source) {
        fail("cannot add " + entry.name);
      }
      // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing the
      // add.
      index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      // When the add fails, the source still belongs to the caller and has to be freed here; after
      // a successful add the archive owns it.
      if (index < 0) {
        zip_source_free(source);
      }
    }
    if (index < 0) {
      fail("cannot add " + entry.name);
    }
    if (entry.kind == Kind::storedFile && zip_set_file_compression(zip, index, ZIP_CM_STORE, 0) != 0) {
      fail("cannot store " + entry.name);
    }
    if (entry.kind == Kind::symlink &&
        zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) != 0) {
      fail("cannot mark " + entry.name + " as a link");
    }
  }
  if (zip_close(zip) != 0) {
    fail("cannot write " + archive.string());
  }
}

std::string md5OfText(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte becomes two digits, high nibble first: 0x3f gives "3f".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string md5Of(const std::filesystem::path& file) { return md5OfText(readFile(file)); }

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace updater::testing
