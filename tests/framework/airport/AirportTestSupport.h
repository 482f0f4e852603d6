/*
 * LogCapture points the process-wide logger at its own temporary folder from construction until
 * destruction; constructing another one tears the logger down and points it elsewhere. Its text
 * and count reread the whole log, while waitFor keeps a stream open and reads only new bytes.
 * describe prints every double with 17 significant digits, so any change in a stored value changes
 * the text that the record tests compare.
 */
#pragma once
// Helpers of the airport tests: a log captured in a temporary folder, files written on the fly, a
// canonical text of an airport for comparisons, and waiting on a condition with a deadline.
#include "framework/airport/Airport.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorin::test {

// Binary mode writes the text byte for byte. The temporary stream closes at the end of the
// statement, so the file is complete on return.
inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Reads every byte; a file that cannot be opened gives an empty string.
inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process-wide logger, writing into a temporary folder for the life of the object.
class LogCapture {
public:
    // Tears down first, so a logger left running elsewhere is reset and reopened in this object's
    // folder.
    explicit LogCapture(yarlo::logger::LogService::Level threshold = yarlo::logger::LogService::trace) {
        auto& log = yarlo::logger::LogService::getInstance();
        log.teardown();
        log.init(dir_.path(), threshold);
    }
    // Leaves the logger torn down at info level for whatever runs next. dir_ is destroyed only
    // after this body, so the teardown comes first.
    ~LogCapture() {
        auto& log = yarlo::logger::LogService::getInstance();
        log.teardown();
        log.setLogLevel(yarlo::logger::LogService::info);
    }
    // Not copyable, because each copy's destructor would tear down the shared logger again.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return readText(yarlo::logger::LogService::getInstance().logFilePath()); }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
    // Counts non-overlapping matches: the search resumes after each match, so "aa" occurs twice in
    // "aaaaa".
    std::size_t count(const std::string& part) const {
        const std::string all = text();
        std::size_t n = 0;
        for (std::size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size()))
            ++n;
        return n;
    }

    // Polls the log until it holds `part`, reading only what was appended since the last look.
    bool waitFor(const std::string& part, std::chrono::milliseconds deadline = std::chrono::milliseconds(20000)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        // seen_ keeps the log text read by earlier calls too, so a part logged before this call is
        // found at once.
        std::size_t from = 0;
        while (seen_.find(part, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The next search starts part.size() - 1 bytes before the old end, so a match
            // straddling old and new text is found without rescanning. With 100 bytes seen and a
            // 5-byte part, from is 96.
            from = seen_.size() >= part.size() ? seen_.size() - part.size() + 1 : 0;
            // Opened when first needed and kept open, so its read position marks how much of the
            // log is already in seen_.
            if (!follower_.is_open())
                follower_.open(yarlo::logger::LogService::getInstance().logFilePath(), std::ios::binary);
            // Clears the end-of-file state from the last pass so that bytes appended since then
            // can be read.
            follower_.clear();
            const std::size_t before = seen_.size();
            char chunk[65536];
            // A short final read sets failure but still reports its gcount, so the last partial
            // chunk is appended too.
            while (follower_.read(chunk, sizeof(chunk)) || follower_.gcount() > 0)
                seen_.append(chunk, static_cast<std::size_t>(follower_.gcount()));
            if (seen_.size() == before)
                std::this_thread::yield();
        }
        return true;
    }

private:
    TempDir dir_{"quorin-airport-log"};
    std::ifstream follower_;
    std::string seen_;
};

// Polls `condition` until it holds or the deadline passes; true when it held.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(20000)) {
    // The condition is tested before the deadline, so it is tested at least once and a condition
    // that already holds wins even with a zero deadline.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Everything stored of an airport, in a canonical text (the follow-me set sorted).
inline std::string describe(const yarlo::Airport& airport) {
    std::ostringstream out;
    // 17 significant digits tell any two distinct doubles apart, so a value changed in its last
    // bit shows in the text.
    out.precision(17);
    out << airport.getName() << '|' << airport.getICAO() << '|' << airport.getIATA() << '|' << airport.getElevation()
        << '|' << airport.getLatitude() << '|' << airport.getLongitude() << '|' << airport.isWuxSupported() << '|'
        << airport.getWuxPath() << '\n';
    // Runways, windsocks and start-up locations print in stored order, so comparing texts also
    // compares their order.
    for (const auto& runway : airport.getRunways())
        out << "runway " << yarlo::enumName(runway->getType()) << ' ' << runway->isValid() << ' '
            << runway->getCode()[0] << ' ' << runway->getCode()[1] << ' ' << runway->getBearings()[0] << ' '
            << runway->getBearings()[1] << ' ' << runway->getRunwayEndCoord()[0].first << ' '
            << runway->getRunwayEndCoord()[0].second << ' ' << runway->getRunwayEndCoord()[1].first << ' '
            << runway->getRunwayEndCoord()[1].second << '\n';
    const auto coordinate = [&](const char* what, const yarlo::Coordinate& c) {
        out << what << ' ' << c.getElevation() << ' ' << c.getLatitude() << ' ' << c.getLongitude() << '\n';
    };
    coordinate("viewpoint", airport.getViewpoint());
    coordinate("beacon", airport.getLightBeacon());
    for (const auto& windsock : airport.getWindsocks())
        coordinate("windsock", *windsock);
    for (const auto& location : airport.getStartupLocations())
        out << "startup " << static_cast<std::string>(*location) << ' ' << location->isValid() << ' '
            << location->isMetaValid() << ' ' << location->isLegacyLocation() << '\n';
    // Nodes and edges print in the order the network hands them out; only the follow-me set is
    // sorted.
    if (const auto network = airport.getTaxiNetwork()) {
        for (const auto& [id, node] : network->getNodes())
            out << "node " << id << ' ' << node->getId() << ' ' << node->isValid() << ' '
                << yarlo::enumName(node->getType()) << ' ' << node->getName() << ' ' << node->getLatitude() << ' '
                << node->getLongitude() << '\n';
        for (const auto& edge : network->getEdges()) {
            out << "edge " << edge->isValid() << ' ' << edge->getStartNodeId() << ' ' << edge->getEndNodeId() << ' '
                << yarlo::enumName(edge->getDirection()) << ' ' << yarlo::enumName(edge->getLocation()) << ' '
                << yarlo::enumName(edge->getWidthCode()) << ' ' << edge->getIdentifier();
            for (const auto& zone : edge->getActiveZones()) {
                out << " zone " << yarlo::enumName(zone.type);
                for (const auto& runway : zone.runways)
                    out << ' ' << runway;
            }
            out << '\n';
        }
        std::vector<yarlo::TaxiNodeId> followMe(network->getValidFollowMeStartNodes().begin(),
                                                network->getValidFollowMeStartNodes().end());
        // Sorted so that two networks holding the same follow-me nodes in a different order
        // describe the same; readWith's followMeOrder checks the order itself.
        std::sort(followMe.begin(), followMe.end());
        out << "followme";
        for (const auto id : followMe)
            out << ' ' << id;
        out << '\n';
    }
    return out.str();
}

}  // namespace quorin::test
