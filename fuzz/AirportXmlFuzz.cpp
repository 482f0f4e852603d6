// The airport classes' XML form: each element reader, and the elements written back from what it read.
#include "fuzz/AirportUse.h"

#include <string>

namespace {

using namespace quorin::fuzz;

// Reads one element as its class, then writes the object and reads that again: the second writing
// must give the first one's text.
template <typename Read, typename Write>
void roundTrip(const pugi::xml_node& element, Read read, Write write) {
    // The first document is written from the input element, the second from reading the first
    // document's top element back, so equal text means reading keeps all that writing puts out.
    pugi::xml_document first;
    pugi::xml_node firstRoot = first;
    write(read(element), firstRoot);
    pugi::xml_document second;
    pugi::xml_node secondRoot = second;
    write(read(first.first_child()), secondRoot);
    std::ostringstream a, b;
    first.save(a);
    second.save(b);
    FUZZ_CHECK(a.str() == b.str());
}

}  // namespace

// Input that pugixml cannot parse is skipped; only the children of the first top element are read,
// and elements of other names are ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return 0;
    auto airport = std::make_shared<yarlo::Airport>();
    for (const pugi::xml_node element : document.first_child().children()) {
        const std::string name = element.name();
        if (name == "runway") {
            roundTrip(
                element, [](const pugi::xml_node& e) { return std::make_shared<yarlo::Runway>(e); },
                [](const std::shared_ptr<yarlo::Runway>& r, pugi::xml_node& parent) { r->appendXMLChild(parent); });
            // Each element is also added to one shared airport, so `useAirport` checks everything
            // the input built together.
            airport->addRunway(yarlo::Runway(element));
        } else if (name == "startup_location") {
            // Each location is made for this input's airport, captured by reference, and `init`
            // reads it from the given element.
            auto read = [&](const pugi::xml_node& e) {
                auto location = std::make_shared<yarlo::StartupLocationModel>(airport);
                location->init(e);
                return location;
            };
            roundTrip(element, read, [](const auto& l, pugi::xml_node& parent) { l->appendXMLChild(parent); });
            // The airport takes the read location by value.
            airport->addStartupLoc(*read(element));
        } else if (name == "taxi_routing_network") {
            auto read = [&](const pugi::xml_node& e) {
                auto network = std::make_shared<yarlo::TaxiRoutingNetwork>(airport);
                network->init(e);
                return network;
            };
            roundTrip(element, read, [](const auto& n, pugi::xml_node& parent) { n->appendXMLChild(parent); });
            // The airport gets a network of its own, read again from the same element rather than
            // taken from the round trip.
            auto* network = new yarlo::TaxiRoutingNetwork(airport);
            network->init(element);
            airport->setTaxiNetwork(network);
        }
    }
    useAirport(*airport);
    return 0;
}
