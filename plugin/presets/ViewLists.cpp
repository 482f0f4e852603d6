/*
 * Lets nlohmann::json convert ViewLists through argument-dependent lookup into three named arrays.
 */
#include "plugin/presets/ViewLists.h"

namespace quorin {

void to_json(nlohmann::json& out, const ViewLists& views) {
    out = nlohmann::json{{"Interior", views.interior}, {"Exterior", views.exterior}, {"World", views.world}};
}

}  // namespace quorin
