#pragma once
// The preset names of the current aircraft and airport, by viewing mode: the menu structure that
// the main window sends to the UI application. The preset store names this type Presets::Views.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorin {

struct ViewLists {
    std::vector<std::string> interior;
    std::vector<std::string> exterior;
    std::vector<std::string> world;
};

// {"Exterior": [...], "Interior": [...], "World": [...]}, each list in its order.
void to_json(nlohmann::json& out, const ViewLists& views);

}  // namespace quorin
