/*
 * Reads an apt.dat file into airports keyed by ICAO code, either line by line on the calling
 * thread or cut into blocks that are parsed concurrently. Parser is a state machine fed one row at
 * a time: a header row closes the previous airport and opens the next, and the rows that follow
 * attach runways, startup locations, tower, beacon, windsocks and a taxi network to it. In compact
 * mode nodes and edges go into a CompactTaxiNetwork through a builder, each edge held back until
 * its active-zone rows have been read. BlockReader cuts the file at airport headers so each block
 * parses with a fresh Parser; the blocks' airports and captured log lines are taken in file order,
 * and the first airport of each code is kept.
 */
#include "framework/airport/AptFileReader.h"

#include "framework/airport/AptFileFields.h"
#include "framework/airport/AptLineReader.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "framework/airport/CompactTaxiNetwork.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#ifndef O_BINARY
// Where the platform has no binary open flag, or'ing in 0 leaves the flags unchanged.
#define O_BINARY 0
#endif

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "airportdb";
// The UTF-8 byte order mark, stripped from the first line of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr double kFeetToMetres = 0.3048;
// Fixed elevations given to every light beacon and windsock coordinate, whose rows carry no
// height.
constexpr double kLightBeaconHeight = 17.5;
constexpr double kWindsockHeight = 1.8;

// The unsigned number at the start of the first four characters, as a standard conversion reads it;
// nothing when they do not begin with one.
std::optional<unsigned long> rowCode(std::string_view line) {
    // Only four characters are looked at, so a line beginning "13005" reads as code 1300.
    std::string_view column = line.substr(0, 4);
    std::size_t i = 0;
    // Leading blanks are skipped, as strtoul skips them.
    while (i < column.size() && apt::isRowSpace(column[i]))
        ++i;
    bool negative = false;
    if (i < column.size() && (column[i] == '+' || column[i] == '-'))
        negative = column[i++] == '-';
    if (i == column.size() || column[i] < '0' || column[i] > '9')
        return std::nullopt;
    unsigned long code = 0;
    for (; i < column.size() && column[i] >= '0' && column[i] <= '9'; ++i)
        code = code * 10 + static_cast<unsigned long>(column[i] - '0');
    return negative ? 0UL - code : code;
}

// Builds one airport at a time: current_ is the airport being filled, pendingLocation_ a 1300 row
// awaiting an optional 1301 row, and network_, lastEdge_ or the compact members are where 1201,
// 1202 and 1204 rows go.
class Parser {
public:
    Parser(bool wuxSupport, std::string wuxPath, bool compact)
        : wuxSupport_(wuxSupport), wuxPath_(std::move(wuxPath)), compact_(compact) {}

    // Dispatches a row by its code; the caller has checked the code with isAptFileFieldCode, so
    // the cast always yields a named enumerator.
    void handle(std::string_view line, unsigned long code);
    // Completes the airport in progress; called at the end of the file.
    void finish() { completeAirport(); }
    // Every airport completed, in file order, with repeated codes.
    std::vector<std::shared_ptr<Airport>>& completed() { return completed_; }

private:
    void startAirport(std::string_view line);
    void completeAirport();
    void completeStartupLocation();
    void forgetNetwork();
    void addEdge(std::string_view line);
    void addCompactEdge(std::string_view line);
    void storeCompactEdge();
    void addStartupLoc(Airport& airport, const StartupLocationModel& location);
    void readMetadata(std::string_view line);

    bool wuxSupport_;
    std::string wuxPath_;
    bool compact_;
    std::vector<std::shared_ptr<Airport>> completed_;
    std::shared_ptr<Airport> current_;
    // A 1300 row waits here because a 1301 row may follow it; any other startup row, or the end of
    // the airport, stores it first.
    std::optional<StartupLocationModel> pendingLocation_;
    TaxiRoutingNetwork* network_ = nullptr;          // owned by the current airport
    TaxiRoutingEdge* lastEdge_ = nullptr;            // owned by the network, or by refusedEdge_
    // A refused edge is kept alive so the 1204 rows after it still have an edge to parse into.
    std::unique_ptr<TaxiRoutingEdge> refusedEdge_;
    // Compact: the network's arrays being filled, and the last edge, stored with its zones once the
    // rows after it are read.
    CompactTaxiNetwork::Builder builder_;
    std::optional<TaxiRoutingEdge> compactEdge_;
    // Whether builder_ would take compactEdge_, decided when its row was read.
    bool compactEdgeAccepted_ = false;
    bool compactEdgeFollowMe_ = false;
};

