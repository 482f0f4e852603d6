// The cache record: byte layout, reference numbering, round trips and damaged records.
#include "framework/airport/Airport.h"
#include "framework/airport/AirportRecord.h"
#include "framework/airport/AptFileReader.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/string.hpp>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>

using namespace yarlo;

namespace {

// Reads sizeof(T) bytes at offset in the host's byte order. memcpy avoids an unaligned read, since
// record fields follow each other with no padding. The caller keeps offset + sizeof(T) within
// bytes.
template <typename T>
T at(const std::string& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A string in the record is an 8-byte length followed by its bytes. For example, text(bytes, 1)
// reads the length 14 at offset 1 and returns bytes 9 to 22, so the next field starts at 1 + 8 +
// 14 = 23.
std::string text(const std::string& bytes, std::size_t offset) {
    const auto count = at<std::uint64_t>(bytes, offset);
    return bytes.substr(offset + 8, count);
}

// One runway, an empty IATA code, the Wux flag left unset, and no windsock, start-up location or
// network. The byte-layout test's offsets rest on exactly these string lengths.
std::shared_ptr<Airport> sampleAirport() {
    auto airport = std::make_shared<Airport>();
    airport->setName("Panshanger Air");                                    // 14 bytes
    airport->setIcao("EGLG");
    airport->setWuxPath("Custom Scenery/Panshanger Pack/wux.xml");       // 38 bytes
    airport->setLatitude(51.8);
    airport->setLongitude(-0.15);
    airport->setElevation(75.9);
    airport->addRunway(Runway("100 25.91 3 0 0.00 0 0 0 09  51.80347279 -000.16433698 0 0 1 0 0 0 27  51.80032634 "
                              "-000.15110189 0 0 1 0 0 0"));
    return airport;
}

// An airport with everything: two runways, a windsock, a start-up location and a network of three
// nodes and two edges.
std::shared_ptr<Airport> fullAirport() {
    auto airport = sampleAirport();
    airport->setIata("XPG");
    airport->setWuxSupport(true);
    airport->addRunway(Runway("101 30 0 08 10.0 20.0 26 10.0 20.1"));
    Coordinate windsock;
    windsock.setLatitude(51.80054933);
    windsock.setLongitude(-0.15424560);
    windsock.setElevation(1.8);
    airport->addWindsock(windsock);
    Coordinate tower;
    tower.setLatitude(51.79895459);
    tower.setElevation(2.0);
    airport->setViewpoint(tower);
    // The location is handed the airport it belongs to; the round-trip test shows this link is not
    // kept in the record.
    StartupLocationModel location(airport);
    location.init("1300 51.79935263 -000.15428096 62.29 misc props|helos Apron Start");
    location.parseMeta("1301 B general_aviation ABC,DEF");
    airport->addStartupLoc(location);
    // The airport takes the raw pointer. Nodes are added in the order 30, 10, 20, while the
    // expected record lists them by ascending id.
    auto* network = new TaxiRoutingNetwork(airport);
    airport->setTaxiNetwork(network);
    for (const char* row : {"1201 51.1 -0.1 init 30 a", "1201 51.2 -0.2 junc 10", "1201 51.3 -0.3 dest 20"}) {
        auto node = std::make_shared<TaxiRoutingNode>();
        node->init(row);
        network->addNode(node);
    }
    for (const char* row : {"1202 10 20 twoway taxiway_B Alpha", "1202 20 30 oneway runway 09/27"}) {
        auto edge = std::make_unique<TaxiRoutingEdge>();
        edge->init(row);
        // Both edges get the same two active zones, so each edge's entry in the expected record
        // ends with the same zone list.
        edge->parseActiveZone("1204 departure 09,27");
        edge->parseActiveZone("1204 ils 09");
        network->addEdge(edge.release());
    }
    return airport;
}

// Collects every 4-byte window, at each byte offset, whose value lies in 0x80000001 through
// 0x800000FF: the form of a newly written object's reference. The empty reference 0 and numbers
// without the high bit never match, and 0x80000000 itself fails the low-byte test.
std::vector<std::uint32_t> referenceIds(const std::string& bytes) {
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        const auto value = at<std::uint32_t>(bytes, i);
        if ((value & 0xFFFFFF00u) == 0x80000000u && (value & 0xFFu) != 0)
            ids.push_back(value);
    }
    return ids;
}

// fullAirport()'s record written field by field with cereal's own portable binary archive, from the
// values of the rows it was built from (the runways' bearings, worked out by the runway, excepted).
std::string fullAirportThroughCereal(const Airport& airport) {
    std::ostringstream stream;
    {
        // The archive lives in an inner scope so that everything it writes, starting with its
        // byte-order byte, is in the stream before str() is taken.
        cereal::PortableBinaryOutputArchive ar(stream);
        auto count = [&](std::uint64_t n) { ar(cereal::make_size_tag(static_cast<cereal::size_type>(n))); };
        std::uint32_t objects = 0;
        // A first-time object is written as 0x80000000 combined with its number, counted from 1 in
        // writing order, so the first call writes 0x80000001.
        auto newObject = [&] { ar(std::uint32_t{0x80000000u | ++objects}); };
        auto strings = [&](std::initializer_list<std::string> list) {
            count(list.size());
            for (const auto& s : list)
                ar(s);
        };

        // Airport fields in the writer's order: name, ICAO, IATA, Wux flag, Wux path, then
        // longitude, latitude and elevation.
        ar(std::string("Panshanger Air"), std::string("EGLG"), std::string("XPG"), true,
           std::string("Custom Scenery/Panshanger Pack/wux.xml"), -0.15, 51.8, 75.9);
        count(2);
        const auto& runways = airport.getRunways();
        newObject();
        // Each runway: type name, both end codes, the two bearings taken from the built runway,
        // the valid flag, then latitude and longitude of each end.
        ar(std::string("land"), std::string("09"), std::string("27"), runways[0]->getBearings()[0],
           runways[0]->getBearings()[1], true, 51.80347279, -0.16433698, 51.80032634, -0.15110189);
        newObject();
        ar(std::string("water"), std::string("08"), std::string("26"), runways[1]->getBearings()[0],
           runways[1]->getBearings()[1], true, 10.0, 20.0, 10.0, 20.1);
        ar(2.0, 0.0, 51.79895459);   // tower viewpoint: elevation, longitude, latitude
        ar(0.0, 0.0, 0.0);           // light beacon
        count(1);
        newObject();
        ar(1.8, -0.15424560, 51.80054933);
        count(1);
        newObject();
        ar(std::string("Apron Start"), std::string("misc"), false, true, true, -0.15428096, 51.79935263, 62.29);
        strings({"props", "helos"});
        ar(std::string("ABC,DEF"), std::string("b"), std::string("general_aviation"));

        // The network is object 5, after two runways, one windsock and one start-up location. Its
        // nodes then take 6 to 8 and its edges 9 and 10.
        newObject();   // the network: nodes in ascending id
        count(3);
        struct Node {
            TaxiNodeId id;
            const char* name;
            const char* type;
            double longitude, latitude;
        };
        for (const Node& n : {Node{10, "", "junc", -0.2, 51.2}, Node{20, "", "dest", -0.3, 51.3},
                              Node{30, "30 a", "init", -0.1, 51.1}}) {
            // Each node entry is its id as a key, followed by the node object, which repeats the
            // id.
            ar(n.id);
            newObject();
            ar(true, n.id, std::string(n.name), std::string(n.type), n.longitude, n.latitude);
        }
        count(2);
        struct Edge {
            TaxiNodeId start, end;
            const char *direction, *location, *width, *identifier;
        };
        for (const Edge& e : {Edge{10, 20, "twoway", "taxiway", "b", "Alpha"}, Edge{20, 30, "oneway", "runway", "f", "09/27"}}) {
            newObject();
            ar(true, e.start, e.end, std::string(e.direction), std::string(e.location), std::string(e.width),
               std::string(e.identifier));
            count(2);
            ar(std::string("departure"));
            strings({"09", "27"});
            ar(std::string("ils"));
            strings({"09"});
        }
        count(0);   // no follow-me start nodes: every edge is a runway or in a departure zone
    }
    return stream.str();
}

}  // namespace

