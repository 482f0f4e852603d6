#pragma once
// One preset file: the view-point JSON of a viewing mode's kind, compact, ending in a line feed.
#include "plugin/camera/ViewPoint.h"
#include "plugin/camera/ViewingMode.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorin {

// A new view point of the mode's kind with that kind's defaults (a plain ViewPoint for notSet).
std::shared_ptr<ViewPoint> makeViewPoint(ViewingMode mode);

// Reads a preset file as the mode's kind. A file that does not exist or is not a regular file
// gives an empty pointer quietly; one that cannot be read, is not JSON or holds values of the
// wrong types gives an empty pointer and an error line. Text after the first JSON value is not
// examined. Never throws.
std::shared_ptr<ViewPoint> readPresetFile(ViewingMode mode, const std::filesystem::path& file);

// The file's text for a view point handed on with a mode; none when it is not of the mode's kind.
std::optional<std::string> presetFileText(ViewingMode mode, const ViewPoint& viewPoint);

}  // namespace quorin
