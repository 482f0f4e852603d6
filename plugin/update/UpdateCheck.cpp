/*
 * Decides whether a newer build is published. A reachability probe comes first. The manifest
 * address is then taken from the plug-in's "updater.json" when it names one, or else from the
 * given addresses. The manifest is fetched and its "buildNumber" is compared with this build's. A
 * failed probe, a non-200 status or an unusable manifest logs and returns false, while a local
 * config that cannot be read or parsed raises to the caller.
 */
#include "plugin/update/UpdateCheck.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/HttpGet.h"
#include "framework/core/util/SystemUtils.h"
#include "plugin/Version.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>


namespace quorin::utilities {
namespace {

using yarlo::logger::LogService;
constexpr const char* kTag = "updater";
constexpr int kProbeTimeoutMs = 3000;
constexpr int kManifestTimeoutMs = 5000;

// For fixed messages only; the empty format_string accepts no arguments.
void log(LogService::Level level, fmt::format_string<> text) { LogService::getInstance().log(level, kTag, text); }

// The manifest address named by "updater.json", if the file names one. Raises when the file exists but
// cannot be read, is not JSON, or names a link that is not text.
std::optional<std::string> configuredManifest(const std::filesystem::path& pluginRoot) {
    const std::filesystem::path config = pluginRoot / "updater.json";
    std::error_code ec;
    // The error_code overload lets a missing file or a missing parent folder count as absence; any
    // other error raises.
    const bool exists = std::filesystem::exists(config, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        throw std::filesystem::filesystem_error("Cannot look for the update configuration", config, ec);
    if (!exists)
        return std::nullopt;
    log(LogService::info, "updater config found");
    std::ifstream in(config, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An unreadable file reads as empty, which is not JSON either.
    const nlohmann::json document = nlohmann::json::parse(text.str());
    if (!document.is_object() || !document.contains("updateInfoLink"))
        return std::nullopt;
    // Raises a type error when the link is not a string.
    return document.at("updateInfoLink").get<std::string>();
}

// The manifest's build number; nothing when the answer is not a usable manifest.
std::optional<int> manifestBuildNumber(const std::string& body) {
    // Non-throwing parse: failure shows as a discarded value instead of an exception.
    const nlohmann::json manifest = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (manifest.is_discarded()) {
        log(LogService::warn, "The update manifest is not JSON.");
        return std::nullopt;
    }
    if (!manifest.is_object() || !manifest.contains("buildNumber")) {
        log(LogService::warn, "Invalid data received.");
        return std::nullopt;
    }
    // The contains check above guarantees that this const lookup finds an existing key.
    const nlohmann::json& number = manifest["buildNumber"];
    // A boolean counts as build 1 or 0.
    if (number.is_boolean())
        return number.get<bool>() ? 1 : 0;
    // Integers outside int range fall through to the warning; an unsigned 3000000000, for example,
    // is rejected.
    if (number.is_number_integer()) {
        // Both signed and unsigned values are compared without narrowing.
        if (number.is_number_unsigned() ? number.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                        : (number.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                           number.get<std::int64_t>() <= std::numeric_limits<int>::max()))
            return number.get<int>();
    } else if (number.is_number_float()) {
        const double value = number.get<double>();
        // Exclusive bounds one past each limit: 2147483647.9 passes and truncates to 2147483647,
        // while NaN fails both comparisons and is rejected.
        if (value > std::numeric_limits<int>::min() - 1.0 && value < std::numeric_limits<int>::max() + 1.0)
            return static_cast<int>(value);
    }
    log(LogService::warn, "Invalid data received.");
    return std::nullopt;
}

}  // namespace

UpdateAddresses defaultUpdateAddresses() {
    // The hosts are macros joined to the literals at compile time.
    return {"https://" QUORIN_API_HOST "/api/dev/apicheck", "https://" QUORIN_UPDATE_HOST "/quorin/current.json"};
}

bool checkForUpdates(std::filesystem::path pluginRoot) { return checkForUpdates(pluginRoot, defaultUpdateAddresses()); }

bool checkForUpdates(const std::filesystem::path& pluginRoot, const UpdateAddresses& addresses) {
    if (!yarlo::util::InternetCheck(addresses.probe, kProbeTimeoutMs)) {
        log(LogService::warn, "internet connection is not available");
        return false;
    }
    log(LogService::info, "internet connection is available");

    // A config without "updateInfoLink" falls back to the given manifest address.
    const std::string manifestAddress = configuredManifest(pluginRoot).value_or(addresses.manifest);
    const yarlo::util::HttpResponse response = yarlo::util::httpGet(manifestAddress, kManifestTimeoutMs);
    // The status is logged before it is checked, so failed fetches still leave a trace at debug
    // level.
    LogService::getInstance().log(LogService::debug, kTag, "{}", response.statusCode);
    if (response.statusCode != 200)
        return false;

    const std::optional<int> build = manifestBuildNumber(response.body);
    if (!build)
        return false;
    // Strictly greater: an equal or lower build reports no update.
    if (*build > version::buildNumber) {
        LogService::getInstance().log(LogService::info, kTag, "Update available: {} > {}", *build, version::buildNumber);
        return true;
    }
    LogService::getInstance().log(LogService::info, kTag, "Version up-to-date: {} = {}", *build, version::buildNumber);
    return false;
}

}  // namespace quorin::utilities
