#pragma once
// The cinema sequence files, for every reader and writer: per sequence i (1, 2, ... without gaps)
// the key frames "cinema<i>-1.json" (start) and "cinema<i>-2.json" (end), each a view-point JSON
// object with the seven common keys, and the optional "cinema<i>-data.json" ({"duration": s}).
// Files are compact JSON with keys in byte order, followed by one line feed.
#include "plugin/camera/ViewPoint.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

// Seconds a sequence lasts when it has no duration file.
constexpr float kDefaultCinemaDuration = 10.0f;

struct CinemaData {
    float duration = kDefaultCinemaDuration;   // seconds
};

// One move from key frame to key frame. The cinema controller names this type
// CinemaCameraController::Sequence.
struct CinemaSequence {
    std::shared_ptr<ViewPoint> from;
    std::shared_ptr<ViewPoint> to;
    float duration = kDefaultCinemaDuration;
};

std::string cinemaKeyFrameFileName(int sequence, int keyFrame);
std::string cinemaDataFileName(int sequence);

// The file texts. A key frame holds the common keys only, whatever the view point's kind.
std::string cinemaKeyFrameText(const ViewPoint& viewPoint);
// None for a duration that is not a finite number of seconds above 0: no reader would accept it.
std::optional<std::string> cinemaDataText(const CinemaData& data);

// Reads the sequences of a folder: numbering stops at the first sequence whose first key frame
// is missing; a sequence counts only when both its key frames were read. A key frame that cannot
// be read or is not valid JSON is logged and skipped, and a duration file that cannot be read, is
// not valid JSON or holds no positive finite "duration" is logged and the default kept. A status
// error other than a missing entry raises std::filesystem::filesystem_error.
std::vector<std::shared_ptr<CinemaSequence>> readCinemaSequences(const std::filesystem::path& folder);

}  // namespace quorin
