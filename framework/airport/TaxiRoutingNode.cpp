#include "framework/airport/TaxiRoutingNode.h"

#include "framework/airport/AptFileFields.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "framework/core/logger/LogService.h"

#include <cstring>

namespace yarlo {

using logger::LogService;

void TaxiRoutingNode::init(std::string_view row) {
    if (!AptFileFields::isLineAptField(row, AptFileFields::TaxiRoutingNode))
        return;
    // Fields numbered from 1 after the row code: latitude, longitude, usage, id, [name].
    const apt::RowFields fields(row.substr(std::strlen(AptFileFields::TaxiRoutingNode)));
    if (fields.size() < 4)
        return;
    geoPosition.y = apt::toDouble(fields[0]);
    geoPosition.x = apt::toDouble(fields[1]);
    const auto usage = enumFromName<TaxiRoutingNodeType>(fields[2]);
    if (!usage) {
        LogService::getInstance().log(LogService::info, "TaxiRoutingNode", "{}",
                                      "WARN: TaxiRoutingNode: unknown type found: " + std::string(fields[2]));
        return;
    }
    type = *usage;
    id = apt::toULong(fields[3]);
    // A one-word name comes with the id in front of it; longer names are not kept.
    name = fields.size() == 5 ? fields.joinFrom(3) : std::string();
    valid = true;
}

}  // namespace yarlo
