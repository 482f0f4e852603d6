// Route searches over the largest real taxi network (KBJC in multi32-test_apt.dat: 170 nodes, 213 edges),
// against a baseline in the same run: one Dijkstra pass over a ready-made graph of the same network.
#include "framework/airport/Airport.h"
#include "framework/airport/AptFileReader.h"
#include "framework/airport/GroundRoute.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"

#include <benchmark/benchmark.h>
#include <lemon/dijkstra.h>
#include <lemon/maps.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace yarlo;

namespace {

using Graph = lemon::ListDigraph;
using Costs = Graph::ArcMap<double>;
// Distances only: the predecessor arcs are not kept.
using DistancesOnly = lemon::Dijkstra<Graph, Costs>::SetPredMap<lemon::NullMap<Graph::Node, Graph::Arc>>::Create;

// Reads KBJC once from the real-data file and takes its first start-up location as the route
// origin. Each benchmark shares this through data().
struct Data {
    Data() {
        const std::atomic<bool> stop{false};
        const auto file = std::filesystem::path(QUORIN_REALDATA_DIR) / "apt" / "multi32-test_apt.dat";
        // at() throws std::out_of_range if the file holds no KBJC, so nothing runs on a missing
        // airport.
        airport = AptFileReader::read(file, false, "", stop).airports.at("KBJC");
        simctl::reset();
        // The local reference is set to the airport's own coordinates before onAirportLoaded is
        // called with that same point.
        simctl::setLocalReference(airport->getLatitude(), airport->getLongitude());
        airport->onAirportLoaded(glm::vec2(static_cast<float>(airport->getLatitude()),
                                           static_cast<float>(airport->getLongitude())));
        network = airport->getTaxiNetwork();
        // The location's x and y become the start point, and its z becomes the heading.
        const glm::dvec3 at = airport->getStartupLocations().front()->getLocation();
        from = {at.x, at.y};
        heading = at.z;
    }
    std::shared_ptr<Airport> airport;
    std::shared_ptr<TaxiRoutingNetwork> network;
    glm::dvec2 from{0.0};
    double heading = 0.0;
};

Data& data() {
    static Data instance;
    return instance;
}

// The network's taxiways as a ready graph with their lengths, for the baseline.
struct PlainGraph {
    // costs is constructed from graph. This works because graph is declared first and is therefore
    // built first.
    PlainGraph() : costs(graph) {
        std::map<TaxiNodeId, Graph::Node> byId;
        for (const auto& [id, node] : data().network->getNodes())
            byId[id] = graph.addNode();
        for (const auto& edge : data().network->getEdges()) {
            // Runway edges are left out, so the baseline graph holds only taxiway arcs. Each
            // two-way edge adds a second, reversed arc with the same length.
            if (edge->getLocation() == TaxiRoutingEdgeLocation::runway)
                continue;
            const double length = data().network->getLocalEdgeDistance(*edge);
            const Graph::Node a = byId.at(edge->getStartNodeId());
            const Graph::Node b = byId.at(edge->getEndNodeId());
            costs.set(graph.addArc(a, b), length);
            if (edge->getDirection() == TaxiRoutingEdgeDirection::twoway)
                costs.set(graph.addArc(b, a), length);
        }
        // byId is a std::map, so begin() gives the node with the smallest TaxiNodeId as the
        // source.
        source = byId.begin()->second;
    }
    Graph graph;
    Costs costs;
    Graph::Node source;
};

// Runs with a NullMap as the predecessor map, so only distances are written. dist(source) is the
// source's own distance, and it serves only as a value for DoNotOptimize.
double dijkstraOnce() {
    static PlainGraph plain;
    DistancesOnly dijkstra(plain.graph, plain.costs);
    lemon::NullMap<Graph::Node, Graph::Arc> noPredecessors;
    dijkstra.predMap(noPredecessors);
    dijkstra.run(plain.source);
    return dijkstra.dist(plain.source);
}

// Computed once. Five batches of 2000 passes each are timed, and the per-pass time of the fastest
// batch is kept. For example, a 40 ms batch gives 20 µs per pass.
double baselineSeconds() {
    // The best of five batches.
    static const double seconds = [] {
        constexpr int kRuns = 2000;
        double best = 1e9;
        for (int batch = 0; batch < 5; ++batch) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kRuns; ++i)
                benchmark::DoNotOptimize(dijkstraOnce());
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns);
        }
        return best;
    }();
    return seconds;
}

// Time per iteration since `started`, in baseline passes.
double ratioToBaseline(const benchmark::State& state, std::chrono::steady_clock::time_point started) {
    // The elapsed time includes the loop's own overhead. For example, 3 s over 10000 iterations is
    // 300 µs, and against a 20 µs baseline this gives 15.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return seconds / static_cast<double>(state.iterations()) / baselineSeconds();
}

void BM_DijkstraOnReadyGraph(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(dijkstraOnce());
}
BENCHMARK(BM_DijkstraOnReadyGraph)->Unit(benchmark::kMicrosecond);

// From the first start-up location to each of the 37, in turn.
void BM_ParkingRoute(benchmark::State& state) {
    Data& d = data();
    const auto& locations = d.airport->getStartupLocations();
    std::size_t next = 0;
    std::size_t waypoints = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The index wraps with the modulo, so the destinations repeat cyclically over every
        // start-up location.
        const auto& location = locations[next++ % locations.size()];
        const auto route = d.airport->getRoute(d.from, static_cast<float>(d.heading), location,
                                               location->getWidthCode(), 20.0);
        // An iteration that finds no route adds no waypoints. The counter is the mean per
        // iteration.
        waypoints += route ? route->getWaypointCount() : 0;
    }
    state.counters["waypoints"] = static_cast<double>(waypoints) / static_cast<double>(state.iterations());
    state.counters["x_dijkstra"] = ratioToBaseline(state, started);
}
BENCHMARK(BM_ParkingRoute)->Unit(benchmark::kMicrosecond);

// The entry routes of one runway: one Dijkstra pass per runway node.
void BM_RunwayEntryRoutes(benchmark::State& state) {
    Data& d = data();
    const std::vector<std::string> runways = d.network->getRunwayIds();
    // at() throws if the network has fewer runways than the argument. DenseRange(0, 2) asks for
    // indices 0, 1 and 2.
    const std::string& runway = runways.at(static_cast<std::size_t>(state.range(0)));
    std::size_t entries = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
        entries += d.network->calculateRunwayEntryRoutes(d.from, d.heading, runway, AircraftWidthCode::a).size();
    state.counters["entries"] = static_cast<double>(entries) / static_cast<double>(state.iterations());
    state.counters["x_dijkstra"] = ratioToBaseline(state, started);
    state.SetLabel(runway);
}
BENCHMARK(BM_RunwayEntryRoutes)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // data() and baselineSeconds() are first called here, so the file read and the baseline timing
    // happen before any benchmark is measured.
    const auto& network = *data().network;
    std::printf("KBJC taxi network: %zu nodes, %zu edges; baseline Dijkstra pass %.2f us\n", network.getNodeCount(),
                network.getEdgeCount(), baselineSeconds() * 1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
