// The XML form of the airport classes: what the writers put out, what the readers take back, and how
// they treat bad content.
#include "framework/airport/Airport.h"
#include "framework/airport/AirportXmlValues.h"
#include "framework/airport/AptFileReader.h"
#include "framework/airport/Runway.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportTestSupport.h"
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>

using namespace yarlo;

namespace {

// Prints without indentation or line breaks, so the written form can be compared against a
// single-line string literal.
std::string print(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// A parse failure fails the current test and reports the text that did not parse, but an empty
// document is still returned, so the caller goes on and fails again on its missing children.
pugi::xml_document parse(const std::string& text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str())) << text;
    return document;
}

// Every field that the XML form carries, numbers with 17 digits.
std::string formFields(const Airport& airport) {
    // Seventeen significant digits make any two different doubles print differently, so a value
    // that lost its last bit in the round trip shows up as a text difference.
    std::ostringstream out;
    out.precision(17);
    out << airport.getName() << '|' << airport.getICAO() << '|' << airport.getIATA() << '|' << airport.getElevation()
        << '|' << airport.getLatitude() << '|' << airport.getLongitude() << '\n';
    // Each runway gives one line with both of its ends: code, bearing and end coordinate for end
    // 0, then the same for end 1.
    for (const auto& runway : airport.getRunways())
        out << "runway " << enumName(runway->getType()) << ' ' << runway->isValid() << ' ' << runway->getCode()[0] << ' '
            << runway->getBearings()[0] << ' ' << runway->getRunwayEndCoord()[0].first << ' '
            << runway->getRunwayEndCoord()[0].second << ' ' << runway->getCode()[1] << ' ' << runway->getBearings()[1]
            << ' ' << runway->getRunwayEndCoord()[1].first << ' ' << runway->getRunwayEndCoord()[1].second << '\n';
    for (const auto& location : airport.getStartupLocations()) {
        // The vector holds longitude in x, latitude in y and heading in z, as the reader test
        // checks with glm::dvec3(2.5, 1.5, 3.5); the line prints them as latitude, longitude,
        // heading.
        const glm::dvec3 at = location->getLocation();
        out << "startup " << at.y << ' ' << at.x << ' ' << at.z << ' ' << location->getName() << '|'
            << location->getAirlineCode() << '|' << enumName(location->getType()) << ' '
            << enumName(location->getWidthCode()) << ' ' << enumName(location->getOperationType()) << ' '
            << location->isLegacyLocation() << ' ' << location->isValid();
        for (const auto type : location->getAirplaneTypes())
            out << ' ' << enumName(type);
        out << '\n';
    }
    // Nodes come out in the order of the node map, keyed by id; edges come out in their stored
    // order, each followed by its zones and their runway lists.
    if (const auto network = airport.getTaxiNetwork()) {
        for (const auto& [id, node] : network->getNodes())
            out << "node " << id << ' ' << node->getLatitude() << ' ' << node->getLongitude() << ' '
                << enumName(node->getType()) << ' ' << node->getName() << '\n';
        for (const auto& edge : network->getEdges()) {
            out << "edge " << edge->getStartNodeId() << ' ' << edge->getEndNodeId() << ' '
                << enumName(edge->getDirection()) << ' ' << enumName(edge->getLocation()) << ' '
                << enumName(edge->getWidthCode()) << ' ' << edge->getIdentifier();
            for (const auto& zone : edge->getActiveZones()) {
                out << " zone " << enumName(zone.type);
                for (const auto& runway : zone.runways)
                    out << ' ' << runway;
            }
            out << '\n';
        }
    }
    return out.str();
}

// The follow-me start nodes as a network rebuilds them from its edges with their zones.
std::set<TaxiNodeId> followMeStartNodes(const TaxiRoutingNetwork& network) {
    // An edge adds both of its end nodes unless it lies on a runway or is in an arrival or
    // departure zone. The set removes the nodes shared by several edges.
    std::set<TaxiNodeId> ids;
    for (const auto& edge : network.getEdges())
        if (edge->getLocation() != TaxiRoutingEdgeLocation::runway &&
            !edge->isOnActiveZone({TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure})) {
            ids.insert(edge->getStartNodeId());
            ids.insert(edge->getEndNodeId());
        }
    return ids;
}

