#pragma once
// A blocking HTTP GET with a time-out for the whole request, following redirects.
#include <string>

namespace yarlo::util {

struct HttpResponse {
    long statusCode = 0;   // 0 when no HTTP answer came (no connection, time-out, bad address)
    std::string body;
    std::string error;     // why there is no answer
};

HttpResponse httpGet(const std::string& url, int timeoutMs);

}  // namespace yarlo::util
