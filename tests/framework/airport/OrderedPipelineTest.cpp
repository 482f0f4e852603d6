// Items made on several threads and taken in order: the same bytes as made one after the other, for any
// chunk size and number of workers; a failure reaches the reader at its item; the workers stay a bounded
// distance ahead and end when the reader stops early.
#include "framework/airport/OrderedPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using yarlo::OrderedPipeline;

namespace {

// Items of 0 to 700 bytes, each of its own content.
std::string item(std::size_t index) {
    std::string bytes(index * 7919 % 701, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((index * 31 + i) % 251);
    return bytes;
}

}  // namespace

TEST(OrderedPipelineTest, ItemsComeInOrderWithTheirBytes) {
    for (const std::size_t count : {1, 5, 32, 33, 1000}) {
        for (const std::size_t chunkItems : {0, 1, 3, 32, 5000}) {
            for (const std::size_t workers : {0, 1, 3, 8}) {
                SCOPED_TRACE(::testing::Message() << count << " items, " << chunkItems << " a chunk, " << workers << " workers");
                OrderedPipeline pipeline(count, [](std::size_t i, std::string& out) { out += item(i); }, chunkItems, workers);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(pipeline.next(), item(i)) << i;
            }
        }
    }
}

TEST(OrderedPipelineTest, AFailureIsThrownAtItsItem) {
    OrderedPipeline pipeline(
        100,
        [](std::size_t i, std::string& out) {
            if (i == 50)
                throw std::runtime_error("item 50 cannot be made");
            out += item(i);
        },
        8, 3);
    for (std::size_t i = 0; i < 48; ++i)
        ASSERT_EQ(pipeline.next(), item(i));
    EXPECT_THROW(
        {
            for (std::size_t i = 48; i < 100; ++i)
                pipeline.next();
        },
        std::runtime_error);
}

TEST(OrderedPipelineTest, WorkersStayAFewChunksAheadAndEndWithAnEarlyStop) {
    std::atomic<std::size_t> made{0};
    constexpr std::size_t kChunk = 4;
    constexpr std::size_t kWorkers = 3;
    {
        OrderedPipeline pipeline(
            10000,
            [&made](std::size_t i, std::string& out) {
                out += item(i);
                ++made;
            },
            kChunk, kWorkers);
        for (std::size_t i = 0; i < 10; ++i) {
            ASSERT_EQ(pipeline.next(), item(i));
            // The chunks read so far, plus one in the making per worker.
            EXPECT_LE(made.load(), (i / kChunk + 1 + kWorkers) * kChunk);
        }
    }
    EXPECT_LE(made.load(), (10 / kChunk + 1 + kWorkers) * kChunk);
}