void Parser::handle(std::string_view line, unsigned long code) {
    switch (static_cast<AptFileFieldCode>(code)) {
    case AptFileFieldCode::LandAirportHeader:
    case AptFileFieldCode::SeaplaneBaseHeader:
    case AptFileFieldCode::HeliportHeader:
        // A new header closes the previous airport, so an airport's rows run until the next header
        // or a 99 row.
        completeAirport();
        startAirport(line);
        break;
    case AptFileFieldCode::TowerViewpoint:
        // Rows before any valid header, or after a header too short to start an airport, find no
        // current airport and are dropped.
        if (current_) {
            const apt::RowFields fields(line);
            // The fields are code, latitude, longitude and height in feet; the height becomes
            // metres, so 100 ft gives 30.48 m.
            if (fields.size() >= 4) {
                // The existing viewpoint is the starting point, so any members not set here keep
                // their values.
                Coordinate viewpoint = current_->getViewpoint();
                viewpoint.setLatitude(apt::toDouble(fields[1]));
                viewpoint.setLongitude(apt::toDouble(fields[2]));
                viewpoint.setElevation(apt::toInt(fields[3]) * kFeetToMetres);
                current_->setViewpoint(viewpoint);
            }
        }
        break;
    case AptFileFieldCode::LegacyStartupLocation:
        // A legacy row stores any pending 1300 location first, so startup locations are added in
        // row order.
        completeStartupLocation();
        if (current_) {
            StartupLocationModel location(current_);
            location.init(line);
            if (location.isValid())
                addStartupLoc(*current_, location);
        }
        break;
    case AptFileFieldCode::LightBeacon:
        if (current_) {
            const apt::RowFields fields(line);
            if (fields.size() >= 3) {
                Coordinate beacon;
                beacon.setLatitude(apt::toDouble(fields[1]));
                beacon.setLongitude(apt::toDouble(fields[2]));
                beacon.setElevation(kLightBeaconHeight);
                current_->setLightBeacon(beacon);
            }
        }
        break;
    case AptFileFieldCode::Windsock:
        if (current_) {
            const apt::RowFields fields(line);
            if (fields.size() >= 3) {
                Coordinate windsock;
                windsock.setLatitude(apt::toDouble(fields[1]));
                windsock.setLongitude(apt::toDouble(fields[2]));
                windsock.setElevation(kWindsockHeight);
                current_->addWindsock(windsock);
            }
        }
        break;
    case AptFileFieldCode::EndOfFile:
        completeAirport();
        break;
    case AptFileFieldCode::LandRunway:
    case AptFileFieldCode::WaterRunway:
        if (current_) {
            const Runway runway(line);
            if (runway.isValid())
                current_->addRunway(runway);
            // An airport still at exactly 0,0 takes the first end of this runway as its position;
            // 1302 datum rows read later still overwrite it.
            if (current_->getLatitude() == 0.0 && current_->getLongitude() == 0.0) {
                if (code == 100)
                    LogService::getInstance().log(LogService::debug, kTag, "Using data from land runway as airport[{}] location",
                                                  current_->getICAO());
                else
                    LogService::getInstance().log(LogService::debug, kTag, "Using data from water runway as airport[{}] location",
                                                  current_->getICAO());
                current_->setLatitude(runway.getRunwayEndCoord()[0].first);
                current_->setLongitude(runway.getRunwayEndCoord()[0].second);
            }
        }
        break;
    case AptFileFieldCode::TaxiRoutingNetwork:
        // Any network in progress is closed first: its held-back compact edge is stored and the
        // builder finished.
        forgetNetwork();
        if (current_) {
            network_ = new TaxiRoutingNetwork(current_);
            current_->setTaxiNetwork(network_);
            if (compact_) {
                auto arrays = std::make_unique<CompactTaxiNetwork>();
                // The builder fills the arrays through the reference given to start; moving the
                // unique_ptr into the network keeps the object at the same address, so later rows
                // still fill it.
                builder_.start(*arrays);
                network_->adoptCompact(std::move(arrays));
            }
        }
        break;
    case AptFileFieldCode::TaxiRoutingNode:
        // Node rows before a 1200 row, or in an airport without one, find no network and are
        // dropped.
        if (network_ && compact_) {
            TaxiRoutingNode node;
            node.init(line);
            builder_.addNode(node);
        } else if (network_) {
            auto node = std::make_shared<TaxiRoutingNode>();
            node->init(line);
            network_->addNode(node);
        }
        break;
    case AptFileFieldCode::TaxiRoutingEdge:
        if (network_ && compact_)
            addCompactEdge(line);
        else if (network_)
            addEdge(line);
        break;
    case AptFileFieldCode::TaxiRoutingEdgeActiveZone:
        // In compact mode lastEdge_ stays null, so 1204 rows reach compactEdge_, which is still
        // held back and not yet stored.
        if (lastEdge_)
            lastEdge_->parseActiveZone(line);
        else if (compactEdge_)
            compactEdge_->parseActiveZone(line);
        break;
    case AptFileFieldCode::TaxiRoutingEdgeTruck:
        // 1206 rows are recognised only to be skipped.
        break;
    case AptFileFieldCode::StartupLocation:
        completeStartupLocation();
        if (current_) {
            // The location keeps a link to its airport; completeStartupLocation later adds it to
            // whichever airport that link still reaches.
            pendingLocation_.emplace(current_);
            pendingLocation_->init(line);
        }
        break;
    case AptFileFieldCode::StartupLocationMeta:
        if (pendingLocation_) {
            pendingLocation_->parseMeta(line);
            // A 1301 row completes its location at once, so a second 1301 row finds nothing
            // pending and is logged.
            completeStartupLocation();
        } else {
            LogService::getInstance().log(LogService::warn, kTag,
                                          "Found startup location meta line but no airport is currently processed. Line: {}",
                                          line);
        }
        break;
    case AptFileFieldCode::AirportMetadata:
        readMetadata(line);
        break;
    }
}

