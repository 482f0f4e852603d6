// The shipped presets and cinema sequences of package/ read with the stores' own code.
#include "plugin/camera/CinemaFiles.h"
#include "plugin/presets/DefaultPresetsGen.h"
#include "plugin/presets/Presets.h"
#include "tests/plugin/presets/stores/StoreTestSupport.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;
using namespace quorin;
using namespace quorin::test;

namespace {

// The shipped package folder in the source tree; QUORIN_SOURCE_DIR is supplied at build time, so
// the test reads the real files rather than copies.
const fs::path kPackage = fs::path(QUORIN_SOURCE_DIR) / "package";

// The pilot's eye point of a real aircraft file, in metres (the file gives feet).
std::array<float, 3> eyePointOf(const fs::path& acf) {
    std::ifstream in(acf);
    std::array<float, 3> eye{};
    // Counts matched keys: a missing key leaves that coordinate at 0 and a repeated key pushes the
    // count past 3, and either fails the check below.
    int found = 0;
    for (std::string line; std::getline(in, line);)
        for (int i = 0; i < 3; ++i) {
            const std::string key = "P acf/_pe_xyz/" + std::to_string(i) + " ";
            // rfind from position 0 is a prefix test; the trailing space in the key keeps "/1"
            // from also matching a longer index such as "/10".
            if (line.rfind(key, 0) == 0) {
                // Feet to metres: a value of 10 becomes 10 * 0.3048 = 3.048.
                eye[static_cast<std::size_t>(i)] = static_cast<float>(std::stod(line.substr(key.size())) * 0.3048);
                ++found;
            }
        }
    EXPECT_EQ(found, 3);
    return eye;
}

// Takes the list by value so the caller's order is untouched; the shipped test compares contents
// only, because the list order is the store's own.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Package, ShippedAircraftPresetsAreTheDefaultPresetsOfTheRealA321) {
    EXPECT_EQ(entryNames(kPackage / "presets"), std::set<std::string>{"A321"});
    TempDir dir{"quorin-package"};
    Presets presets(kPackage / "presets", dir / "user");
    presets.loadAircraft("A321");
    EXPECT_EQ(sorted(*presets.getList(ViewingMode::interior)),
              (std::vector<std::string>{"Center", "LookLeft", "LookRight", "Pilot"}));
    EXPECT_EQ(sorted(*presets.getList(ViewingMode::exterior)),
              (std::vector<std::string>{"Back", "Front", "Left", "Right"}));
    EXPECT_EQ(presets.getInteriorViewPoints("A321").size(), 4u);
    EXPECT_EQ(presets.getExteriorViewPoints("A321").size(), 4u);

    // The generator reads the eye point from the simulator datarefs, so they are reset and set
    // from the real A321 file before it runs.
    simctl::reset();
    const auto eye = eyePointOf(quorin::test::realData("acf/A321.acf"));
    simctl::setFloat("sim/aircraft/view/acf_peX", eye[0]);
    simctl::setFloat("sim/aircraft/view/acf_peY", eye[1]);
    simctl::setFloat("sim/aircraft/view/acf_peZ", eye[2]);
    DefaultPresetsGen generator;
    generator.setDirPath(dir / "generated");
    generator.setAircraftId("A321");
    // The generated files must match the shipped ones byte for byte, so regenerating from the real
    // aircraft reproduces the package exactly.
    ASSERT_TRUE(generator.saveForCurrentAircraft());
    for (const char* mode : {"interior", "exterior"}) {
        const fs::path shipped = kPackage / "presets" / "A321" / mode;
        // File names are compared first so that a missing or extra file is reported apart from any
        // byte mismatch.
        EXPECT_EQ(entryNames(shipped), entryNames(dir / "generated" / "A321" / mode));
        for (const auto& name : entryNames(shipped))
            EXPECT_EQ(readBytes(shipped / name), readBytes(dir / "generated" / "A321" / mode / name)) << name;
    }
}

TEST(Package, ShippedCinemaSequencesForEveryAerodromeCode) {
    EXPECT_EQ(entryNames(kPackage / "cinema"), (std::set<std::string>{"A", "B", "C", "D", "E", "F"}));
    // Every aerodrome code carries the same three sequences: 8 s, the default duration, and 12 s.
    for (const char* code : {"A", "B", "C", "D", "E", "F"}) {
        SCOPED_TRACE(code);
        const fs::path folder = kPackage / "cinema" / code;
        LogCapture log;
        const auto sequences = readCinemaSequences(folder);
        ASSERT_EQ(sequences.size(), 3u);
        EXPECT_EQ(sequences[0]->duration, 8.0f);
        // Sequence 2 has no data file (see the i != 2 check), so its duration falls back to
        // kDefaultCinemaDuration.
        EXPECT_EQ(sequences[1]->duration, kDefaultCinemaDuration);
        EXPECT_EQ(sequences[2]->duration, 12.0f);
        EXPECT_FALSE(log.contains("quorin:cinema_files"));

        // Starts with the data files of sequences 1 and 3 and gathers the key frame names below,
        // so the final comparison rejects any extra file in the folder.
        std::set<std::string> expectedFiles{"cinema1-data.json", "cinema3-data.json"};
        for (int i = 1; i <= 3; ++i) {
            const auto& sequence = *sequences[static_cast<std::size_t>(i - 1)];
            for (int j = 1; j <= 2; ++j) {
                const std::string name = cinemaKeyFrameFileName(i, j);
                expectedFiles.insert(name);
                const ViewPoint& frame = j == 1 ? *sequence.from : *sequence.to;
                // Written in the writer's own form, and looking at the aircraft.
                EXPECT_EQ(readBytes(folder / name), cinemaKeyFrameText(frame)) << name;
                // The heading from the frame toward the origin, in degrees: a frame at x = -10, z
                // = 0 gives atan2(10, 0) = 90, within 1 degree of a heading of 90.
                const double towardsAircraft = std::atan2(-frame.x, frame.z) * 180.0 / M_PI;
                EXPECT_NEAR(frame.heading, towardsAircraft, 1.0) << name;
            }
            if (i != 2) {
                EXPECT_EQ(readBytes(folder / cinemaDataFileName(i)), cinemaDataText({sequence.duration}));
            }
        }
        EXPECT_EQ(entryNames(folder), expectedFiles);
    }
}
