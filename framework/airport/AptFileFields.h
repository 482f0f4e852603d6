#pragma once
// Row codes of apt.dat and the small helpers the row parsers share.
#include <string>
#include <string_view>
#include <vector>

namespace yarlo {

// The row codes the apt.dat reader handles; every other code is skipped.
enum class AptFileFieldCode : unsigned {
    LandAirportHeader = 1,
    TowerViewpoint = 14,
    LegacyStartupLocation = 15,
    SeaplaneBaseHeader = 16,
    HeliportHeader = 17,
    LightBeacon = 18,
    Windsock = 19,
    EndOfFile = 99,
    LandRunway = 100,
    WaterRunway = 101,
    TaxiRoutingNetwork = 1200,
    TaxiRoutingNode = 1201,
    TaxiRoutingEdge = 1202,
    TaxiRoutingEdgeActiveZone = 1204,
    TaxiRoutingEdgeTruck = 1206,
    StartupLocation = 1300,
    StartupLocationMeta = 1301,
    AirportMetadata = 1302,
};

// Whether `code` is one of the values of AptFileFieldCode.
bool isAptFileFieldCode(unsigned long code);

struct AptFileFields {
    static constexpr const char* LandRunway = "100";
    static constexpr const char* WaterRunway = "101";
    static constexpr const char* TaxiRoutingNode = "1201";
    static constexpr const char* TaxiRoutingEdge = "1202";
    static constexpr const char* TaxiRoutingEdgeActiveZone = "1204";

    // The row without its first strlen(code) characters (not checked to be the code), reduced and split
    // at blanks. A row shorter than the code throws std::out_of_range.
    static std::vector<std::string> getData(const std::string& row, const char* code);
    // Whether the row begins with the code's text (a row 1000 also begins with 100).
    static bool isLineAptField(std::string_view row, const char* code);
};

}  // namespace yarlo
