/*
 * Performs one blocking HTTP or HTTPS GET with libcurl and returns the status, body or error text
 * in an HttpResponse. curl_global_init runs once per process. Each call uses its own easy handle,
 * freed by EasyHandleDeleter, and appends the body chunk by chunk into response.body.
 */
#include "framework/core/util/HttpGet.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace yarlo::util {
namespace {

constexpr long kMaxRedirects = 50;

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    // Returning size * count tells curl the whole chunk was taken; any other value would abort the
    // transfer.
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

HttpResponse httpGet(const std::string& url, int timeoutMs) {
    HttpResponse response;
    if (timeoutMs <= 0) {
        // Curl would read 0 as "no limit".
        response.error = "no time for the request";
        return response;
    }
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, EasyHandleDeleter> curl(curl_easy_init());
    if (!curl) {
        response.error = "cannot start a request";
        return response;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    // No signals: the simulator's process has many threads and a crash handler of ours.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Only http and https are allowed, for redirects too, so a Location header cannot switch to
    // another scheme.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // Uses curl's detailed message when it wrote one, else the generic text for the code. Any
        // partial body is dropped.
        response.error = errorText[0] ? errorText : curl_easy_strerror(result);
        response.body.clear();
        return response;
    }
    // An HTTP error status still counts as success here, so callers must check statusCode.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.statusCode);
    return response;
}

}  // namespace yarlo::util
