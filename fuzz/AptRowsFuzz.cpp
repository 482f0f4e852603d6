// apt.dat rows, each given to every row parser as the reader would give it its own row.
#include "framework/airport/AptFileFields.h"
#include "fuzz/AirportUse.h"

#include <exception>
#include <sstream>

// Every line goes to every parser, so one line may add a runway, a start-up location, a node and
// an edge all at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    auto airport = std::make_shared<yarlo::Airport>();
    airport->setIcao("FUZZ");
    airport->setName("Fuzz");
    // One network serves the whole input, so nodes and edges of all lines gather in it.
    auto* network = new yarlo::TaxiRoutingNetwork(airport);
    airport->setTaxiNetwork(network);
    std::istringstream lines{std::string(bytes(data, size))};
    // An edge the network refuses is kept here so `lastEdge` still points at a live object; a
    // later refusal frees the earlier one, by which time `lastEdge` has moved on.
    std::unique_ptr<yarlo::TaxiRoutingEdge> refused;   // the last edge when the network did not take it
    yarlo::TaxiRoutingEdge* lastEdge = nullptr;
    for (std::string line; std::getline(lines, line);) {
        // Each parser fails alone; the reader logs the row and goes on.
        auto guarded = [&](auto&& parse) {
            try {
                parse();
            } catch (const std::exception&) {
            }
        };
        // Each row code's field reader runs on the line, whatever its code; only the number of
        // fields is kept.
        for (const char* code : {yarlo::AptFileFields::LandRunway, yarlo::AptFileFields::WaterRunway,
                                 yarlo::AptFileFields::TaxiRoutingNode, yarlo::AptFileFields::TaxiRoutingEdge,
                                 yarlo::AptFileFields::TaxiRoutingEdgeActiveZone})
            guarded([&] { sink(static_cast<double>(yarlo::AptFileFields::getData(line, code).size())); });
        // Only valid runways join the airport; an exception drops the row alone.
        guarded([&] {
            const yarlo::Runway runway(line);
            if (runway.isValid())
                airport->addRunway(runway);
        });
        guarded([&] {
            yarlo::StartupLocationModel location(airport);
            location.init(line);
            location.parseMeta(line);
            if (location.isValid())
                airport->addStartupLoc(location);
        });
        guarded([&] {
            auto node = std::make_shared<yarlo::TaxiRoutingNode>();
            node->init(line);
            network->addNode(node);
        });
        guarded([&] {
            // An active-zone row applies to the last valid edge, whether or not the network took
            // it; before any edge there is nothing to apply it to.
            if (lastEdge)
                lastEdge->parseActiveZone(line);
        });
        guarded([&] {
            auto edge = std::make_unique<yarlo::TaxiRoutingEdge>();
            edge->init(line);
            if (!edge->isValid())
                return;
            // Set before `addEdge`, so a refused edge still gets the zone rows that follow it; an
            // accepted edge is released to the network.
            lastEdge = edge.get();
            if (network->addEdge(edge.get()))
                edge.release();
            else
                refused = std::move(edge);
        });
    }
    useAirport(*airport);
    return 0;
}
