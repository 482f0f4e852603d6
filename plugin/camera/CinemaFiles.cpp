/*
 * Turns cinema sequence files into CinemaSequence lists and view points into file text.
 * readCinemaSequences walks the sequence numbers upward; for each it reads the duration file
 * through readDuration and the two key frames through readKeyFrame, both parsing with readJson,
 * while isRegularFile decides where the numbering ends. Reading and parsing problems are logged
 * and skipped; only status errors raise.
 */
#include "plugin/camera/CinemaFiles.h"

#include "framework/core/logger/LogService.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <system_error>

namespace quorin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:cinema_files";

bool isPositiveDuration(double seconds) { return std::isfinite(seconds) && seconds > 0.0; }

// Regular file (links followed), missing (no such entry, or a part of the path is no folder), or
// something else; any other status error raises.
bool isRegularFile(const fs::path& file) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // fs::status reports a missing entry as file_type::not_found with ec set, so that case does
    // not raise and yields false.
    if (ec && status.type() != fs::file_type::not_found)
        throw fs::filesystem_error("cannot read the status of a cinema file", file, ec);
    return fs::is_regular_file(status);
}

// The file's first JSON value; none when it cannot be opened or parsed (logged).
std::optional<json> readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LogService::getInstance().log(LogService::error, kTag, "Cannot read {}", file.string());
        return std::nullopt;
    }
    try {
        json document;
        in >> document;
        return document;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Malformed {}: {}", file.string(), e.what());
    }
    return std::nullopt;
}

float readDuration(const fs::path& file) {
    if (!isRegularFile(file))
        return kDefaultCinemaDuration;
    const auto document = readJson(file);
    if (!document)
        return kDefaultCinemaDuration;
    // A document that is not an object counts the same as one without the key.
    const auto duration = document->is_object() ? document->find("duration") : document->end();
    if (duration != document->end() && duration->is_number()) {
        const double seconds = duration->get<double>();
        // {"duration": 0}, a negative number or a string all reach the log below and yield the
        // default.
        if (isPositiveDuration(static_cast<float>(seconds)))
            return static_cast<float>(seconds);
    }
    LogService::getInstance().log(LogService::error, kTag, "No valid \"duration\" in {}", file.string());
    return kDefaultCinemaDuration;
}

std::shared_ptr<ViewPoint> readKeyFrame(const fs::path& file) {
    const auto document = readJson(file);
    if (!document)
        return nullptr;
    try {
        auto viewPoint = std::make_shared<ViewPoint>();
        // from_json may throw on a value of the wrong shape; that key frame is then logged and
        // skipped.
        from_json(*document, *viewPoint);
        return viewPoint;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Malformed {}: {}", file.string(), e.what());
    }
    return nullptr;
}

}  // namespace

std::string cinemaKeyFrameFileName(int sequence, int keyFrame) {
    return fmt::format("cinema{}-{}.json", sequence, keyFrame);
}

std::string cinemaDataFileName(int sequence) { return fmt::format("cinema{}-data.json", sequence); }

std::string cinemaKeyFrameText(const ViewPoint& viewPoint) {
    json object = json::object();
    to_json(object, viewPoint);
    return object.dump() + "\n";
}

std::optional<std::string> cinemaDataText(const CinemaData& data) {
    if (!isPositiveDuration(data.duration))
        return std::nullopt;
    return json{{"duration", static_cast<double>(data.duration)}}.dump() + "\n";
}

std::vector<std::shared_ptr<CinemaSequence>> readCinemaSequences(const fs::path& folder) {
    std::vector<std::shared_ptr<CinemaSequence>> sequences;
    for (int sequence = 1;; ++sequence) {
        // When the duration file is absent readDuration returns the default without logging, so
        // probing one number past the last sequence logs nothing.
        const float duration = readDuration(folder / cinemaDataFileName(sequence));
        std::shared_ptr<CinemaSequence> open;
        for (int keyFrame = 1; keyFrame <= 2; ++keyFrame) {
            const fs::path file = folder / cinemaKeyFrameFileName(sequence, keyFrame);
            // A missing second key frame also ends the reading, and the half-built sequence is
            // dropped.
            if (!isRegularFile(file))
                return sequences;
            auto viewPoint = readKeyFrame(file);
            // An unreadable first key frame leaves open empty, so a readable second one only
            // starts a sequence that is then discarded; with cinema3-1 malformed and cinema3-2
            // fine there is no sequence 3, and reading goes on with 4.
            if (!viewPoint)
                continue;
            if (!open) {
                open = std::make_shared<CinemaSequence>();
                open->from = std::move(viewPoint);
                open->duration = duration;
            } else {
                open->to = std::move(viewPoint);
                sequences.push_back(std::move(open));
            }
        }
    }
}

}  // namespace quorin