void Parser::startAirport(std::string_view line) {
    const apt::RowFields fields(line);   // the row code is field 0
    // At least six fields are needed: code, elevation, two fields not used here, ICAO and name. A
    // shorter header leaves current_ empty, because completeAirport has just reset it, so its rows
    // are dropped.
    if (fields.size() <= 5)
        return;
    current_ = std::make_shared<Airport>();
    current_->linkParts(current_);
    current_->setWuxSupport(wuxSupport_);
    current_->setWuxPath(wuxPath_);
    current_->setElevation(apt::toInt(fields[1]) * kFeetToMetres);
    current_->setIcao(std::string(fields[4]));
    // The name is taken from field 5 onward, so it may span several fields.
    current_->setName(fields.joinFrom(5));
}

void Parser::addEdge(std::string_view line) {
    // These are cleared first so that a throw in init leaves no stale edge for the 1204 rows that
    // follow.
    lastEdge_ = nullptr;
    refusedEdge_.reset();
    auto edge = std::make_unique<TaxiRoutingEdge>();
    edge->init(line);
    TaxiRoutingEdge* raw = edge.release();
    // Accepted, the network owns the edge (and has deleted it should addEdge throw); refused, it stays ours.
    if (!network_->addEdge(raw))
        refusedEdge_.reset(raw);
    // This is set whether the edge was accepted or refused, so the edge's 1204 rows always have a
    // target.
    lastEdge_ = raw;
}

// As addEdge, into the compact arrays: the network would take a valid edge whose nodes it holds, and
// decides then whether its nodes are follow-me start candidates.
void Parser::addCompactEdge(std::string_view line) {
    // A new edge row means the previous edge's zone rows are complete, so that edge is stored now.
    storeCompactEdge();
    TaxiRoutingEdge edge;
    edge.init(line);
    compactEdgeAccepted_ = builder_.accepts(edge);
    compactEdgeFollowMe_ = edge.getLocation() != TaxiRoutingEdgeLocation::runway &&
                           !edge.isOnActiveZone(TaxiRoutingNetwork::activeZoneFlags);
    compactEdge_ = std::move(edge);
}

void Parser::storeCompactEdge() {
    // A rejected edge is dropped here, after its 1204 rows were parsed into it.
    if (compactEdge_ && compactEdgeAccepted_)
        builder_.addEdge(*compactEdge_, compactEdgeFollowMe_);
    compactEdge_.reset();
}

void Parser::addStartupLoc(Airport& airport, const StartupLocationModel& location) {
    if (compact_)
        airport.addCompactStartupLoc(location);
    else
        airport.addStartupLoc(location);
}

