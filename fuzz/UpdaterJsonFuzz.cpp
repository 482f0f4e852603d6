// The updater's JSON documents: "updater.json" and "version.json" of the plug-in folder and the
// versions list from the update server, each read as the updater reads it and used as it uses it.
#include "fuzz/FuzzSupport.h"
#include "model/json/updater_config.h"
#include "model/json/version_info.h"
#include "model/json/versions.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace {

// A record written out reads back as the same record.
template <typename Record>
void roundTrip(const Record& record) {
    const nlohmann::json written = record.toJson();
    FUZZ_CHECK(Record::fromJson(written).toJson() == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    const std::string text(bytes(data, size));
    // The plug-in folder's files: a parse or shape error is reported and the file passed over.
    try {
        const auto config = updater::UpdaterConfig::fromJson(nlohmann::json::parse(text));
        sink(static_cast<double>(config.updateInfoLink.size() + config.versionsInfoLink.size()));
        roundTrip(config);
    } catch (const std::exception&) {
    }
    try {
        const auto version = updater::VersionInfo::fromJson(nlohmann::json::parse(text));
        sink(static_cast<double>(version.buildNumber));
        roundTrip(version);
    } catch (const std::exception&) {
    }
    // The server's answer: parsed without exceptions, then read when it is an object.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return 0;
    try {
        const auto versions = updater::Versions::fromJson(json);
        const updater::PackageInfo* latest = nullptr;
        for (const auto& package : versions.versions)
            if (!latest || package.version.buildNumber > latest->version.buildNumber)
                latest = &package;
        if (latest)
            sink(static_cast<double>(latest->link.size() + latest->md5.linux.size()));
        roundTrip(versions);
    } catch (const std::exception&) {
    }
    return 0;
}
