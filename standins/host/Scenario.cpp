/*
 * Reads a scenario JSON file into a Scenario, checking its shape and raising std::runtime_error
 * with the file's name and the reason when the check fails.
 */
#include "Scenario.h"

#include <fstream>
#include <stdexcept>

namespace simhost {

Scenario Scenario::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("Cannot read the scenario " + file.string());
    // With exceptions off, malformed JSON parses to a discarded value that is not an object, so it
    // fails the shape check below.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object() || !document.contains("steps") || !document["steps"].is_array())
        throw std::runtime_error("The scenario " + file.string() + " is not an object with a list of steps");
    Scenario scenario;
    scenario.framesPerSecond = document.value("framesPerSecond", 60.0);
    // The negated comparison also rejects NaN, not only zero and negatives.
    if (!(scenario.framesPerSecond > 0.0))
        throw std::runtime_error("The scenario's framesPerSecond must be positive");
    for (const nlohmann::json& step : document["steps"]) {
        if (!step.is_object() || !step.contains("do") || !step["do"].is_string())
            throw std::runtime_error("Every step of " + file.string() + " needs an action in \"do\": " + step.dump());
        // The whole step object is kept so each action reads its own fields; a missing note
        // becomes empty.
        scenario.steps.push_back({step["do"].get<std::string>(), step.value("note", std::string()), step});
    }
    return scenario;
}

}  // namespace simhost
