#pragma once
// A UI engine binding started on the stand-in engine, with an asset folder and ICU data file of its own.
#include "framework/ui/TavloBinding.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tavloctl/engine.h>

#include <fstream>
#include <memory>
#include <string>

namespace quorin::test {

struct EngineFiles {
    EngineFiles() {
        std::filesystem::create_directories(dir.path() / "resources" / "tavlo_assets");
        std::ofstream(dir.path() / "icudtl.dat") << "icu";
    }
    std::string assets() const { return (dir.path() / "resources" / "tavlo_assets").string(); }
    std::string icuData() const { return (dir.path() / "icudtl.dat").string(); }

    TempDir dir{"quorin-tavlo"};
};

class TavloBindingTest : public ::testing::Test {
protected:
    TavloEngine engine() const { return binding->getEngine(); }

    // Delivers what the UI application sent: runs the due engine tasks, then waits until the
    // engine has taken what the plug-in sent back.
    void deliver() {
        binding->update();
        tavloctl::flush(engine());
    }

    EngineFiles files;
    std::unique_ptr<yarlo::TavloBinding> binding =
        std::make_unique<yarlo::TavloBinding>(files.assets(), files.icuData());
};

inline tavloctl::Bytes bytes(const std::string& text) { return tavloctl::Bytes(text.begin(), text.end()); }

}  // namespace quorin::test