void Parser::readMetadata(std::string_view line) {
    // substr(4) cannot throw, since a row coded 1302 has those four digits; what remains is a key
    // and its value, and unknown keys are ignored.
    const apt::RowFields fields(line.substr(4));
    if (fields.size() < 2 || !current_)
        return;
    const std::string_view name = fields[0];
    if (name == "iata_code") {
        current_->setIata(std::string(fields[1]));
    } else if (name == "icao_code") {
        // An icao_code row replaces the code taken from the header.
        current_->setIcao(std::string(fields[1]));
        LogService::getInstance().log(LogService::debug, kTag, "Found & processing airport[{}] from apt.dat", fields[1]);
    } else if (name == "datum_lat") {
        current_->setLatitude(apt::toDouble(fields[1]));
    } else if (name == "datum_lon") {
        current_->setLongitude(apt::toDouble(fields[1]));
    }
}

void Parser::completeStartupLocation() {
    if (!pendingLocation_)
        return;
    // The airport is reached through the location's weak link; if it is gone, a valid location is
    // dropped without a message.
    const auto owner = pendingLocation_->getAirport().lock();
    if (pendingLocation_->isValid()) {
        if (owner)
            addStartupLoc(*owner, *pendingLocation_);
    } else {
        LogService::getInstance().log(LogService::warn, kTag, "Invalid startup location, airport: {} -> {}",
                                      owner ? owner->getName() : std::string(),
                                      static_cast<std::string>(*pendingLocation_));
    }
    pendingLocation_.reset();
}

void Parser::forgetNetwork() {
    // The held-back compact edge is stored before the builder finishes, or its row would be lost.
    storeCompactEdge();
    builder_.finish();
    network_ = nullptr;
    lastEdge_ = nullptr;
    refusedEdge_.reset();
}

void Parser::completeAirport() {
    completeStartupLocation();
    forgetNetwork();
    // An airport without a name or an ICAO code is discarded, even though its rows were parsed.
    if (current_ && !current_->getName().empty() && !current_->getICAO().empty())
        completed_.push_back(current_);
    current_.reset();
}

// Feeds the lines that `next` gives to the parser until they end (true) or `stop` is set (false).
template <typename NextLine>
bool parseLines(NextLine&& next, Parser& parser, const std::atomic<bool>& stop, bool atFileStart) {
    auto& log = LogService::getInstance();
    // The byte order mark is looked for only on the first line of the file, not on the first line
    // of a later block.
    bool firstLine = atFileStart;
    std::string_view raw;
    while (true) {
        // stop is checked before each line, so a cancel takes effect after at most one more row.
        if (stop)
            return false;
        if (!next(raw))
            return true;
        if (firstLine && raw.starts_with(kByteOrderMark))
            raw.remove_prefix(kByteOrderMark.size());
        firstLine = false;

        const std::string_view line = apt::trimRow(raw);
        // Lines shorter than two characters after trimming are blank or too short to carry a code.
        if (line.size() < 2)
            continue;
        const auto code = rowCode(line);
        // A line that does not start with a number is logged and skipped; a number that is not a
        // handled code is skipped silently.
        if (!code) {
            log.log(LogService::warn, kTag, "Skipping a line without a row code: {}", line);
            continue;
        }
        if (!isAptFileFieldCode(*code))
            continue;
        // A row that throws is logged, and parsing goes on with the next row in whatever state the
        // parser was left.
        try {
            parser.handle(line, *code);
        } catch (const std::exception& e) {
            log.log(LogService::warn, kTag, "{}",
                    "Error encountered while parsing line > " + std::string(line) + "the error was: " + e.what());
        }
    }
}

// Within a file the first airport of a code wins.
void addInOrder(std::vector<std::shared_ptr<Airport>>& completed, AptFileReader::Result& result) {
    // try_emplace neither replaces an existing entry nor moves from `airport` when the code is
    // already present, so of two airports with the same code the earlier one stays.
    for (auto& airport : completed)
        result.airports.try_emplace(airport->getICAO(), std::move(airport));
}

