#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace updater {

// Raised when a request does not complete; the text is libcurl's.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How long to wait for a connection, and for a stalled transfer to move again.
// There is no limit on the whole transfer: archives can be large.
struct HttpTimeouts {
  std::chrono::milliseconds connect{15000};
  std::chrono::seconds stall{30};
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Received and total bytes; total is 0 when the server announced no size.
using DownloadProgress = std::function<void(std::int64_t received, std::int64_t total)>;

// Blocking HTTP(S) GET over libcurl; follows redirects.
class HttpClient {
 public:
  explicit HttpClient(HttpTimeouts timeouts = {});

  HttpResponse get(const std::string& url) const;

  // Writes the body of a 200 reply into `file` (replacing it) and returns the final status.
  // Bodies of other replies are not written.
  long download(const std::string& url, const std::filesystem::path& file, const DownloadProgress& progress) const;

 private:
  HttpTimeouts timeouts_;
};

}  // namespace updater
