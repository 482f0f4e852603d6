#pragma once
// A UI engine binding started on the stand-in engine, with an asset folder and ICU data file of its own.
#include "framework/ui/TavloBinding.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <simctl/gl.h>
#include <tavloctl/engine.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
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

// One pointer event as the engine received it, for comparing sequences.
struct Pointer {
    TavloPointerPhase phase;
    double x, y;
    std::int64_t buttons;
    bool operator==(const Pointer&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pointer& p) {
    return out << "{phase " << p.phase << ", " << p.x << ", " << p.y << ", buttons " << p.buttons << "}";
}

// The stand-in application's title band, as RGB, and whether a pixel shows it.
inline bool isTitleBand(simctl::gl::Rgba p) {
    constexpr int r = 0x1e, g = 0x5a, b = 0x8c;
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

inline tavloctl::Bytes bytes(const std::string& text) { return tavloctl::Bytes(text.begin(), text.end()); }

}  // namespace quorin::test
