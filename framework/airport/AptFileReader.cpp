#include "framework/airport/AptFileReader.h"

#include "framework/airport/AptFileFields.h"
#include "framework/airport/AptLineReader.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"

#include <optional>

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "airportdb";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr double kFeetToMetres = 0.3048;
constexpr double kLightBeaconHeight = 17.5;
constexpr double kWindsockHeight = 1.8;

// The unsigned number at the start of the first four characters, as a standard conversion reads it;
// nothing when they do not begin with one.
std::optional<unsigned long> rowCode(std::string_view line) {
    std::string_view column = line.substr(0, 4);
    std::size_t i = 0;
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

class Parser {
public:
    Parser(bool wuxSupport, std::string wuxPath) : wuxSupport_(wuxSupport), wuxPath_(std::move(wuxPath)) {}

    void handle(std::string_view line, unsigned long code);
    // Completes the airport in progress; called at the end of the file.
    void finish() { completeAirport(); }
    std::unordered_map<std::string, std::shared_ptr<Airport>>& airports() { return table_; }

private:
    void startAirport(std::string_view line);
    void completeAirport();
    void completeStartupLocation();
    void forgetNetwork();
    void addEdge(std::string_view line);
    void readMetadata(std::string_view line);

    bool wuxSupport_;
    std::string wuxPath_;
    std::unordered_map<std::string, std::shared_ptr<Airport>> table_;
    std::shared_ptr<Airport> current_;
    std::optional<StartupLocationModel> pendingLocation_;
    TaxiRoutingNetwork* network_ = nullptr;          // owned by the current airport
    TaxiRoutingEdge* lastEdge_ = nullptr;            // owned by the network, or by refusedEdge_
    std::unique_ptr<TaxiRoutingEdge> refusedEdge_;
};

void Parser::handle(std::string_view line, unsigned long code) {
    switch (static_cast<AptFileFieldCode>(code)) {
    case AptFileFieldCode::LandAirportHeader:
    case AptFileFieldCode::SeaplaneBaseHeader:
    case AptFileFieldCode::HeliportHeader:
        completeAirport();
        startAirport(line);
        break;
    case AptFileFieldCode::TowerViewpoint:
        if (current_) {
            const apt::RowFields fields(line);
            if (fields.size() >= 4) {
                Coordinate viewpoint = current_->getViewpoint();
                viewpoint.setLatitude(apt::toDouble(fields[1]));
                viewpoint.setLongitude(apt::toDouble(fields[2]));
                viewpoint.setElevation(apt::toInt(fields[3]) * kFeetToMetres);
                current_->setViewpoint(viewpoint);
            }
        }
        break;
    case AptFileFieldCode::LegacyStartupLocation:
        completeStartupLocation();
        if (current_) {
            StartupLocationModel location(current_);
            location.init(line);
            if (location.isValid())
                current_->addStartupLoc(location);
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
        forgetNetwork();
        if (current_) {
            network_ = new TaxiRoutingNetwork(current_);
            current_->setTaxiNetwork(network_);
        }
        break;
    case AptFileFieldCode::TaxiRoutingNode:
        if (network_) {
            auto node = std::make_shared<TaxiRoutingNode>();
            node->init(line);
            network_->addNode(node);
        }
        break;
    case AptFileFieldCode::TaxiRoutingEdge:
        if (network_)
            addEdge(line);
        break;
    case AptFileFieldCode::TaxiRoutingEdgeActiveZone:
        if (lastEdge_)
            lastEdge_->parseActiveZone(line);
        break;
    case AptFileFieldCode::TaxiRoutingEdgeTruck:
        break;
    case AptFileFieldCode::StartupLocation:
        completeStartupLocation();
        if (current_) {
            pendingLocation_.emplace(current_);
            pendingLocation_->init(line);
        }
        break;
    case AptFileFieldCode::StartupLocationMeta:
        if (pendingLocation_) {
            pendingLocation_->parseMeta(line);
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
    if (fields.size() <= 5)
        return;
    current_ = std::make_shared<Airport>();
    current_->setWuxSupport(wuxSupport_);
    current_->setWuxPath(wuxPath_);
    current_->setElevation(apt::toInt(fields[1]) * kFeetToMetres);
    current_->setIcao(std::string(fields[4]));
    current_->setName(fields.joinFrom(5));
}

void Parser::addEdge(std::string_view line) {
    lastEdge_ = nullptr;
    refusedEdge_.reset();
    auto edge = std::make_unique<TaxiRoutingEdge>();
    edge->init(line);
    TaxiRoutingEdge* raw = edge.release();
    // Accepted, the network owns the edge (and has deleted it should addEdge throw); refused, it stays ours.
    if (!network_->addEdge(raw))
        refusedEdge_.reset(raw);
    lastEdge_ = raw;
}

void Parser::readMetadata(std::string_view line) {
    const apt::RowFields fields(line.substr(4));
    if (fields.size() < 2 || !current_)
        return;
    const std::string_view name = fields[0];
    if (name == "iata_code") {
        current_->setIata(std::string(fields[1]));
    } else if (name == "icao_code") {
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
    const auto owner = pendingLocation_->getAirport().lock();
    if (pendingLocation_->isValid()) {
        if (owner)
            owner->addStartupLoc(*pendingLocation_);
    } else {
        LogService::getInstance().log(LogService::warn, kTag, "Invalid startup location, airport: {} -> {}",
                                      owner ? owner->getName() : std::string(),
                                      static_cast<std::string>(*pendingLocation_));
    }
    pendingLocation_.reset();
}

void Parser::forgetNetwork() {
    network_ = nullptr;
    lastEdge_ = nullptr;
    refusedEdge_.reset();
}

void Parser::completeAirport() {
    completeStartupLocation();
    forgetNetwork();
    if (current_ && !current_->getName().empty() && !current_->getICAO().empty())
        table_.try_emplace(current_->getICAO(), current_);
    current_.reset();
}

}  // namespace

AptFileReader::Result AptFileReader::read(const std::filesystem::path& aptFile, bool wuxSupport,
                                          const std::string& wuxPath, const std::atomic<bool>& stop) {
    Result result;
    apt::LineReader reader(aptFile);
    if (!reader.isOpen())
        return result;
    result.opened = true;

    auto& log = LogService::getInstance();
    Parser parser(wuxSupport, wuxPath);
    bool firstLine = true;
    std::string_view raw;
    while (true) {
        if (stop)
            break;
        if (!reader.next(raw)) {
            result.complete = true;
            break;
        }
        if (firstLine && raw.starts_with(kByteOrderMark))
            raw.remove_prefix(kByteOrderMark.size());
        firstLine = false;

        const std::string_view line = apt::trimRow(raw);
        if (line.size() < 2)
            continue;
        const auto code = rowCode(line);
        if (!code) {
            log.log(LogService::warn, kTag, "Skipping a line without a row code: {}", line);
            continue;
        }
        if (!isAptFileFieldCode(*code))
            continue;
        try {
            parser.handle(line, *code);
        } catch (const std::exception& e) {
            log.log(LogService::warn, kTag, "{}",
                    "Error encountered while parsing line > " + std::string(line) + "the error was: " + e.what());
        }
    }
    parser.finish();
    result.airports = std::move(parser.airports());
    return result;
}

}  // namespace yarlo
