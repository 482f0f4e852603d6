/*
 * Tests the cinema file format: how sequence and key-frame numbers form file names, the JSON text
 * written for a key frame and a duration, and how readCinemaSequences turns a folder back into
 * sequences. The reader walks sequence numbers from 1, pairing cinemaN-1 and cinemaN-2 with an
 * optional cinemaN-data duration that defaults to 10 seconds. Bad files are logged and cost only
 * their own sequence, while filesystem failures such as a symlink loop surface as exceptions.
 */
#include "plugin/camera/CinemaFiles.h"

#include "tests/plugin/presets/stores/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fs = std::filesystem;
using namespace quorin;
using namespace quorin::test;

namespace {

// A key frame whose x names it.
std::string frame(int x) { return "{\"x\":" + std::to_string(x) + "}\n"; }

// Compact summary of one sequence; the defaulted equality lets a whole folder's result be compared
// in a single EXPECT_EQ.
struct Seq {
    float fromX, toX, duration;
    bool operator==(const Seq&) const = default;
};

// Reads x of both key frames through their pointers, so every sequence returned must hold both a
// from and a to frame.
std::vector<Seq> summary(const std::vector<std::shared_ptr<CinemaSequence>>& sequences) {
    std::vector<Seq> out;
    for (const auto& s : sequences)
        out.push_back({s->from->x, s->to->x, s->duration});
    return out;
}

}  // namespace

// Key-frame files carry the sequence number, then 1 or 2 for start or end; the duration file puts
// data in place of that index.
TEST(CinemaFiles, FileNames) {
    EXPECT_EQ(cinemaKeyFrameFileName(1, 1), "cinema1-1.json");
    EXPECT_EQ(cinemaKeyFrameFileName(12, 2), "cinema12-2.json");
    EXPECT_EQ(cinemaDataFileName(3), "cinema3-data.json");
}

// viewType is set but absent from the text, since only the keys every view point shares are
// written, sorted, with floats widened to double: 0.1f prints as 0.10000000149011612.
TEST(CinemaFiles, KeyFramesHoldTheCommonKeysOnly) {
    InteriorViewPoint viewPoint;
    viewPoint.viewType = InteriorViewPoint::human;
    viewPoint.x = 1.5f;
    viewPoint.y = -2.0f;
    viewPoint.z = 0.1f;
    viewPoint.heading = 350.0f;
    viewPoint.pitch = -10.25f;
    viewPoint.roll = 3.0f;
    viewPoint.zoom = 2.0f;
    EXPECT_EQ(cinemaKeyFrameText(viewPoint),
              "{\"heading\":350.0,\"pitch\":-10.25,\"roll\":3.0,\"x\":1.5,\"y\":-2.0,\"z\":0.10000000149011612,"
              "\"zoom\":2.0}\n");
}

// A duration is widened the same way, so 9.99f prints as 9.989999771118164; zero, negative,
// infinite and NaN give nullopt and so no file text at all.
TEST(CinemaFiles, DurationsMustBePositiveSeconds) {
    EXPECT_EQ(cinemaDataText({4.0f}), "{\"duration\":4.0}\n");
    EXPECT_EQ(cinemaDataText({9.99f}), "{\"duration\":9.989999771118164}\n");
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(cinemaDataText({bad}), std::nullopt) << bad;
}

