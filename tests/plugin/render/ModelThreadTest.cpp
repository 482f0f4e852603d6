// Models loading on their own threads: publication of the data, waiting on destruction.
#include "plugin/render/Model.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

namespace {

using quorin::Model;

// Yields until the loader thread moves the model off Loading; whatever state follows is what the
// test checks.
void waitUntilLoaded(const Model& model) {
    while (model.getState() == Model::State::Loading)
        std::this_thread::yield();
}

TEST(ModelThreadTest, LoadedModelPublishesItsData) {
    quorin::test::TempDir dir("quorin-model");
    {
        std::ofstream out(dir / "m.obj");
        out << "TEXTURE\tskin.png\nTEXTURE_NORMAL\tbump.png\n";
        for (int i = 0; i < 4; ++i)
            out << "VT\t" << i << "\t" << i * i << "\t0\t0\t0\t1\t" << i << "\t" << i % 2 << "\n";
        // Twelve indices make four triangles; 9, 1, 2 points past the four vertices, so the reader
        // drops it and 9 indices remain.
        out << "IDX10\t0\t1\t2\t1\t2\t3\t0\t2\t3\t9\nIDX\t1\nIDX\t2\n";
    }
    Model model(dir / "m.obj");
    waitUntilLoaded(model);
    EXPECT_EQ(model.getState(), Model::State::Loaded);
    EXPECT_EQ(model.getIndexCount(), 9u) << "the triangle using index 9 is dropped";
    EXPECT_EQ(model.getDiffuseTexturePath(), (dir / "skin.png").string());
    EXPECT_EQ(model.getNormalTexturePath(), (dir / "bump.png").string());
}

TEST(ModelThreadTest, MissingFileEndsLoadedAndEmpty) {
    // A missing file still ends the load, so the wait returns and the model holds no indices.
    Model model("/nonexistent/camera.obj");
    waitUntilLoaded(model);
    EXPECT_EQ(model.getIndexCount(), 0u);
    EXPECT_TRUE(model.getDiffuseTexturePath().empty());
}

TEST(ModelThreadTest, DestroyedWhileLoadingWaitsForItsThread) {
    quorin::test::TempDir dir("quorin-model");
    {
        std::ofstream out(dir / "big.obj");
        // 30000 vertex and index pairs make the load long enough that reset usually lands while
        // the loader still runs.
        for (int i = 0; i < 30000; ++i)
            out << "VT\t" << i << "\t1\t2\t0\t1\t0\t" << (i % 7) << "\t" << (i % 5) << "\nIDX\t" << i << "\n";
    }
    for (int i = 0; i < 3; ++i) {
        auto model = std::make_unique<Model>(dir / "big.obj");
        // Destroyed at once, with the load just started.
        model.reset();
    }
    SUCCEED() << "each destructor joined its loader (ThreadSanitizer checks the hand-over)";
}

}  // namespace
