/*
 * Reports reachability by whether an HTTP GET ends with status 200, and strips every ending from a
 * file name.
 */
#include "framework/core/util/SystemUtils.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/HttpGet.h"

namespace yarlo::util {

using logger::LogService;

bool InternetCheck(const std::string& url, int timeoutMs) {
    const HttpResponse response = httpGet(url, timeoutMs);
    LogService::getInstance().log(LogService::debug, "util", "icheck {}", response.statusCode);
    return response.statusCode == 200;
}

std::string GetRootFileStem(const std::filesystem::path& path) {
    std::filesystem::path stem = path.stem();
    // A name starting with a dot, such as ".bashrc", has no extension in std::filesystem and stays
    // whole.
    while (stem.has_extension())
        stem = stem.stem();
    return stem.string();
}

}  // namespace yarlo::util
