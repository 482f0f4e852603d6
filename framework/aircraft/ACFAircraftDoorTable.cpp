// Door locations and controls from the door table "aircraft.xml", and the door queries.
#include "framework/aircraft/ACFAircraft.h"

#include "framework/core/env/XpEnvironment.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/util/CLocaleNumbers.h"
#include "framework/core/util/StringUtils.h"
#include "framework/core/xml/XMLTree.h"

#include <stdexcept>

namespace yarlo {

namespace {

using logger::LogService;

constexpr const char* kTag = "acf_aircraft";

// An all-zero location is how this file marks a door as absent: getDoorPosition and hasDoor treat
// it as no door, and resetDoorLocation writes it for every door except LF1.
bool isAllZero(const RelativeLocation& location) {
    return location.x == 0.0f && location.y == 0.0f && location.z == 0.0f && location.psi == 0.0f;
}

// As the XML library's as_float reads it (strtod, narrowed), in the "C" locale; 0 when the attribute is missing.
float readFloat(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? static_cast<float>(util::strtodC(attribute.value(), nullptr)) : 0.0f;
}

// All three attributes are compared exactly and case-sensitively, so an entry matches only when
// name, author and description are all equal.
bool matchesEntry(const pugi::xml_node& acf, const std::string& name, const std::string& author,
                  const std::string& description) {
    return name == acf.attribute("name").as_string() && author == acf.attribute("author").as_string() &&
           description == acf.attribute("description").as_string();
}

// Reads the six control attributes in order; a door without all of them has no control.
std::optional<DoorControl> readControl(const pugi::xml_node& door) {
    // The first attribute found missing ends the read with no control; only type is optional, and
    // it defaults to 0.
    DoorControl control;
    const auto opendref = door.attribute("opendref");
    if (!opendref)
        return std::nullopt;
    control.openDataRef = opendref.as_string();
    const auto openvalue = door.attribute("openvalue");
    if (!openvalue)
        return std::nullopt;
    // Values are read as integers and only then widened to float, so a fractional value in the
    // table loses its fraction.
    control.openValue = static_cast<float>(openvalue.as_int());
    const auto opendelay = door.attribute("opendelay");
    if (!opendelay)
        return std::nullopt;
    control.openDelay = opendelay.as_int();
    const auto closedref = door.attribute("closedref");
    if (!closedref)
        return std::nullopt;
    control.closeDataRef = closedref.as_string();
    const auto closevalue = door.attribute("closevalue");
    if (!closevalue)
        return std::nullopt;
    control.closeValue = static_cast<float>(closevalue.as_int());
    const auto closedelay = door.attribute("closedelay");
    if (!closedelay)
        return std::nullopt;
    control.closeDelay = closedelay.as_int();
    control.type = door.attribute("type").as_int(0);
    return control;
}

}  // namespace

// The table's path is the plugin binary path with /../aircraft.xml appended; nothing here checks
// that the file exists.
std::string ACFAircraft::getConfigPath() const {
    XpEnvironment environment;
    return environment.getPluginBinaryPath().string() + "/../" + "aircraft.xml";
}

void ACFAircraft::loadLocations() {
    // Only the locations are cleared, so a reload drops doors the new entry no longer lists;
    // controls already stored stay.
    doorLocations.clear();
    try {
        // Any std::exception from reading the table is logged and swallowed, including an
        // out_of_range from fillInDoorDelays, so locations read before the failure are kept.
        loadLocationsFromFile();
    } catch (const std::exception&) {
        LogService::getInstance().log(LogService::info, kTag, "Exception loading door data for '{}' ", aircraftName);
    }
    // An LF1 that is missing or all zero falls back to the simulator's door datarefs; that call
    // sits outside the try, so its exception reaches the caller.
    if (!hasDoor(DoorPosition::LF1)) {
        LogService::getInstance().log(LogService::warn, kTag, "No door location entry for '{}' - using datarefs instead",
                                      aircraftName);
        doorLocations[DoorPosition::LF1] = loadDoorLocationFromDatarefs();
    }
    // This runs last so that it sees the final LF2 entry; if hasDoor above already applied it,
    // this call returns at once.
    toLissA321DoorLocationsMod();
}

void ACFAircraft::loadLocationsFromFile() {
    const XMLTree tree(getConfigPath());
    pugi::xml_node entry;
    // Only the first acf entry matching this aircraft is used; when none matches, no location is
    // read and loadLocations falls back for LF1.
    for (const pugi::xml_node& acf : tree.child("aircraft").children("acf")) {
        if (matchesEntry(acf, aircraftName, author, description)) {
            entry = acf;
            break;
        }
    }
    if (!entry)
        return;

    LogService::getInstance().log(LogService::info, kTag, "Found {}", aircraftName);
    for (const pugi::xml_node& door : entry.children("door")) {
        RelativeLocation location;
        location.x = readFloat(door, "x");
        location.y = readFloat(door, "y");
        location.z = readFloat(door, "z");
        location.psi = readFloat(door, "psi");
        // A door without a position attribute counts as LF1, and the name is uppercased first, so
        // "lf2" and "LF2" select the same door.
        const DoorPosition position =
            doorPositionFromName(util::uppercase(door.attribute("position").as_string("LF1")));
        // A repeated position replaces the earlier location, while emplace below leaves the first
        // control read for that position in place.
        doorLocations[position] = location;
        if (auto control = readControl(door))
            doorControls.emplace(position, *control);
    }
    // This must run after all doors are read, because a door's delays can come from the door
    // before it.
    fillInDoorDelays();
}

// Front doors whose dataref is "none" take the delays of the door before them.
void ACFAircraft::fillInDoorDelays() {
    int carriedOpenDelay = 0;
    int carriedCloseDelay = 0;
    for (const DoorPosition position : {DoorPosition::LF1, DoorPosition::LF2, DoorPosition::LF3}) {
        // at throws std::out_of_range when LF1, LF2 or LF3 has no control, which ends the pass at
        // that door.
        DoorControl& control = doorControls.at(position);
        // Example: LF1 opens through a real dataref with delay 3, and LF2 and LF3 have "none". LF2
        // takes 3, and because "none" is not empty the carried value stays 3, so LF3 also gets 3.
        if (control.openDataRef == "none")
            control.openDelay = carriedOpenDelay;
        if (control.closeDataRef == "none")
            control.closeDelay = carriedCloseDelay;
        if (!control.openDataRef.empty())
            carriedOpenDelay = control.openDelay;
        if (!control.closeDataRef.empty())
            carriedCloseDelay = control.closeDelay;
    }
}

RelativeLocation ACFAircraft::loadDoorLocationFromDatarefs() {
    const XPLMDataRef xRef = XPLMFindDataRef("sim/aircraft/view/acf_door_x");
    const XPLMDataRef yRef = XPLMFindDataRef("sim/aircraft/view/acf_door_y");
    const XPLMDataRef zRef = XPLMFindDataRef("sim/aircraft/view/acf_door_z");
    // All three datarefs must exist; neither caller in this file catches this throw.
    if (!xRef || !yRef || !zRef)
        throw std::runtime_error("Couldn't find door datarefs");
    // psi is a fixed 5.0 and is not read from the simulator.
    return RelativeLocation{XPLMGetDataf(xRef), XPLMGetDataf(yRef), XPLMGetDataf(zRef), 5.0f};
}

float ACFAircraft::getReferenceLF1_z_coord() {
    // The loaded flag is set only when a value is found, so a failed lookup returns 0 and rereads
    // the table on the next call.
    if (referenceLF1Z != 0.0f || referenceLF1ZLoaded)
        return referenceLF1Z;
    const XMLTree tree(getConfigPath());
    for (const pugi::xml_node& acf : tree.child("aircraft").children("acf")) {
        // This uses one fixed reference entry, not this aircraft's entry, and takes the z of that
        // entry's first door that has a position attribute, whatever the position is.
        if (!matchesEntry(acf, "b738.acf", "Pell Marrow", "Boeing 737-800"))
            continue;
        for (const pugi::xml_node& door : acf.children("door")) {
            if (!door.attribute("position"))
                continue;
            LogService::getInstance().log(LogService::info, kTag, "b738 coord check done");
            referenceLF1Z = readFloat(door, "z");
            referenceLF1ZLoaded = true;
            return referenceLF1Z;
        }
        // Only the first matching entry is searched.
        break;
    }
    return 0.0f;
}

void ACFAircraft::toLissA321DoorLocationsMod() {
    // This runs only while LF2 exists and the adjustment has not yet been applied.
    if (a321DoorModDone || doorLocations.find(DoorPosition::LF2) == doorLocations.end())
        return;
    // Only two aircraft file names from one author qualify. Any other aircraft returns here
    // without setting a321DoorModDone, so the check repeats on each door query.
    if ((aircraftName != "a321_StdDef.acf" && aircraftName != "a321.acf") || author != "Soaring Wren")
        return;
    LogService::getInstance().log(LogService::info, kTag, "Toliss A321 detected");
    const XPLMDataRef exitConfig = XPLMFindDataRef("AirbusFBW/A321ExitConfig");
    if (!exitConfig)
        return;
    LogService::getInstance().log(LogService::info, kTag, "AirbusFBW/A321ExitConfig dataref found");
    // A non-zero exit configuration drops LF2, so hasDoor(LF2) and getDoorPosition(LF2) then
    // report no door.
    if (XPLMGetDatai(exitConfig) != 0) {
        LogService::getInstance().log(LogService::info, kTag, "AirbusFBW/A321ExitConfig != 0, removing LF2 door");
        doorLocations.erase(DoorPosition::LF2);
    }
    // The flag is set whether or not LF2 was removed, so the dataref is not read again.
    a321DoorModDone = true;
    LogService::getInstance().log(LogService::info, kTag, "toliss door mod done");
}

std::optional<RelativeLocation> ACFAircraft::getDoorPosition(DoorPosition position) {
    // Each query applies the A321 adjustment first, so the answer reflects it even when loading
    // ran before the adjustment could apply.
    toLissA321DoorLocationsMod();
    const auto found = doorLocations.find(position);
    if (found == doorLocations.end() || isAllZero(found->second))
        return std::nullopt;
    return found->second;
}

bool ACFAircraft::hasDoor(DoorPosition position) { return getDoorPosition(position).has_value(); }

bool ACFAircraft::canDoorBeControlled(DoorPosition position) {
    if (!hasDoor(position))
        return false;
    const auto found = doorControls.find(position);
    if (found == doorControls.end())
        return false;
    const DoorControl& control = found->second;
    // A door counts as controllable only when it has a non-zero location, a stored control,
    // non-negative delays and both datarefs named; "none" counts as a name.
    return control.openDelay >= 0 && control.closeDelay >= 0 && !control.openDataRef.empty() &&
           !control.closeDataRef.empty();
}

// Unlike getDoorPosition, the returned copy includes doors whose location is all zero.
std::map<DoorPosition, RelativeLocation> ACFAircraft::getDoorLocations() {
    toLissA321DoorLocationsMod();
    return doorLocations;
}

void ACFAircraft::resetDoorLocation(DoorPosition position) {
    // LF1 goes back to the simulator's dataref location, which can throw; any other door is
    // zeroed, which hides it from hasDoor.
    doorLocations[position] =
        position == DoorPosition::LF1 ? loadDoorLocationFromDatarefs() : RelativeLocation{0.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace yarlo
