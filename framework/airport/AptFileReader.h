#pragma once
// Reads one apt.dat file into airports: each airport's header row starts it, its rows fill it, and the
// next header, a row 99 or the end of the file completes it. Within a file the first airport of an ICAO
// code wins.
#include "framework/airport/Airport.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace yarlo {

class AptFileReader {
public:
    struct Result {
        std::unordered_map<std::string, std::shared_ptr<Airport>> airports;
        bool opened = false;     // false: the file could not be opened
        bool complete = false;   // false: `stop` ended the reading before the end of the file
    };

    // Every airport of the file gets the WUX flag and path of its pack. Reading stops before the next
    // line once `stop` is set; the airports read so far are returned.
    static Result read(const std::filesystem::path& aptFile, bool wuxSupport, const std::string& wuxPath,
                       const std::atomic<bool>& stop);
};

}  // namespace yarlo
