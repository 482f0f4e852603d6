// Entry names of the release archive: each becomes a path below the plug-ins folder, or is refused.
#include "fuzz/FuzzSupport.h"
#include "model/entry_path.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    using namespace quorin::fuzz;
    static const fs::path root = [] {
        fs::create_directories(scratch() / "plugins");
        return fs::canonical(scratch() / "plugins");
    }();
    const auto checked = updater::checkEntryName(bytes(data, size));
    if (!checked.relative) {
        FUZZ_CHECK(!checked.problem.empty());
        return 0;
    }
    const fs::path& relative = *checked.relative;
    FUZZ_CHECK(!relative.empty());
    FUZZ_CHECK(!relative.has_root_name() && !relative.has_root_directory());
    for (const auto& part : relative) {
        FUZZ_CHECK(part != "..");
        FUZZ_CHECK(part.string().find('\0') == std::string::npos);
        FUZZ_CHECK(part.string().size() <= 255);
    }
    // As the extractor does: only a whole path longer than the system takes is skipped there; any
    // other failure to resolve an accepted name would fail the update.
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(root / relative, error);
    if (error) {
        FUZZ_CHECK(error == std::errc::filename_too_long);
        FUZZ_CHECK((root / relative).native().size() >= PATH_MAX);
        return 0;
    }
    FUZZ_CHECK(updater::liesWithin(resolved, root));
    return 0;
}
