/*
 * Writes a synthetic apt.dat: a header, one generated block per airport, and a closing 99 line.
 * Generator formats each airport's lines through Writer. Writer gathers them in memory, writes
 * them to the file in chunks, and counts the lines and bytes. Every random value comes from an
 * mt19937 seeded by the caller, so within one build a seed and an index range always give the same
 * file. Each airport draws a size class, picks a random datum, and scatters its features within
 * 0.02 degrees of that datum.
 */
#include "SyntheticAptDat.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace quorin::bench {
namespace {

class Writer {
public:
    // The file is opened for binary writing and is closed by fclose when the unique_ptr is
    // destroyed. A failed open throws instead of leaving a null handle.
    explicit Writer(const std::filesystem::path& file) : file_(std::fopen(file.c_str(), "wb"), &std::fclose) {
        if (!file_)
            throw std::runtime_error("cannot write " + file.string());
    }
    // The destructor body runs before the members are destroyed, so buffered lines are written
    // before the file is closed.
    ~Writer() { flush(); }

    template <typename... Args>
    void line(fmt::format_string<Args...> format, Args&&... args) {
        fmt::format_to(std::back_inserter(buffer_), format, std::forward<Args>(args)...);
        buffer_.push_back('\n');
        ++stats.lines;
        // 4 << 20 is 4194304 bytes. The check runs after a line is appended, so the buffer can
        // exceed this by one line before it is flushed.
        if (buffer_.size() > (4 << 20))
            flush();
    }
    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get());
        stats.bytes += buffer_.size();
        buffer_.clear();
    }

    SyntheticAptDatStats stats;

private:
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file_;
    fmt::memory_buffer buffer_;
};

// Gives the count of each repeated feature for one airport. network turns on the taxi network, the
// extra frequencies and the flow lines.
struct Sizes {
    int runways, pavements, pavementPoints, lineFeatures, signs, startups, nodes, legacy;
    bool network;
};

class Generator {
public:
    Generator(Writer& out, std::uint32_t seed) : out_(out), random_(seed) {}