AptFileReader::Result readOnThisThread(const std::filesystem::path& aptFile, bool wuxSupport, const std::string& wuxPath,
                                       const std::atomic<bool>& stop, bool compact) {
    AptFileReader::Result result;
    apt::LineReader reader(aptFile);
    if (!reader.isOpen())
        return result;
    result.opened = true;
    Parser parser(wuxSupport, wuxPath, compact);
    result.complete = parseLines([&](std::string_view& line) { return reader.next(line); }, parser, stop, true);
    // finish runs even after a stop, so the airport in progress at that moment is still completed
    // and kept.
    parser.finish();
    addInOrder(parser.completed(), result);
    return result;
}

// Uses the same trimming and code reading as parseLines, so block cuts fall exactly at rows the
// parser treats as headers.
bool isAirportHeader(std::string_view raw) {
    const std::string_view line = apt::trimRow(raw);
    if (line.size() < 2)
        return false;
    const auto code = rowCode(line);
    return code && (*code == static_cast<unsigned long>(AptFileFieldCode::LandAirportHeader) ||
                    *code == static_cast<unsigned long>(AptFileFieldCode::SeaplaneBaseHeader) ||
                    *code == static_cast<unsigned long>(AptFileFieldCode::HeliportHeader));
}

// Cuts a file into blocks of whole lines, each but the first starting with an airport's header row. At a
// header the parser's state is that of a fresh parser, so the blocks parse on their own as they would
// in sequence.
class BlockReader {
public:
    // A failed open leaves file_ at -1, which isOpen reports.
    explicit BlockReader(const std::filesystem::path& file) : file_(::open(file.c_str(), O_RDONLY | O_BINARY)) {}
    ~BlockReader() {
        if (file_ >= 0)
            ::close(file_);
    }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    bool isOpen() const { return file_ >= 0; }

    // The next block of at least `size` bytes (less at the end of the file); false at the end.
    bool next(std::string& block, std::size_t size) {
        while (true) {
            if (endOfFile_) {
                // At the end of the file whatever remains becomes one last block, even without a
                // header or a final newline.
                block = std::move(pending_);
                pending_.clear();
                return !block.empty();
            }
            if (pending_.size() >= size) {
                // A block is cut only at a header after its start; with none found, more is read
                // and the block grows past `size`, up to the last header in the buffer.
                if (const std::size_t cut = lastAirportStart(); cut > 0) {
                    block.assign(pending_, 0, cut);
                    pending_.erase(0, cut);
                    // The offsets in pending_ have shifted after the erase, so checking restarts
                    // at 0.
                    checked_ = 0;
                    return true;
                }
            }
            readMore(size);
        }
    }

private:
    // Where the last complete line that is an airport header begins; 0 for none. Lines checked before
    // are not checked again.
    std::size_t lastAirportStart() {
        const std::string_view text(pending_);
        // Only lines ending in '\n' are complete; a partial last line may be a header cut in two
        // by the read.
        std::size_t end = text.rfind('\n');
        if (end == std::string_view::npos)
            return 0;
        const std::size_t checkedUpTo = checked_;
        // Everything up to the last newline counts as checked for the next call: if this call sets
        // checked_ to 500, the next scans only lines whose newline is at offset 500 or later.
        checked_ = end + 1;
        while (end != std::string_view::npos && end + 1 > checkedUpTo) {
            // The scan runs backward; previous is the newline before this line, npos when this is
            // the first line.
            const std::size_t previous = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
            const std::size_t begin = previous == std::string_view::npos ? 0 : previous + 1;
            // begin > 0 keeps a header at the very start from being a cut, so a block is never
            // empty.
            if (begin > 0 && isAirportHeader(text.substr(begin, end - begin)))
                return begin;
            end = previous;
        }
        return 0;
    }

    // Grows the buffer by size bytes, reads at most that many into it, then trims it to what
    // arrived; a read of 0 bytes marks the end of the file.
    void readMore(std::size_t size) {
        const std::size_t at = pending_.size();
        pending_.resize(at + size);
        ssize_t count = 0;
        do
            count = ::read(file_, pending_.data() + at, size);
        while (count < 0 && errno == EINTR);
        if (count < 0)
            throw std::system_error(errno, std::generic_category(), "reading an apt.dat file");
        pending_.resize(at + static_cast<std::size_t>(count));
        endOfFile_ = count == 0;
    }

    int file_ = -1;
    std::string pending_;
    std::size_t checked_ = 0;   // lines ending before this offset of pending_ hold no header
    bool endOfFile_ = false;
};

