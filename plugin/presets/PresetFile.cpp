/*
 * Turns preset files into view points, and view points into file text, choosing the view-point
 * kind from the viewing mode. Reading first makes a view point with the kind's defaults, then lets
 * that kind's reader overwrite only the keys the file holds. Writing casts to the mode's kind so
 * that the matching writer adds viewType and the effect keys.
 */
#include "plugin/presets/PresetFile.h"

#include "framework/core/logger/LogService.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace quorin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:presets";

// Gives none when the view point is of another kind. With Kind set to ViewPoint every view point
// matches, and only the common keys are written.
template <typename Kind>
std::optional<std::string> textOf(const ViewPoint& viewPoint) {
    const auto* kind = dynamic_cast<const Kind*>(&viewPoint);
    if (!kind)
        return std::nullopt;
    return json(*kind).dump() + "\n";
}

}  // namespace

std::shared_ptr<ViewPoint> makeViewPoint(ViewingMode mode) {
    switch (mode) {
    case ViewingMode::interior: return std::make_shared<InteriorViewPoint>();
    case ViewingMode::exterior: return std::make_shared<ExteriorViewPoint>();
    case ViewingMode::world: return std::make_shared<WorldViewPoint>();
    // notSet and any value outside the enumeration both get a plain ViewPoint.
    default: return std::make_shared<ViewPoint>();
    }
}

std::shared_ptr<ViewPoint> readPresetFile(ViewingMode mode, const fs::path& file) {
    try {
        std::error_code ec;
        // The error-code form keeps a missing or unexaminable path from throwing and logs nothing.
        if (!fs::is_regular_file(file, ec))
            return nullptr;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            LogService::getInstance().log(LogService::error, kTag, "Cannot read the preset {}", file.string());
            return nullptr;
        }
        json document;
        in >> document;
        auto viewPoint = makeViewPoint(mode);
        switch (mode) {
        // Each static_cast names the kind that makeViewPoint made for the same mode, so the kind's
        // own reader runs on it.
        case ViewingMode::interior: from_json(document, static_cast<InteriorViewPoint&>(*viewPoint)); break;
        case ViewingMode::exterior: from_json(document, static_cast<ExteriorViewPoint&>(*viewPoint)); break;
        case ViewingMode::world: from_json(document, static_cast<WorldViewPoint&>(*viewPoint)); break;
        default: from_json(document, *viewPoint); break;
        }
        return viewPoint;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Malformed preset {}: {}", file.string(), e.what());
    }
    return nullptr;
}

std::optional<std::string> presetFileText(ViewingMode mode, const ViewPoint& viewPoint) {
    switch (mode) {
    case ViewingMode::interior: return textOf<InteriorViewPoint>(viewPoint);
    case ViewingMode::exterior: return textOf<ExteriorViewPoint>(viewPoint);
    case ViewingMode::world: return textOf<WorldViewPoint>(viewPoint);
    default: return textOf<ViewPoint>(viewPoint);
    }
}

}  // namespace quorin