TEST(CinemaFiles, SequencesOfAFolder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<Seq> expected;
    };
    // In the first case sequence 1 takes 4 seconds from its data file while sequence 2, lacking
    // one, falls back to 10. In the last case 1e300 overflows float and is refused like 0, -2.5, a
    // string, a missing key and non-JSON, so only 0.5 is applied.
    const std::vector<Case> cases{
        {"two sequences, the first with a duration",
         {{"cinema1-1.json", frame(1)}, {"cinema1-2.json", frame(2)}, {"cinema2-1.json", frame(3)},
          {"cinema2-2.json", frame(4)}, {"cinema1-data.json", "{\"duration\":4}"}},
         {{1, 2, 4}, {3, 4, 10}}},
        {"the second key frame missing", {{"cinema1-1.json", frame(1)}}, {}},
        {"numbering stops at the first missing sequence",
         {{"cinema2-1.json", frame(3)}, {"cinema2-2.json", frame(4)}}, {}},
        {"the last sequence lacks its end",
         {{"cinema1-1.json", frame(1)}, {"cinema1-2.json", frame(2)}, {"cinema2-1.json", frame(3)}}, {{1, 2, 10}}},
        {"an unreadable key frame drops its sequence only",
         {{"cinema1-1.json", "{\"x\":"}, {"cinema1-2.json", frame(2)}, {"cinema2-1.json", frame(3)},
          {"cinema2-2.json", frame(4)}},
         {{3, 4, 10}}},
        {"a key frame of the wrong types drops its sequence",
         {{"cinema1-1.json", frame(1)}, {"cinema1-2.json", "{\"y\":\"up\"}"}}, {}},
        {"a folder in place of a key frame ends the sequences",
         {{"cinema1-1.json", frame(1)}, {"cinema1-2.json/x", ""}, {"cinema2-1.json", frame(3)},
          {"cinema2-2.json", frame(4)}},
         {}},
        {"durations that are no positive number keep the default",
         {{"cinema1-1.json", frame(1)}, {"cinema1-2.json", frame(2)}, {"cinema1-data.json", "{\"duration\":0}"},
          {"cinema2-1.json", frame(3)}, {"cinema2-2.json", frame(4)}, {"cinema2-data.json", "{\"length\":3}"},
          {"cinema3-1.json", frame(5)}, {"cinema3-2.json", frame(6)}, {"cinema3-data.json", "{\"duration\":\"3\"}"},
          {"cinema4-1.json", frame(7)}, {"cinema4-2.json", frame(8)}, {"cinema4-data.json", "not json"},
          {"cinema5-1.json", frame(9)}, {"cinema5-2.json", frame(10)}, {"cinema5-data.json", "{\"duration\":-2.5}"},
          {"cinema6-1.json", frame(11)}, {"cinema6-2.json", frame(12)}, {"cinema6-data.json", "{\"duration\":1e300}"},
          {"cinema7-1.json", frame(13)}, {"cinema7-2.json", frame(14)}, {"cinema7-data.json", "{\"duration\":0.5}"}},
         {{1, 2, 10}, {3, 4, 10}, {5, 6, 10}, {7, 8, 10}, {9, 10, 10}, {11, 12, 10}, {13, 14, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps the files of one case out of the next; the name
        // cinema1-2.json/x leaves a folder where the second key frame belongs.
        TempDir dir{"quorin-cinema-files"};
        for (const auto& [name, text] : c.files)
            writeBytes(dir / name, text);
        EXPECT_EQ(summary(readCinemaSequences(dir.path())), c.expected);
    }
}

// Trailing text after the object and unknown keys are ignored, absent keys default to 0 with zoom
// 1, and a top-level array still reads as an all-default key frame.
TEST(CinemaFiles, KeyFramesReadTheCommonKeysWithTheirDefaults) {
    TempDir dir{"quorin-cinema-files"};
    writeBytes(dir / "cinema1-1.json", R"({"heading":350,"viewType":"human","zoom":2,"other":[1]} trailing)");
    writeBytes(dir / "cinema1-2.json", "[]");
    const auto sequences = readCinemaSequences(dir.path());
    ASSERT_EQ(sequences.size(), 1u);
    const ViewPoint& from = *sequences[0]->from;
    EXPECT_EQ((std::vector<float>{from.x, from.y, from.z, from.heading, from.pitch, from.roll, from.zoom}),
              (std::vector<float>{0, 0, 0, 350, 0, 0, 2}));
    EXPECT_EQ(sequences[0]->to->zoom, 1.0f);
}

TEST(CinemaFiles, ProblemsAreLoggedAndStatusErrorsRaise) {
    TempDir dir{"quorin-cinema-files"};
    {
        // The broken start frame drops the only sequence, yet the data file is still read and its
        // missing duration logged with the file's path.
        LogCapture log;
        writeBytes(dir / "cinema1-1.json", "{");
        writeBytes(dir / "cinema1-2.json", frame(2));
        writeBytes(dir / "cinema1-data.json", "{}");
        EXPECT_TRUE(readCinemaSequences(dir.path()).empty());
        EXPECT_TRUE(log.contains("[quorin:cinema_files:error] Malformed " + (dir / "cinema1-1.json").string()));
        EXPECT_TRUE(log.contains("[quorin:cinema_files:error] No valid \"duration\" in " +
                                 (dir / "cinema1-data.json").string()));
    }
    // A missing folder and a plain file both read as no sequences, but a symlink pointing at
    // itself makes the filesystem call throw filesystem_error.
    EXPECT_TRUE(readCinemaSequences(dir / "missing").empty());
    writeBytes(dir / "file", "not a folder");
    EXPECT_TRUE(readCinemaSequences(dir / "file").empty());
    fs::create_symlink("loop", dir / "loop");
    EXPECT_THROW(readCinemaSequences(dir / "loop"), fs::filesystem_error);
}
