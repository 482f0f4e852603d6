#pragma once
// A scenario for the host: the steps it plays, read from a JSON file.
//
//   {"framesPerSecond": 60,
//    "steps": [{"do": "start", "note": "The simulator loads Quorin"}, {"do": "frames", "count": 120}, ...]}
//
// Each step names its action in "do", may carry a "note" that the host prints when it runs it, and holds
// the action's own fields (see Host.cpp).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace simhost {

struct Step {
    std::string action;
    std::string note;
    nlohmann::json fields;   // the whole step object
};

struct Scenario {
    double framesPerSecond = 60.0;
    std::vector<Step> steps;

    // Raises with the file's name and the reason when the file is not a scenario.
    static Scenario load(const std::filesystem::path& file);
};

}  // namespace simhost