    void airport(int index) {
        // A roll below 0.70 gives the small class. A roll below 0.95 gives the middle class, and
        // anything higher gives the large one. For example, a roll of 0.8 gives two runways, 13
        // pavements and 20 taxi nodes.
        const double roll = uniform(0, 1);
        // Most airports are small strips; a few are large with full taxi networks.
        const Sizes sizes = roll < 0.70   ? Sizes{1, 3, 7, 2, 2, 2, 0, 1, false}
                            : roll < 0.95 ? Sizes{2, 13, 10, 10, 15, 12, 20, 0, true}
                                          : Sizes{4, 90, 12, 100, 100, 100, 300, 0, true};
        lat_ = uniform(-60, 70);
        lon_ = uniform(-180, 180);
        const std::string icao = ident(index);
        // Index 713 is a multiple of both 23 and 31. Because 23 is tested first, it gets 17.
        const int code = index % 23 == 0 ? 17 : (index % 31 == 0 ? 16 : 1);
        out_.line("{} {:6d} {} 0 {} {} Regional Airport {}", code, static_cast<int>(uniform(-100, 9000)),
                  index % 2, icao, name(), index);
        out_.line("1302 city {}", name());
        out_.line("1302 country Synthetica");
        out_.line("1302 datum_lat {:.9f}", lat_);
        out_.line("1302 datum_lon {:.9f}", lon_);
        out_.line("1302 gui_label 3D");
        // Every third index also gets an IATA code, taken from letters two to four of the ident.
        if (index % 3 == 0)
            out_.line("1302 iata_code {}", icao.substr(1, 3));
        out_.line("1302 icao_code {}", icao);
        out_.line("1302 region_code {}", icao.substr(0, 2));
        out_.line("1302 transition_alt 18000");

        for (int r = 0; r < sizes.runways; ++r) {
            // uniform(1, 18) is truncated to 1..17, and the far end is 18 higher. For example, 5
            // gives ends 05 and 23.
            const int heading = static_cast<int>(uniform(1, 18));
            out_.line("100 {:5.2f} 1 0 0.25 0 2 1 {:02d}  {:.8f} {:013.8f}    0    0 2 0 0 1 {:02d}  {:.8f} {:013.8f}    0    0 2 0 0 1",
                      uniform(20, 60), heading, lat(), lon(), heading + 18, lat(), lon());
        }
        if (code == 16)
            out_.line("101 49.00 1 08 {:.8f} {:.8f} 26 {:.8f} {:.8f}", lat(), lon(), lat(), lon());
        if (code == 17)
            out_.line("102 H1 {:.8f} {:.8f} 0.00 10.00 10.00 2 0 0 0.00 0", lat(), lon());

        for (int p = 0; p < sizes.pavements; ++p) {
            out_.line("110 1 0.25 {:.4f} Taxiway {}", uniform(0, 360), p);
            for (int i = 0; i < sizes.pavementPoints; ++i) {
                // Points where i % 3 == 1 are written as 112 lines with two coordinate pairs. For
                // example, with 7 points, i = 1 and i = 4 get 112 lines.
                if (i % 3 == 1)
                    out_.line("112  {:.8f} {:013.8f}  {:.8f} {:013.8f}", lat(), lon(), lat(), lon());
                else
                    out_.line("111  {:.8f} {:013.8f}", lat(), lon());
            }
            out_.line("113  {:.8f} {:013.8f}", lat(), lon());
        }
        for (int l = 0; l < sizes.lineFeatures; ++l) {
            out_.line("120 Line {}", l);
            out_.line("111  {:.8f} {:013.8f} 1", lat(), lon());
            out_.line("112  {:.8f} {:013.8f}  {:.8f} {:013.8f} 1", lat(), lon(), lat(), lon());
            out_.line("115  {:.8f} {:013.8f}", lat(), lon());
        }
        out_.line("130 Airport Boundary");
        for (int i = 0; i < 6; ++i)
            out_.line("111  {:.8f} {:013.8f}", lat(), lon());
        out_.line("113  {:.8f} {:013.8f}", lat(), lon());
        for (int s = 0; s < sizes.signs; ++s)
            out_.line("20  {:.8f} {:013.8f} {:.2f} 0 2 {{@Y}}A{}{{@L}}B", lat(), lon(), uniform(0, 360), s);
        // Integer division means an airport with 2 signs gets no 21 lines.
        for (int s = 0; s < sizes.signs / 4; ++s)
            out_.line("21  {:.8f} {:013.8f} 2 {:.2f} 3.00 13 PAPI-2L", lat(), lon(), uniform(0, 360));
        out_.line("14  {:.8f} {:013.8f} {:.2f} 0 Tower Viewpoint", lat(), lon(), uniform(10, 120));
        if (sizes.network)
            out_.line("18  {:.8f} {:013.8f} 1 BCN", lat(), lon());
        for (int w = 0; w < 1 + sizes.runways; ++w)
            out_.line("19  {:.8f} {:013.8f} 1 WS", lat(), lon());
        // For example, index 7 gives 122800 + 7 * 25 = 122975. The offsets repeat every 50
        // indices.
        out_.line("1050 {} CTAF", 122800 + index % 50 * 25);
        if (sizes.network) {
            out_.line("1051 {} ATIS", 128000 + index % 40 * 25);
            out_.line("1053 {} GND", 121900);
            out_.line("1054 {} TWR", 118300);
            out_.line("1055 {} APP", 124500);
            out_.line("1000 Calm and windy");
            out_.line("1001 {} 000 359 5", icao);
            out_.line("1004 0000 2400");
            out_.line("1100 13 12987 jets|turboprops|props arrivals 310 130 13");
            out_.line("1110 13 12987 jets|turboprops|props departures 310 130 13");
        }
        for (int s = 0; s < sizes.legacy; ++s)
            out_.line("15  {:.8f} {:013.8f} {:.2f} Ramp Start {}", lat(), lon(), uniform(0, 360), s);
        for (int s = 0; s < sizes.startups; ++s) {
            out_.line("1300  {:.8f} {:013.8f} {:.2f} {} jets|turboprops|props Gate {}", lat(), lon(), uniform(0, 360),
                      s % 3 == 0 ? "gate" : "tie_down", s);
            // Odd s gives an airline spot with a list, and even s gives general aviation with an
            // empty last field.
            out_.line("1301 {} {} {}", "ABCDEF"[s % 6], s % 2 ? "airline" : "general_aviation", s % 2 ? "AAL,DAL" : "");
        }
        if (sizes.network) {
            out_.line("1200 ");
            for (int n = 0; n < sizes.nodes; ++n)
                out_.line("1201  {:.8f} {:013.8f} {} {} {}", lat(), lon(), n % 7 == 0 ? "init" : "both", n,
                          n % 5 == 0 ? "_start" : "_");
            // Edges run for n = 1 up to nodes * 6 / 5 - 1. For 20 nodes that is 23 edges, and n =
            // 1 links node 1 to node 10. Every 11th edge is a runway edge, and every 9th edge is
            // one-way.
            for (int n = 1; n < sizes.nodes * 6 / 5; ++n) {
                const int from = n % sizes.nodes;
                const int to = (n * 7 + 3) % sizes.nodes;
                const bool runway = n % 11 == 0;
                out_.line("1202 {} {} {} {} {}", from, to, n % 9 == 0 ? "oneway" : "twoway",
                          runway ? "runway" : (n % 2 ? "taxiway_E" : "taxiway_C"), runway ? "13/31" : "A");
                if (n % 3 == 0)
                    out_.line("1204 {} 13,31", n % 2 ? "departure" : "arrival");
                if (n % 8 == 0)
                    out_.line("1204 ils 13");
            }
            // Writes nodes / 10 lines, each linking node t to node t + 1.
            for (int t = 0; t < sizes.nodes / 10; ++t)
                out_.line("1206 {} {} twoway", t, t + 1);
            out_.line("1400  {:.8f} {:013.8f} {:.2f} baggage_train 3 Train", lat(), lon(), uniform(0, 360));
        }
    }

private:
    // A fresh distribution is built on each call. The draw still advances the shared engine, so
    // the order of calls fixes every later value.
    double uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
    double lat() { return lat_ + uniform(-0.02, 0.02); }
    double lon() { return lon_ + uniform(-0.02, 0.02); }
    // The first letter comes from index % 26, and three more come from successive base-26 digits
    // of index / 26. For example, 27 gives "BBAA". From 26^4 the letters wrap around, so the index
    // number is appended.
    std::string ident(int index) {
        static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::string id(1, letters[index % 26]);
        for (int rest = index / 26, i = 0; i < 3; ++i, rest /= 26)
            id += letters[rest % 26];
        return index >= 26 * 26 * 26 * 26 ? id + std::to_string(index) : id;
    }
    std::string name() {
        static const char* words[] = {"North", "Field", "Valley", "Lake", "Harbor", "County", "Intl", "Mesa", "Ridge"};
        // Two raw engine draws are taken modulo 9, and each picks one word.
        return std::string(words[random_() % 9]) + " " + words[random_() % 9];
    }

    Writer& out_;
    std::mt19937 random_;
    double lat_ = 0;
    double lon_ = 0;
};

}  // namespace

SyntheticAptDatStats writeSyntheticAptDat(const std::filesystem::path& file, int airports, std::uint32_t seed,
                                          int firstAirport) {
    // Lines are numbered from firstAirport, so separate calls with different starting values give
    // different idents.
    Writer out(file);
    out.line("I");
    out.line("1130 Generated by the airport benchmarks");
    out.line("");
    Generator generator(out, seed);
    for (int i = firstAirport; i < firstAirport + airports; ++i)
        generator.airport(i);
    out.line("99");
    // The explicit flush counts the last buffered bytes into stats before they are returned. The
    // destructor's later flush would come too late to be counted.
    out.flush();
    out.stats.airports = static_cast<std::uint64_t>(airports);
    return out.stats;
}

}  // namespace quorin::bench
