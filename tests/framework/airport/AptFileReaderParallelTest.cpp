// The apt.dat reader parsing blocks of a file on several threads, keeping taxi networks and start-up
// locations in compact arrays, gives what the plain line-by-line reading into objects gives: the same
// airports with every part, in the same map order, the same cache records (written from the compact
// arrays and again from the objects made of them) and the same log lines in the same order.
#include "framework/airport/AirportRecord.h"
#include "framework/airport/AptFileReader.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using yarlo::AptFileReader;

namespace {

struct Reading {
    std::vector<std::string> order;     // codes in map order
    std::vector<std::string> airports;  // each airport's canonical text, in map order
    std::vector<std::string> records;   // each airport's cache record, in map order
    std::vector<std::string> recordsAfterUse;   // the same, written once every part was asked for
    std::string log;                    // without the time stamps
    bool opened = false;
    bool complete = false;
    std::size_t nodes = 0;
};

Reading readWith(const std::filesystem::path& file, const AptFileReader::Options& options) {
    quorin::test::LogCapture log;
    std::atomic<bool> stop{false};
    const auto result = AptFileReader::read(file, true, "pack/wux.xml", stop, options);
    Reading reading;
    reading.opened = result.opened;
    reading.complete = result.complete;
    for (const auto& [icao, airport] : result.airports) {
        reading.order.push_back(icao);
        reading.records.push_back(yarlo::writeAirportRecord(*airport));
        EXPECT_EQ(yarlo::airportRecordSize(*airport), reading.records.back().size()) << icao;
        if (const auto network = airport->getTaxiNetwork())
            reading.nodes += network->getNodeCount();
        const std::size_t locations = airport->getStartupLocationCount();
        reading.airports.push_back(quorin::test::describe(*airport));
        EXPECT_EQ(locations, airport->getStartupLocations().size()) << icao;
        for (const auto& location : airport->getStartupLocations())
            EXPECT_EQ(location->getAirport().lock(), airport) << icao;
        if (const auto network = airport->getTaxiNetwork()) {
            EXPECT_EQ(network->getAirport().lock(), airport) << icao;
            EXPECT_EQ(network->getNodeCount(), network->getNodes().size()) << icao;
        }
        reading.recordsAfterUse.push_back(yarlo::writeAirportRecord(*airport));
    }
    reading.log = std::regex_replace(log.text(), std::regex(R"(^\[[0-9.]+\] )", std::regex::multiline), "");
    return reading;
}

void expectSameReading(const std::filesystem::path& file, std::size_t expectedAirports) {
    const Reading plain = readWith(file, {1, 0, false});
    ASSERT_TRUE(plain.opened);
    ASSERT_EQ(plain.order.size(), expectedAirports);
    EXPECT_EQ(plain.recordsAfterUse, plain.records);
    // Compact, line by line, then from blocks of single airports to the whole file in one block (with the
    // default options read line by line, or parsed as one block on a thread), on two to eight threads,
    // and blocks into objects.
    const AptFileReader::Options parallel[] = {{1, 0},      {2, 1},     {3, 700},        {8, 4096}, {4, 1 << 16},
                                               {8, 4 << 20}, AptFileReader::kDefaultOptions, {8, 4 << 20, true, false},
                                               {3, 700, false}};
    for (const auto& options : parallel) {
        SCOPED_TRACE(::testing::Message() << file.filename() << " threads " << options.threads << " blocks of "
                                          << options.blockBytes << (options.compact ? " compact" : " objects")
                                          << (options.oneBlockLineByLine ? "" : ", one block on a thread"));
        const Reading blocks = readWith(file, options);
        EXPECT_EQ(blocks.opened, plain.opened);
        EXPECT_EQ(blocks.complete, plain.complete);
        EXPECT_EQ(blocks.order, plain.order);
        ASSERT_EQ(blocks.airports.size(), plain.airports.size());
        for (std::size_t i = 0; i < plain.airports.size(); ++i) {
            EXPECT_EQ(blocks.airports[i], plain.airports[i]) << plain.order[i];
            EXPECT_EQ(blocks.records[i], plain.records[i]) << plain.order[i];
            EXPECT_EQ(blocks.recordsAfterUse[i], plain.records[i]) << plain.order[i];
        }
        EXPECT_EQ(blocks.log, plain.log);
    }
}

TEST(AptFileReaderParallelTest, RealFilesReadAsInSequence) {
    expectSameReading(quorin::test::realData("apt/multi32-test_apt.dat"), 32);
    expectSameReading(quorin::test::realData("apt/EGLG-apt.dat"), 1);
}

// The real airports several times over (later copies lose to the first), with what the reader must
// treat alike in every block: a byte-order mark, headers after blanks and with CR LF, a header too
// short to start an airport, lines without a row code, failing lines, a row 99 in the middle and a
// last line without a line feed.
TEST(AptFileReaderParallelTest, MixedFileReadsAsInSequence) {
    const std::string multi = quorin::test::readText(quorin::test::realData("apt/multi32-test_apt.dat"));
    const std::string single = quorin::test::readText(quorin::test::realData("apt/EGLG-apt.dat"));
    std::string crlf;
    for (const char c : single) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const std::string runway =
        "100 30.00 1 0 0.25 0 2 1 13 51.0 -1.0 0 0 2 0 0 1 31 51.1 -1.1 0 0 2 0 0 1\n";
    const std::string made = "\xEF\xBB\xBF" + single + "  1 10 0 0 SPCE Leading blanks\n" + runway +
                             "no row code here\n19 north 2\n" + multi + "1 10 0 0 SHRT\n1201 1 1 init 1\n" + crlf +
                             "99\n1 12 0 0 LAST Last\n" + runway + "17 30 0 0 HELI Heli\n" + multi + runway +
                             "1 5 0 0 ENDS No line feed\n" + runway.substr(0, runway.size() - 1);
    quorin::test::TempDir dir("quorin-apt-parallel");
    const auto file = dir.path() / "apt.dat";
    quorin::test::writeText(file, made);
    expectSameReading(file, 33 + 4);
    EXPECT_NE(readWith(file, {1, 0, false}).log.find("Skipping a line without a row code: no row code here"), std::string::npos);
}

// The compact parts become objects once, whichever thread asks first, while another thread writes the
// airport's record from them.
TEST(AptFileReaderParallelTest, CompactPartsServeTwoThreadsAtOnce) {
    const std::atomic<bool> stop{false};
    const auto file = quorin::test::realData("apt/multi32-test_apt.dat");
    const auto plain = AptFileReader::read(file, false, "", stop, {1, 0, false}).airports;
    const auto compact = AptFileReader::read(file, false, "", stop, {1, 0}).airports;
    ASSERT_EQ(compact.size(), plain.size());
    for (const auto& [icao, airport] : compact) {
        std::string record;
        std::string text;
        std::thread writer([&record, &airport = airport] { record = yarlo::writeAirportRecord(*airport); });
        std::thread reader([&text, &airport = airport] { text = quorin::test::describe(*airport); });
        writer.join();
        reader.join();
        EXPECT_EQ(record, yarlo::writeAirportRecord(*plain.at(icao))) << icao;
        EXPECT_EQ(text, quorin::test::describe(*plain.at(icao))) << icao;
    }
}

TEST(AptFileReaderParallelTest, StopEndsEveryBlock) {
    std::atomic<bool> stop{true};
    const auto result = AptFileReader::read(quorin::test::realData("apt/multi32-test_apt.dat"), false, "", stop, {4, 512});
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.complete);
    const auto missing = AptFileReader::read("/nonexistent/apt.dat", false, "", stop, {4, 512});
    EXPECT_FALSE(missing.opened);
}

}  // namespace
