#pragma once
// Reads one apt.dat file into airports: each airport's header row starts it, its rows fill it, and the
// next header, a row 99 or the end of the file completes it. Within a file the first airport of an ICAO
// code wins.
#include "framework/airport/Airport.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace yarlo {

// How an apt.dat file is read. The result and the log lines are the same either way.
struct AptFileReadOptions {
    // Threads that parse; 1 reads the file line by line on the calling thread, 0 takes one per core.
    // What is not a regular file (a pipe) is always read line by line.
    unsigned threads;
    // Parallel reading parses blocks of about this size, cut where an airport starts.
    std::size_t blockBytes;
    // Taxi nodes, edges and start-up locations kept in compact arrays until they are asked for, or
    // made objects at once.
    bool compact = true;
    // A file no larger than one block read line by line on the calling thread: as one block it would be
    // parsed on one thread all the same, after starting that thread and holding back its log lines.
    bool oneBlockLineByLine = true;
};

class AptFileReader {
public:
    struct Result {
        std::unordered_map<std::string, std::shared_ptr<Airport>> airports;
        bool opened = false;     // false: the file could not be opened
        bool complete = false;   // false: `stop` ended the reading before the end of the file
    };

    using Options = AptFileReadOptions;
    static constexpr Options kDefaultOptions{0, 4 << 20};

    // Every airport of the file gets the WUX flag and path of its pack. Reading stops before the next
    // line once `stop` is set; the airports read so far are returned.
    static Result read(const std::filesystem::path& aptFile, bool wuxSupport, const std::string& wuxPath,
                       const std::atomic<bool>& stop, const Options& options = kDefaultOptions);
};

}  // namespace yarlo