// An airport rebuilt from an "airport" element.
std::shared_ptr<Airport> readBack(const pugi::xml_node& element) {
    // Reads back the same attribute and child names that appendXMLChild writes. Numbers go through
    // airportxml::readDouble, so a missing attribute gives 0. The network element is optional, and
    // without it the airport has no network.
    auto airport = std::make_shared<Airport>();
    airport->setName(element.attribute("name").as_string());
    airport->setIcao(element.attribute("icao").as_string());
    airport->setIata(element.attribute("iata").as_string());
    airport->setElevation(airportxml::readDouble(element, "elevation"));
    airport->setLatitude(airportxml::readDouble(element, "latitude"));
    airport->setLongitude(airportxml::readDouble(element, "longitude"));
    for (const auto& runway : element.children("runway"))
        airport->addRunway(Runway(runway));
    for (const auto& location : element.children("startup_location")) {
        // Each location is built against the airport being restored before it is added to it.
        StartupLocationModel model(airport);
        model.init(location);
        airport->addStartupLoc(model);
    }
    if (const auto network = element.child("taxi_routing_network")) {
        auto* restored = new TaxiRoutingNetwork(airport);
        restored->init(network);
        airport->setTaxiNetwork(restored);
    }
    return airport;
}

// Every case runs in the "C" locale and in one with a decimal comma.
class AirportXmlTest : public quorin::test::LocaleTest {};

}  // namespace