// One block's airports in file order and its log lines, held back to be written in file order.
struct ParsedBlock {
    std::vector<std::shared_ptr<Airport>> airports;
    std::vector<LogService::Line> log;
    bool complete = false;
};

ParsedBlock parseBlock(const std::string& bytes, bool atFileStart, bool wuxSupport, const std::string& wuxPath,
                       const std::atomic<bool>& stop, bool compact) {
    // The block's log lines are captured and returned with its airports, for the reader to replay
    // in file order.
    LogService::Capture capture;
    ParsedBlock parsed;
    Parser parser(wuxSupport, wuxPath, compact);
    std::string_view rest(bytes);
    // Yields each line without its '\n'; a last line without one is still yielded, and an empty
    // block yields none.
    const auto next = [&rest](std::string_view& line) {
        if (rest.empty())
            return false;
        const std::size_t end = rest.find('\n');
        line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        return true;
    };
    parsed.complete = parseLines(next, parser, stop, atFileStart);
    parser.finish();
    parsed.airports = std::move(parser.completed());
    parsed.log = capture.take();
    return parsed;
}

AptFileReader::Result readInParallel(const std::filesystem::path& aptFile, bool wuxSupport, const std::string& wuxPath,
                                     const std::atomic<bool>& stop, unsigned threads, std::size_t blockBytes,
                                     bool compact) {
    AptFileReader::Result result;
    BlockReader blocks(aptFile);
    if (!blocks.isOpen())
        return result;
    result.opened = true;

    // Blocks are parsed as they are read, at most `threads` at a time, and taken in file order.
    std::deque<std::future<ParsedBlock>> running;
    bool complete = true;
    const auto takeOldest = [&] {
        // get() waits for the oldest block and rethrows any exception its parse threw.
        ParsedBlock parsed = running.front().get();
        running.pop_front();
        LogService::getInstance().replay(parsed.log);
        // A single block stopped part-way marks the whole read as incomplete.
        complete = complete && parsed.complete;
        addInOrder(parsed.airports, result);
    };
    bool atFileStart = true;
    std::string block;
    while (true) {
        // A stop ends the reading of blocks; blocks already started see the same flag, and their
        // airports gathered so far are still kept.
        if (stop) {
            complete = false;
            break;
        }
        if (!blocks.next(block, blockBytes))
            break;
        // The block's bytes are moved into the task; wuxPath and stop are captured by reference,
        // which holds because every future is waited on before returning, and futures from
        // std::async also wait in their destructors.
        running.push_back(std::async(std::launch::async, [bytes = std::move(block), atFileStart, wuxSupport, &wuxPath, &stop, compact] {
            return parseBlock(bytes, atFileStart, wuxSupport, wuxPath, stop, compact);
        }));
        // A moved-from string has an unspecified value, so block is reset before next fills it
        // again.
        block = std::string();
        atFileStart = false;
        // Once `threads` blocks are running the oldest is waited for, so no more than `threads`
        // parse at once and results are taken in file order.
        if (running.size() >= threads)
            takeOldest();
    }
    while (!running.empty())
        takeOldest();
    result.complete = complete;
    return result;
}

}  // namespace

AptFileReader::Result AptFileReader::read(const std::filesystem::path& aptFile, bool wuxSupport,
                                          const std::string& wuxPath, const std::atomic<bool>& stop,
                                          const Options& options) {
    // A block size of 0 is raised to 1.
    const std::size_t blockBytes = std::max<std::size_t>(options.blockBytes, 1);
    // A pipe, which has no size, is read line by line as it is fed; only a whole file can be cut into blocks.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(aptFile, error);
    // The file is read line by line when one thread is asked for, when its size cannot be read, or
    // when that option is set and the file fits in one block, such as a 600 KB file with 1 MB
    // blocks.
    const bool lineByLine = options.threads == 1 || error || (options.oneBlockLineByLine && size <= blockBytes);
    // The processor count is read from a file each time it is asked for.
    const unsigned threads = lineByLine              ? 1
                             : options.threads != 0 ? options.threads
                                                    : std::max(1u, std::thread::hardware_concurrency());
    // When the hardware count itself is 1, the parallel path is skipped as well.
    if (threads == 1)
        return readOnThisThread(aptFile, wuxSupport, wuxPath, stop, options.compact);
    return readInParallel(aptFile, wuxSupport, wuxPath, stop, threads, blockBytes, options.compact);
}

}  // namespace yarlo
