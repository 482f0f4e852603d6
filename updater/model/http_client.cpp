/*
 * Wraps libcurl for blocking GETs. Request sets up one easy handle with the client's timeouts and
 * its redirect and protocol limits, and turns a failed transfer into an HttpError carrying
 * libcurl's text. get collects the body in memory. download streams only a 200 reply's body into
 * the file through a DownloadSink that the write and progress callbacks share.
 */
#include "model/http_client.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>

namespace updater {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

class Request {
 public:
  Request(const std::string& url, const HttpTimeouts& timeouts) : curl_(curl_easy_init()) {
    if (!curl_) {
      throw HttpError("Cannot create an HTTP request");
    }
    CURL* curl = curl_.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl fills error_ with a detailed message on failure; perform appends it to the short
    // text for the code.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // An empty string asks for every encoding libcurl supports, which it then decodes itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    // A transfer slower than 1 byte per second for the stall time (30 seconds by default) is
    // aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stall.count()));
  }

  CURL* get() const { return curl_.get(); }

  void perform() {
    const CURLcode code = curl_easy_perform(curl_.get());
    if (code != CURLE_OK) {
      std::string text = curl_easy_strerror(code);
      if (error_[0] != '\0') {
        text += ": ";
        text += error_;
      }
      throw HttpError(text);
    }
  }

  // 0 when no response was received.
  long status() const {
    long status = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

 private:
  CurlHandle curl_;
  char error_[CURL_ERROR_SIZE] = {};
};

size_t appendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

struct DownloadSink {
  CURL* curl;
  const std::filesystem::path* file;
  std::ofstream out;
  const DownloadProgress* progress;
  std::int64_t lastReported = 0;  // nothing to report before the first bytes
  bool writeFailed = false;
};

size_t writeToFile(char* data, size_t size, size_t count, void* target) {
  auto& sink = *static_cast<DownloadSink*>(target);
  long status = 0;
  // With redirects followed, the bodies of 3xx replies pass through here too. The status of the
  // reply in progress decides whether bytes reach the file.
  curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    return size * count;  // not the archive: dropped
  }
  // The file is opened and truncated only when the first byte of a 200 body arrives, so a failing
  // reply leaves an existing file as it was.
  if (!sink.out.is_open()) {
    sink.out.open(*sink.file, std::ios::binary | std::ios::trunc);
  }
  if (sink.out) {
    sink.out.write(data, static_cast<std::streamsize>(size * count));
  }
  if (!sink.out) {
    sink.writeFailed = true;
    return 0;  // aborts the transfer
  }
  return size * count;
}

int reportProgress(void* target, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto& sink = *static_cast<DownloadSink*>(target);
  // libcurl calls this often, even with no new data; reporting only on a changed received count
  // keeps the callback quiet.
  if (*sink.progress && received != sink.lastReported) {
    sink.lastReported = received;
    (*sink.progress)(received, total);
  }
  return 0;
}

}  // namespace

HttpClient::HttpClient(HttpTimeouts timeouts) : timeouts_(timeouts) {
  // A function-local static, so the first client starts libcurl's global state and it is cleaned
  // up at program exit.
  static const CurlGlobal global;
}

HttpResponse HttpClient::get(const std::string& url) const {
  Request request(url, timeouts_);
  HttpResponse response;
  curl_easy_setopt(request.get(), CURLOPT_WRITEFUNCTION, appendToString);
  curl_easy_setopt(request.get(), CURLOPT_WRITEDATA, &response.body);
  request.perform();
  response.status = request.status();
  return response;
}

long HttpClient::download(const std::string& url, const std::filesystem::path& file,
                          const DownloadProgress& progress) const {
  Request request(url, timeouts_);
  DownloadSink sink{request.get(), &file, {}, &progress};
  curl_easy_setopt(request.get(), CURLOPT_WRITEFUNCTION, writeToFile);
  curl_easy_setopt(request.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(request.get(), CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(request.get(), CURLOPT_XFERINFOFUNCTION, reportProgress);
  curl_easy_setopt(request.get(), CURLOPT_XFERINFODATA, &sink);
  try {
    request.perform();
  } catch (const HttpError&) {
    // A 0 return from writeToFile surfaces as a libcurl write error; this turns it into a message
    // naming the file.
    if (sink.writeFailed) {
      throw HttpError("Cannot write the download to " + file.string());
    }
    throw;
  }
  const long status = request.status();
  if (status == 200) {
    // A 200 reply with an empty body never reached writeToFile, so the file is created empty here.
    if (!sink.out.is_open()) {
      sink.out.open(file, std::ios::binary | std::ios::trunc);  // an empty body
    }
    sink.out.close();
    if (!sink.out) {
      throw HttpError("Cannot write the download to " + file.string());
    }
  }
  return status;
}

}  // namespace updater