// Each test in the suite runs once for every locale in kLocales, and the locale's name becomes
// part of the test name.
INSTANTIATE_TEST_SUITE_P(Locales, AirportXmlTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

TEST_P(AirportXmlTest, RealAirportsReadBackFieldForField) {
    // The flag is never set, so the reader goes through the whole file.
    const std::atomic<bool> stop{false};
    const auto airports = AptFileReader::read(quorin::test::realData("apt/multi32-test_apt.dat"), false, "", stop).airports;
    // KBJC and EBHN carry taxi networks, as AptFileReaderTest shows, while LELL has none. This
    // gives both kinds of airport.
    for (const char* icao : {"KBJC", "LELL", "EBHN", "EGUW"}) {   // with and without a taxi network
        SCOPED_TRACE(icao);
        const auto& original = *airports.at(icao);
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("airports");
        // appendXMLChild returns the element it appended, and the check confirms that this element
        // is what the root now holds.
        const pugi::xml_node written = original.appendXMLChild(root);
        EXPECT_EQ(written, root.first_child());

        // Through text and back, as a file would carry it.
        const pugi::xml_document reread = parse(print(document));
        const auto restored = readBack(reread.child("airports").child("airport"));
        const std::string fields = formFields(original);
        EXPECT_EQ(formFields(*restored), fields);
        // Guards against two near-empty field dumps that would be equal for the wrong reason.
        EXPECT_GT(fields.size(), 500u);
        EXPECT_EQ(static_cast<bool>(restored->getTaxiNetwork()), static_cast<bool>(original.getTaxiNetwork()));

        // Every enumeration holds a known name, so the metadata reads back valid; legacy locations, which
        // never had metadata, too.
        for (const auto& location : restored->getStartupLocations())
            EXPECT_TRUE(location->isMetaValid());
        // The follow-me start set is not written: adding the read edges, zones and all, rebuilds it.
        if (const auto network = restored->getTaxiNetwork()) {
            // The network rebuilds this set when edges are added, so it is compared against the
            // rule in followMeStartNodes applied to the restored edges.
            const auto& rebuilt = network->getValidFollowMeStartNodes();
            EXPECT_EQ(std::set<TaxiNodeId>(rebuilt.begin(), rebuilt.end()), followMeStartNodes(*network));
        }
    }
}

TEST_P(AirportXmlTest, TheWrittenForm) {
    auto airport = std::make_shared<Airport>();
    airport->setName("Test Field");
    airport->setIcao("ZZZZ");
    // The value 0.1 has no exact double, so %.17g writes it as 0.10000000000000001, as the
    // expected text shows.
    airport->setElevation(0.1);
    airport->setLatitude(47.5);
    airport->setLongitude(-122.30000000000001);
    airport->addRunway(Runway("100 30 1 0 0.25 0 2 1 09L 47.5 -122.3 0 0 2 0 0 1 27R 47.5 -122.29 0 0 2 0 0 1"));
    StartupLocationModel gate(airport);
    // The name "A 12" comes after the type and after the airplane types "heavy|jets". The expected
    // output shows those types split at '|' into two airplane_type children.
    gate.init("1300 47.501 -122.301 90.5 gate heavy|jets A 12");
    // The metadata row sets width code e, operation type airline and the airline code "ABC,DEF".
    // The comma is kept as part of a single string.
    gate.parseMeta("1301 E airline ABC,DEF");
    airport->addStartupLoc(gate);
    auto* network = new TaxiRoutingNetwork(airport);
    airport->setTaxiNetwork(network);
    // The first row has id 40, and its name is written as "40 gate", so the id stays in the name.
    // The second row has no name and writes name="" with id 7. In the output, node 7 comes before
    // node 40 because of the map order.
    for (const char* row : {"1201 47.5 -122.3 both 40 gate", "1201 47.6 -122.3 junc 7"}) {
        auto node = std::make_shared<TaxiRoutingNode>();
        node->init(row);
        network->addNode(node);
    }
    auto edge = std::make_unique<TaxiRoutingEdge>();
    // The token taxiway_D is split into location taxiway and width code d, and the rest of the
    // row, "Alpha One", becomes the identifier.
    edge->init("1202 40 7 oneway taxiway_D Alpha One");
    edge->parseActiveZone("1204 departure 09L,27R");
    edge->parseActiveZone("1204 ils 09L");
    // addEdge returns true when it accepts the edge, and release passes the raw pointer to the
    // network.
    ASSERT_TRUE(network->addEdge(edge.release()));

    pugi::xml_document document;
    airport->appendXMLChild(document);
    // Attributes appear in a fixed order, and the empty IATA code is still written. Latitude
    // 47.501 becomes 47.500999999999998 and 47.6 becomes 47.600000000000001 because of the 17
    // digits. The zones keep their order, each with its runways as runway_ref children.
    EXPECT_EQ(print(document),
              "<airport name=\"Test Field\" icao=\"ZZZZ\" iata=\"\" elevation=\"0.10000000000000001\" latitude=\"47.5\" "
              "longitude=\"-122.30000000000001\">"
              "<runway type=\"land\" code_0=\"09L\" bearing_0=\"90\" lat_0=\"47.5\" lon_0=\"-122.3\" code_1=\"27R\" "
              "bearing_1=\"270\" lat_1=\"47.5\" lon_1=\"-122.29000000000001\"/>"
              "<startup_location latitude=\"47.500999999999998\" longitude=\"-122.301\" heading=\"90.5\" name=\"A 12\" "
              "airline_code=\"ABC,DEF\" type=\"gate\" width_code=\"e\" operation_type=\"airline\" is_legacy=\"false\">"
              "<airplane_type type=\"heavy\"/><airplane_type type=\"jets\"/></startup_location>"
              "<taxi_routing_network>"
              "<taxi_routing_node latitude=\"47.600000000000001\" longitude=\"-122.3\" type=\"junc\" id=\"7\" name=\"\"/>"
              "<taxi_routing_node latitude=\"47.5\" longitude=\"-122.3\" type=\"both\" id=\"40\" name=\"40 gate\"/>"
              "<taxi_routing_edge start_node_id=\"40\" end_node_id=\"7\" direction=\"oneway\" location=\"taxiway\" "
              "width_code=\"d\" identifier=\"Alpha One\">"
              "<active_zone type=\"departure\"><runway_ref runway=\"09L\"/><runway_ref runway=\"27R\"/></active_zone>"
              "<active_zone type=\"ils\"><runway_ref runway=\"09L\"/></active_zone>"
              "</taxi_routing_edge></taxi_routing_network></airport>");

    // Without runways or a network, neither is written.
    Airport bare;
    pugi::xml_document other;
    bare.appendXMLChild(other);
    // Every airport attribute is still written, with default values, and the element has no
    // children.
    EXPECT_EQ(print(other), "<airport name=\"\" icao=\"\" iata=\"\" elevation=\"0\" latitude=\"0\" longitude=\"0\"/>");
    TaxiRoutingEdge unread;
    pugi::xml_node parent = other.append_child("edges");
    // A default edge writes ids 0, the name "invalid" for its three enumerations, and an empty
    // identifier.
    EXPECT_EQ(print(unread.appendXMLChild(parent)),
              "<taxi_routing_edge start_node_id=\"0\" end_node_id=\"0\" direction=\"invalid\" location=\"invalid\" "
              "width_code=\"invalid\" identifier=\"\"/>");
}

TEST_P(AirportXmlTest, DoublesAndIdsSurviveExactly) {
    // One location is reused for every value, so each init has to overwrite the latitude read in
    // the previous iteration.
    StartupLocationModel location;
    pugi::xml_document document;
    for (const double value : {0.1, 1.0 / 3.0, -122.30000000000001, 1e-300, 359.99999999999994, 6.02214076e23}) {
        SCOPED_TRACE(value);
        // The tag name "s" does not matter to init, which reads only attributes. The values cover
        // a denormal-range 1e-300, a value just below 360 and a very large number.
        const std::string text = fmt::format("<s latitude=\"{:.17g}\" type=\"gate\" />", value);
        location.init(parse(text).first_child());
        pugi::xml_document written;
        location.appendXMLChild(written);
        StartupLocationModel back;
        back.init(written.first_child());
        // getLocation().y holds the latitude, and it has to equal the source bit for bit after
        // writing and reading again.
        EXPECT_EQ(back.getLocation().y, value);
    }

    // Ids read as decimal or, after 0x, hexadecimal; a missing id reads as 0.
    for (const auto& [text, id] : std::vector<std::pair<std::string, TaxiNodeId>>{
             {"12", 12}, {"0x1F", 31}, {"", 0}, {"18446744073709551615", 18446744073709551615ul}}) {
        TaxiRoutingNode node;
        node.init(parse("<n type=\"junc\" id=\"" + text + "\" />").first_child());
        EXPECT_EQ(node.getId(), id) << text;
        EXPECT_TRUE(node.isValid());
    }
}

// Written as printf's %.17g and read as strtod, both in the "C" locale, whatever the process's locale.
TEST_P(AirportXmlTest, DoublesAreWrittenAndReadAsInTheCLocale) {
    // Covers negative zero, the smallest denormal, the largest finite double, both infinities and
    // NaN with both signs, so the writer's text has to match printf's in every one of these cases.
    const double values[] = {0.5, -0.0, 1e16, 1e17, 123456789.125, 4.9e-324, 1.7976931348623157e308,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        char printed[40];
        {
            // The locale applies only inside this block. The appendDouble call below then runs
            // under the test's own locale, which may use a decimal comma.
            const quorin::test::ScopedLocale inC("C");
            std::snprintf(printed, sizeof(printed), "%.17g", value);
        }
        pugi::xml_document document;
        pugi::xml_node element = document.append_child("e");
        airportxml::appendDouble(element, "v", value);
        EXPECT_STREQ(element.attribute("v").value(), printed);
    }

    // Leading whitespace, trailing junk, hexadecimal floats, a comma (which strtod in "C" stops
    // at, giving 1), infinity spellings, overflow to infinity, underflow, text with no number and
    // empty text all have to match strtod's result.
    const char* texts[] = {"1.5", " \t-2.5e1x", "+0x1.8p1", "0X.8", ".5", "1,5", "inf", "-Infinity", "1e400",
                           "1e-400", "abc", ""};
    for (const char* text : texts) {
        double expected = 0.0;
        {
            const quorin::test::ScopedLocale inC("C");
            expected = std::strtod(text, nullptr);
        }
        pugi::xml_document document;
        pugi::xml_node element = document.append_child("e");
        element.append_attribute("v").set_value(text);
        EXPECT_EQ(airportxml::readDouble(element, "v"), expected) << text;
    }
    // NaN never compares equal to itself, so it is checked with isnan rather than inside the loop.
    EXPECT_TRUE(std::isnan(airportxml::readDouble(parse("<e v=\"nan\"/>").first_child(), "v")));
    // A missing attribute reads as 0.
    EXPECT_EQ(airportxml::readDouble(parse("<e/>").first_child(), "v"), 0.0);
}

TEST_P(AirportXmlTest, RunwayReader) {
    // Collects the log lines written while this object exists, so the test can search them with
    // contains and count.
    const quorin::test::LogCapture log;
    const Runway water(parse("<runway type=\"water\" code_0=\"08\" bearing_0=\"80\" lat_0=\"10\" lon_0=\"20\" "
                             "code_1=\"26\" bearing_1=\"260\" lat_1=\"10\" lon_1=\"20.1\" />")
                           .first_child());
    EXPECT_TRUE(water.isValid());
    EXPECT_EQ(water.getType(), RunwayType::water);
    EXPECT_EQ(water.getCode()[1], "26");
    EXPECT_EQ(water.getBearings()[1], 260.0);
    // EndCoord holds latitude first and then longitude, so lat_1 10 and lon_1 20.1 give (10.0,
    // 20.1).
    EXPECT_EQ(water.getRunwayEndCoord()[1], Runway::EndCoord(10.0, 20.1));

    // The type names are matched with case: Land is unknown and leaves the runway as constructed.
    const Runway capital(parse("<runway type=\"Land\" code_0=\"09\" />").first_child());
    EXPECT_FALSE(capital.isValid());
    EXPECT_EQ(capital.getType(), RunwayType::land);
    EXPECT_EQ(capital.getCode()[0], "");
    EXPECT_TRUE(log.contains("[runway:warn] invalid runway data, unknown type found: Land"));

    // An explicit invalid type reads as a valid runway of that type.
    const Runway invalid(parse("<runway type=\"invalid\" />").first_child());
    EXPECT_TRUE(invalid.isValid());
    EXPECT_EQ(invalid.getType(), RunwayType::invalid);
}

TEST_P(AirportXmlTest, StartupLocationReader) {
    const quorin::test::LogCapture log;
    struct Case {
        std::string element;
        bool dataValid;
        bool metaValid;
        AircraftWidthCode width;
        StartupLocOpType operation;
        bool legacy;
        std::string airlines;
        std::string logged;
    };
    // Cases: an uppercase width "C" is accepted, is_legacy "yes" counts as true. An unknown
    // operation type falls back to none, and an unknown width falls back to f. Either fallback
    // makes the metadata invalid. An unknown location type "Gate" stops the reading, so every
    // later field keeps its default, even is_legacy="true".
    const Case cases[] = {
        {"type=\"gate\" width_code=\"C\" operation_type=\"cargo\" is_legacy=\"yes\" airline_code=\"XY\"", true, true,
         AircraftWidthCode::c, StartupLocOpType::cargo, true, "XY", ""},
        {"type=\"gate\" width_code=\"C\" operation_type=\"Airline\"", true, false, AircraftWidthCode::c,
         StartupLocOpType::none, false, "",
         "[StartupLocationModel:info] WARN: StartupLocationModel: unknown operation type code found: Airline, "
         "defaulting to none"},
        {"type=\"hangar\" width_code=\"{}\" operation_type=\"none\" is_legacy=\"0\"", true, false,
         AircraftWidthCode::f, StartupLocOpType::none, false, "",
         "[StartupLocationModel:info] WARN: StartupLocationModel: unknown width code found: {}, defaulting to f"},
        {"type=\"Gate\" width_code=\"a\" operation_type=\"cargo\" airline_code=\"XY\" is_legacy=\"true\"", false,
         false, AircraftWidthCode::invalid, StartupLocOpType::invalid, false, "",
         "[StartupLocationModel:info] WARN: StartupLocationModel: unknown location type code found: Gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        StartupLocationModel location;
        location.init(parse("<startup_location latitude=\"1.5\" longitude=\"2.5\" heading=\"3.5\" name=\"G 1\" " +
                            c.element + "><airplane_type type=\"props\" /><airplane_type type=\"boats\" />"
                                        "<airplane_type type=\"invalid\" /></startup_location>")
                          .first_child());
        EXPECT_EQ(location.getLocation(), glm::dvec3(2.5, 1.5, 3.5));
        EXPECT_EQ(location.getName(), "G 1");
        EXPECT_EQ(location.isValid(), c.dataValid);
        EXPECT_EQ(location.isMetaValid(), c.metaValid);
        EXPECT_EQ(location.getWidthCode(), c.width);
        EXPECT_EQ(location.getOperationType(), c.operation);
        EXPECT_EQ(location.isLegacyLocation(), c.legacy);
        EXPECT_EQ(location.getAirlineCode(), c.airlines);
        const std::vector<StartupLocAirpType> read{StartupLocAirpType::props, StartupLocAirpType::invalid};
        // Of the three airplane types, "props" and "invalid" are kept and "boats" is dropped. The
        // fourth case reads no types because its location type failed.
        EXPECT_EQ(location.getAirplaneTypes(), c.dataValid ? read : std::vector<StartupLocAirpType>{});
        EXPECT_TRUE(c.logged.empty() || log.contains(c.logged)) << c.logged;
    }
    // The three cases with a valid location type each read the airplane types, so "boats" is
    // logged once per case, three times in all.
    EXPECT_EQ(log.count("unknown airplane type code found: boats"), 3u);
}

TEST_P(AirportXmlTest, NetworkReader) {
    const quorin::test::LogCapture log;
    auto airport = std::make_shared<Airport>();
    // The edges come before the nodes in this element, so checking an edge's end nodes can only
    // work after all nodes are read.
    TaxiRoutingNetwork network(airport);
    // Edges before nodes; one edge names a node that does not exist, others carry bad words.
    network.init(parse(R"(<taxi_routing_network>
        <taxi_routing_edge start_node_id="3" end_node_id="0x10" direction="twoway" location="taxiway" width_code="C"
                           identifier="A">
          <active_zone type="departure"><runway_ref runway="16" /><runway_ref runway="34" /></active_zone>
          <active_zone type="ILS"><runway_ref runway="16" /></active_zone>
        </taxi_routing_edge>
        <taxi_routing_edge start_node_id="3" end_node_id="99" direction="twoway" location="taxiway" width_code="c" />
        <taxi_routing_edge start_node_id="3" end_node_id="16" direction="twoway" location="RUNWAY" width_code="c" />
        <taxi_routing_edge start_node_id="3" end_node_id="16" direction="both" location="runway" width_code="c" />
        <taxi_routing_edge start_node_id="3" end_node_id="16" direction="oneway" location="runway" width_code="g" />
        <taxi_routing_edge start_node_id="16" end_node_id="3" direction="oneway" location="runway" width_code="F"
                           identifier="16/34" />
        <taxi_routing_node latitude="1" longitude="2" type="init" id="3" name="3 stand" />
        <taxi_routing_node latitude="1.5" longitude="2" type="junc" id="16" />
        <taxi_routing_node latitude="9" longitude="9" type="Junc" id="99" />
      </taxi_routing_network>)")
                     .first_child());

    // Node 99 is dropped because of its unknown type "Junc", so the edge that ends at 99 has no
    // node to join.
    ASSERT_EQ(network.getNodeCount(), 2u);
    EXPECT_EQ(network.getNodes().at(3)->getName(), "3 stand");
    // The geo position holds longitude first: latitude 1.5 and longitude 2 give (2.0, 1.5).
    EXPECT_EQ(network.getNodes().at(16)->getGeoPosition(), glm::dvec2(2.0, 1.5));
    EXPECT_TRUE(log.contains("[TaxiRoutingNode:info] WARN: TaxiRoutingNode: unknown type found: Junc"));

    // Of six edges, two are kept: 3 to 0x10 and 16 to 3. The others fail on the missing node 99,
    // the location "RUNWAY", the direction "both" or the width code "g".
    ASSERT_EQ(network.getEdgeCount(), 2u);
    const auto& first = *network.getEdges()[0];
    // An end id of "0x10" is read as hexadecimal 16.
    EXPECT_EQ(first.getEndNodeId(), 16u);
    EXPECT_EQ(first.getWidthCode(), AircraftWidthCode::c);
    ASSERT_EQ(first.getActiveZones().size(), 2u);
    EXPECT_EQ(first.getActiveZones()[0].type, TaxiRoutingEdgeActiveZoneType::departure);
    EXPECT_EQ(first.getActiveZones()[0].runways, (std::vector<std::string>{"16", "34"}));
    EXPECT_EQ(first.getActiveZones()[1].type, TaxiRoutingEdgeActiveZoneType::invalid);   // kept, type unknown
    EXPECT_EQ(first.getActiveZones()[1].runways, std::vector<std::string>{"16"});
    EXPECT_EQ(network.getEdges()[1]->getIdentifier(), "16/34");
    // Only the runway edge's identifier, "16/34", becomes a runway id.
    EXPECT_EQ(network.getRunwayIds(), std::vector<std::string>{"16/34"});
    // The zoned edge keeps its ends from the follow-me start set; the runway edge too.
    EXPECT_TRUE(network.getValidFollowMeStartNodes().empty());

    EXPECT_TRUE(log.contains("[TaxiRoutingEdgeActiveZone:warn] unknown type found: ILS"));
    EXPECT_TRUE(log.contains("[TaxiRoutingEdge:warn] unknown location found: RUNWAY"));
    EXPECT_TRUE(log.contains("[TaxiRoutingEdge:warn] unknown direction found: both"));
    EXPECT_TRUE(log.contains("[TaxiRoutingEdge:warn] unknown width code found: g"));
}