TEST(AirportRecord, AFullRecordIsWhatCerealsOwnArchiveWrites) {
    const auto airport = fullAirport();
    const std::string expected = fullAirportThroughCereal(*airport);
    const std::string bytes = writeAirportRecord(*airport);
    ASSERT_EQ(bytes.size(), expected.size());
    // ASSERT stops at the first differing byte, so the message names one offset rather than every
    // shifted byte after it.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "first difference at offset " << i;
}

TEST(AirportRecord, ByteLayoutOfAnAirportWithOneRunway) {
    const std::string bytes = writeAirportRecord(*sampleAirport());
    // 275 bytes in all: the byte-order byte, the airport's strings and flag up to 90, three
    // doubles to 114, the runway count and reference to 126, the runway body to 207, six zero
    // doubles to 255, two counts to 271, and the 4-byte network reference.
    ASSERT_EQ(bytes.size(), 275u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(text(bytes, 1), "Panshanger Air");
    EXPECT_EQ(text(bytes, 23), "EGLG");
    // The IATA code is empty, so its field is the 8-byte length 0 alone and the Wux flag byte
    // follows at 43.
    EXPECT_EQ(at<std::uint64_t>(bytes, 35), 0u);
    EXPECT_EQ(bytes[43], 0);
    EXPECT_EQ(text(bytes, 44), "Custom Scenery/Panshanger Pack/wux.xml");
    EXPECT_EQ(at<double>(bytes, 90), -0.15);
    EXPECT_EQ(at<double>(bytes, 98), 51.8);
    EXPECT_EQ(at<double>(bytes, 106), 75.9);
    EXPECT_EQ(at<std::uint64_t>(bytes, 114), 1u);
    // The runway is the first object written, so its reference 0x80000001 precedes its fields.
    EXPECT_EQ(at<std::uint32_t>(bytes, 122), 0x80000001u);
    EXPECT_EQ(text(bytes, 126), "land");
    EXPECT_EQ(text(bytes, 138), "09");
    EXPECT_EQ(text(bytes, 148), "27");
    // These are the bearings the runway worked out from its ends: 90 and 270 for the ends 09 and
    // 27.
    EXPECT_EQ(at<double>(bytes, 158), 90.0);
    EXPECT_EQ(at<double>(bytes, 166), 270.0);
    EXPECT_EQ(bytes[174], 1);
    EXPECT_EQ(at<double>(bytes, 175), 51.80347279);
    EXPECT_EQ(at<double>(bytes, 183), -0.16433698);
    EXPECT_EQ(at<double>(bytes, 191), 51.80032634);
    EXPECT_EQ(at<double>(bytes, 199), -0.15110189);
    EXPECT_EQ(bytes.substr(207, 48), std::string(48, '\0'));      // viewpoint and light beacon
    EXPECT_EQ(at<std::uint64_t>(bytes, 255), 0u);                  // windsocks
    EXPECT_EQ(at<std::uint64_t>(bytes, 263), 0u);                  // start-up locations
    // The empty reference 0; reading it must give an airport with no network, as checked below.
    EXPECT_EQ(at<std::uint32_t>(bytes, 271), 0u);                  // no network

    auto restored = std::make_shared<Airport>();
    readAirportRecord(bytes, *restored);
    EXPECT_EQ(quorin::test::describe(*restored), quorin::test::describe(*sampleAirport()));
    EXPECT_FALSE(restored->getTaxiNetwork());
}

TEST(AirportRecord, ReferencesAreNumberedInWritingOrder) {
    const std::string bytes = writeAirportRecord(*fullAirport());
    // Ten objects: two runways, one windsock, one start-up location, the network, three nodes and
    // two edges, numbered 1 to 10 in the order they are written.
    EXPECT_EQ(referenceIds(bytes), (std::vector<std::uint32_t>{0x80000001, 0x80000002, 0x80000003, 0x80000004, 0x80000005,
                                                               0x80000006, 0x80000007, 0x80000008, 0x80000009,
                                                               0x8000000A}));
}

TEST(AirportRecord, RoundTripKeepsEveryStoredField) {
    const auto original = fullAirport();
    auto restored = std::make_shared<Airport>();
    readAirportRecord(writeAirportRecord(*original), *restored);
    EXPECT_EQ(quorin::test::describe(*restored), quorin::test::describe(*original));
    ASSERT_TRUE(restored->getTaxiNetwork());
    // Links back to the airport are not stored.
    EXPECT_TRUE(restored->getTaxiNetwork()->getAirport().expired());
    EXPECT_TRUE(restored->getStartupLocations()[0]->getAirport().expired());
    EXPECT_EQ(restored->getStartupLocations()[0]->getAirplaneTypes(),
              (std::vector<StartupLocAirpType>{StartupLocAirpType::props, StartupLocAirpType::helos}));
    EXPECT_EQ(restored->getTaxiNetwork()->getEdges()[1]->getActiveZones()[0].runways,
              (std::vector<std::string>{"09", "27"}));
}

TEST(AirportRecord, UnknownEnumerationNamesReadAsInvalid) {
    std::string bytes = writeAirportRecord(*sampleAirport());
    // Offset 134 is the first character of "land", whose length occupies 126 to 133. The
    // replacement has the same length, so every later offset stays in place.
    bytes.replace(134, 4, "LAND");
    auto restored = std::make_shared<Airport>();
    readAirportRecord(bytes, *restored);
    EXPECT_EQ(restored->getRunways()[0]->getType(), RunwayType::invalid);
    // The type is stored as a name, apart from the valid flag at 174, so an unknown name changes
    // only the type; the rest of the runway and the airport still read.
    EXPECT_TRUE(restored->getRunways()[0]->isValid());
    EXPECT_EQ(restored->getName(), "Panshanger Air");
}

TEST(AirportRecord, DamagedRecordsFailCleanly) {
    const std::string full = writeAirportRecord(*fullAirport());
    // Every proper prefix, from the empty one up to all but the last byte, must throw.
    for (std::size_t length = 0; length < full.size(); ++length) {
        auto restored = std::make_shared<Airport>();
        EXPECT_THROW(readAirportRecord(std::string_view(full).substr(0, length), *restored), std::exception) << length;
    }

    std::string huge = writeAirportRecord(*sampleAirport());
    // A length of 2^60 in a record of only 275 bytes must end in an exception.
    const std::uint64_t count = 1ull << 60;
    std::memcpy(huge.data() + 1, &count, sizeof(count));   // a name of 2^60 bytes
    auto restored = std::make_shared<Airport>();
    EXPECT_THROW(readAirportRecord(huge, *restored), std::exception);

    std::string manyRunways = writeAirportRecord(*sampleAirport());
    // The same count, placed in the runway count at 114.
    std::memcpy(manyRunways.data() + 114, &count, sizeof(count));
    EXPECT_THROW(readAirportRecord(manyRunways, *restored), std::exception);

    // The network reference names the runway object: another kind of object.
    std::string confused = writeAirportRecord(*sampleAirport());
    const std::uint32_t runwayId = 1;
    // In cereal's pointer tracking, a number without the high bit points back to an object already
    // read, so 1 names the runway instead of a network.
    std::memcpy(confused.data() + 271, &runwayId, sizeof(runwayId));
    EXPECT_THROW(readAirportRecord(confused, *restored), std::exception);

    // A reference to an object never defined.
    const std::uint32_t unknownId = 7;
    // 7 has no high bit and no earlier object of that number, since only object 1 precedes this
    // reference.
    std::memcpy(confused.data() + 271, &unknownId, sizeof(unknownId));
    EXPECT_THROW(readAirportRecord(confused, *restored), std::exception);
}

// What reading a record gives: the airport's canonical text and its record written again, or the
// exception's text.
struct Outcome {
    std::string airport;
    std::string record;
    // The follow-me start nodes in the network's own iteration order, unlike describe, which sorts
    // them; so the two ways of reading must also agree on this order.
    std::string followMeOrder;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// Reads bytes into a fresh airport, compactly when compact is set. On failure only error is
// filled, so two failures compare equal only when their messages match.
Outcome readWith(std::string_view bytes, bool compact) {
    Outcome outcome;
    auto restored = std::make_shared<Airport>();
    try {
        readAirportRecord(bytes, *restored, compact);
    } catch (const std::exception& e) {
        outcome.error = e.what();
        return outcome;
    }
    outcome.record = writeAirportRecord(*restored);   // from the compact forms when they were kept
    outcome.airport = quorin::test::describe(*restored);
    if (const auto network = restored->getTaxiNetwork())
        for (const auto id : network->getValidFollowMeStartNodes())
            outcome.followMeOrder += std::to_string(id) + ' ';
    // Written again after describe and the follow-me walk have read the airport; both writes must
    // give the same bytes.
    EXPECT_EQ(writeAirportRecord(*restored), outcome.record);   // from the objects
    return outcome;
}

// Every real airport's record, whole and damaged byte by byte, reads the same compactly as into objects:
// the same airport, the same record written again, the same failures with the same messages.
TEST(AirportRecord, CompactReadingGivesWhatObjectsGive) {
    const std::atomic<bool> stop{false};
    std::size_t networks = 0;
    for (const char* file : {"apt/multi32-test_apt.dat", "apt/EGLG-apt.dat"}) {
        const auto airports = AptFileReader::read(quorin::test::realData(file), true, "pack/wux.xml", stop).airports;
        for (const auto& [icao, airport] : airports) {
            SCOPED_TRACE(icao);
            const std::string bytes = writeAirportRecord(*airport);
            const Outcome objects = readWith(bytes, false);
            // Reading into objects is the reference: every real airport must read without error
            // before compact reading is compared with it.
            ASSERT_TRUE(objects.error.empty()) << objects.error;
            EXPECT_EQ(readWith(bytes, true), objects);
            networks += airport->getTaxiNetwork() ? 1 : 0;
        }
        if (std::string_view(file).find("multi32") != std::string_view::npos) {
            const std::string bytes = writeAirportRecord(*airports.at("KBJC"));
            // Damages at most about 397 evenly spaced offsets. For a record of 10000 bytes, step
            // is 10000 / 397 + 1 = 26, giving 385 positions from 0 to 9984.
            const std::size_t step = bytes.size() / 397 + 1;
            for (std::size_t at = 0; at < bytes.size(); at += step) {
                std::string damaged = bytes;
                // XOR with 0x41 flips two bits, so the byte always changes.
                damaged[at] = static_cast<char>(damaged[at] ^ 0x41);
                EXPECT_EQ(readWith(damaged, true), readWith(damaged, false)) << "byte " << at;
                // Cuts at the same offsets, including the empty record at 0; both modes must fail
                // alike.
                EXPECT_EQ(readWith(std::string_view(bytes).substr(0, at), true),
                          readWith(std::string_view(bytes).substr(0, at), false))
                    << "cut at " << at;
            }
        }
    }
    // At least five airports must carry a network, so that the comparisons cover network reading
    // and not only the airport fields.
    EXPECT_GE(networks, 5u);
}

TEST(AirportRecord, AnyNonZeroFlagByteReadsAsTrue) {
    std::string bytes = writeAirportRecord(*sampleAirport());
    // Offset 43 is the Wux flag byte, given 7 in place of 0 or 1.
    bytes[43] = 7;
    auto restored = std::make_shared<Airport>();
    readAirportRecord(bytes, *restored);
    EXPECT_TRUE(restored->isWuxSupported());
}

namespace {

// An airport with its name and code only, given one more object by `add`.
std::shared_ptr<Airport> airportWith(const std::function<void(const std::shared_ptr<Airport>&)>& add) {
    auto airport = std::make_shared<Airport>();
    airport->setName("Hollow");
    airport->setIcao("HOLO");
    add(airport);
    return airport;
}

TaxiRoutingNetwork* addNetwork(const std::shared_ptr<Airport>& airport, std::vector<const char*> nodes,
                               std::vector<const char*> edges) {
    // The airport takes ownership of the raw network and of each released edge; the returned
    // pointer is the one the airport holds.
    auto* network = new TaxiRoutingNetwork(airport);
    airport->setTaxiNetwork(network);
    for (const char* row : nodes) {
        auto node = std::make_shared<TaxiRoutingNode>();
        node->init(row);
        network->addNode(node);
    }
    for (const char* row : edges) {
        auto edge = std::make_unique<TaxiRoutingEdge>();
        edge->init(row);
        EXPECT_TRUE(network->addEdge(edge.release()));
    }
    return network;
}

// The record of `with` in which the object numbered `number` is written as the empty reference 0 in its
// place (its body dropped); `without` is the same airport without that object, which gives the body's size.
std::string withEmptyReference(const Airport& with, const Airport& without, std::uint32_t number,
                               std::size_t keyBytes) {
    const std::string record = writeAirportRecord(with);
    // The two records differ by the object's 4-byte reference, its key if it sits in a keyed list,
    // and its body. For a taxi node, keyBytes is sizeof(TaxiNodeId): the key stays in the record,
    // and only the reference and body are replaced.
    const std::size_t bodySize = record.size() - writeAirportRecord(without).size() - 4 - keyBytes;
    const std::uint32_t id = 0x80000000u | number;
    // The first occurrence of the reference's bytes, in the host's byte order, marks where the
    // object starts.
    const std::size_t at = record.find(std::string(reinterpret_cast<const char*>(&id), sizeof(id)));
    EXPECT_NE(at, std::string::npos);
    // Keeps everything before the reference, writes 4 zero bytes, and resumes after the dropped
    // body, so the list counts still claim the object.
    return record.substr(0, at) + std::string(4, '\0') + record.substr(at + 4 + bodySize);
}

}  // namespace

// The writer never writes an empty reference inside a list; a record that holds one is damaged. Only the
// taxi network may be absent.
TEST(AirportRecord, AnEmptyReferenceInsideAListIsDamage) {
    const Runway runway("100 25.91 3 0 0.00 0 0 0 09  51.80347279 -000.16433698 0 0 1 0 0 0 27  51.80032634 "
                        "-000.15110189 0 0 1 0 0 0");
    const char* twoNodes[] = {"1201 51.1 -0.1 init 10 a", "1201 51.2 -0.2 junc 20"};
    // number is the object's place in writing order. The network is object 1, so its first node is
    // 2, and with two nodes before it the edge is 4.
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<Airport>&)> with, without;
        std::uint32_t number;
        std::size_t keyBytes;
        bool legal;
    };
    const Case cases[] = {
        {"runway", [&](const auto& a) { a->addRunway(runway); }, [](const auto&) {}, 1, 0, false},
        {"windsock", [](const auto& a) { a->addWindsock(Coordinate()); }, [](const auto&) {}, 1, 0, false},
        {"start-up location",
         [](const auto& a) {
             StartupLocationModel location(a);
             location.init("1300 51.79935263 -000.15428096 62.29 misc props|helos Apron Start");
             a->addStartupLoc(location);
         },
         [](const auto&) {}, 1, 0, false},
        {"taxi node", [&](const auto& a) { addNetwork(a, {twoNodes[0]}, {}); },
         [](const auto& a) { addNetwork(a, {}, {}); }, 2, sizeof(TaxiNodeId), false},
        // A runway edge: it adds no follow-me nodes, which would change the record beyond the edge.
        {"taxi edge", [&](const auto& a) { addNetwork(a, {twoNodes[0], twoNodes[1]}, {"1202 10 20 twoway runway 09/27"}); },
         [&](const auto& a) { addNetwork(a, {twoNodes[0], twoNodes[1]}, {}); }, 4, 0, false},
        {"taxi network", [](const auto& a) { addNetwork(a, {}, {}); }, [](const auto&) {}, 1, 0, true},
    };
    for (const Case& c : cases) {
        const std::string record =
            withEmptyReference(*airportWith(c.with), *airportWith(c.without), c.number, c.keyBytes);
        auto restored = std::make_shared<Airport>();
        // An absent network is written as this same 0, so reading must succeed and still give the
        // airport's own fields.
        if (c.legal) {
            EXPECT_NO_THROW(readAirportRecord(record, *restored)) << c.what;
            EXPECT_FALSE(restored->getTaxiNetwork()) << c.what;
            EXPECT_EQ(restored->getICAO(), "HOLO");
        } else {
            EXPECT_THROW(readAirportRecord(record, *restored), std::exception) << c.what;
        }
    }
}
