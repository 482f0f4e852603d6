// Door control: opening and closing a door through a command or a typed dataref write, completed by a
// one-shot timer.
#include "framework/aircraft/ACFAircraft.h"

#include "framework/core/services/XpTimerService.h"

#include <XPLMUtilities.h>

namespace yarlo {

namespace {

// Name given to a door dataref text of "none" by extractDataRefIndex.
constexpr const char* kDummyDataRef = "wux/aos/dummy";

// A dataref text with a bracket whose index reads negative names no usable element.
bool hasNegativeBracketIndex(const std::string& text, int index) {
    return index < 0 && text != "none" && text.find('[') != std::string::npos;
}

}  // namespace

// Returns null only while the map is empty. Otherwise operator[] may insert a default control for
// the position. The pointer stays valid, because std::map does not move nodes on insertion.
DoorControl* ACFAircraft::getDoorControl(DoorPosition position) {
    if (doorControls.empty())
        return nullptr;
    return &doorControls[position];
}

// Only the opening and closing states count as moving; a missing control counts as not moving.
bool ACFAircraft::isDoorMoving(DoorPosition position) {
    const DoorControl* control = getDoorControl(position);
    return control && (control->state == DoorControl::opening || control->state == DoorControl::closing);
}

// Only state is reset. A pending open timer then sees a state other than opening and skips its
// drive, while a pending close timer still calls onClosed and marks the door closed.
void ACFAircraft::resetDoorControls() {
    for (auto& [position, control] : doorControls)
        control.state = DoorControl::idle;
}

// Examples: "none" gives the dummy name with -1; "a/b" gives "a/b" with -1; "a/b[3]" gives "a/b"
// with 3. With no closing bracket, the rest of the text is parsed. std::stoi throws on text with
// no leading digits, such as "a/b[]".
void ACFAircraft::extractDataRefIndex(const std::string& text, std::string* name, int* index) {
    *index = -1;
    *name = text;
    if (text == "none") {
        *name = kDummyDataRef;
        return;
    }
    const auto open = text.find('[');
    if (open == std::string::npos)
        return;
    *name = text.substr(0, open);
    const auto close = text.find(']', open + 1);
    *index = std::stoi(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// The type bits are tested in order float, float array, int, int array, and the first bit set
// decides. An array read with a negative index, or an unknown type, gives 0.
float ACFAircraft::readDoorValue(XPLMDataRef ref, int index) const {
    const XPLMDataTypeID types = XPLMGetDataRefTypes(ref);
    if (types & xplmType_Float)
        return XPLMGetDataf(ref);
    if (types & xplmType_FloatArray) {
        float value = 0.0f;
        if (index >= 0)
            XPLMGetDatavf(ref, &value, index, 1);
        return value;
    }
    if (types & xplmType_Int)
        return static_cast<float>(XPLMGetDatai(ref));
    if (types & xplmType_IntArray) {
        int value = 0;
        if (index >= 0)
            XPLMGetDatavi(ref, &value, index, 1);
        return static_cast<float>(value);
    }
    return 0.0f;
}

// Mirrors readDoorValue's order. Int writes truncate toward zero, so 0.9 is written as 0; array
// writes with a negative index do nothing.
void ACFAircraft::writeDoorValue(XPLMDataRef ref, int index, float value) const {
    const XPLMDataTypeID types = XPLMGetDataRefTypes(ref);
    if (types & xplmType_Float) {
        XPLMSetDataf(ref, value);
    } else if (types & xplmType_FloatArray) {
        if (index >= 0)
            XPLMSetDatavf(ref, &value, index, 1);
    } else if (types & xplmType_Int) {
        XPLMSetDatai(ref, static_cast<int>(value));
    } else if (types & xplmType_IntArray) {
        int truncated = static_cast<int>(value);
        if (index >= 0)
            XPLMSetDatavi(ref, &truncated, index, 1);
    }
}

// The command path is taken for a text without an index when type is nonzero; a missing command
// marks the door open at once. Otherwise a missing dataref, or a value already equal to openValue
// (exact float comparison), marks it open with no timer.
void ACFAircraft::openDoor(DoorPosition position) {
    DoorControl* control = getDoorControl(position);
    if (!control)
        return;
    std::string name;
    int index = -1;
    extractDataRefIndex(control->openDataRef, &name, &index);

    XPLMCommandRef command = nullptr;
    XPLMDataRef dataref = nullptr;
    if (index < 0 && control->type != 0) {
        command = XPLMFindCommand(control->openDataRef.c_str());
        if (!command) {
            control->state = DoorControl::open;
            return;
        }
    } else {
        if (!hasNegativeBracketIndex(control->openDataRef, index))
            dataref = XPLMFindDataRef(name.c_str());
        if (!dataref || readDoorValue(dataref, index) == control->openValue) {
            control->state = DoorControl::open;
            return;
        }
    }
    // Set before the timer, so isDoorMoving reports true throughout the delay.
    control->state = DoorControl::opening;

    // Opening waits first and drives the door when the delay has passed, unless a closing began meanwhile.
    std::weak_ptr<ACFAircraft> weakSelf = weak_from_this();
    // Captures the handles and index by value and looks the control up again by position, not
    // through the earlier pointer.
    XpTimerService::getInstance().setTimeout(
        [weakSelf, position, command, dataref, index] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            DoorControl& door = self->doorControls[position];
            // A closeDoor or resetDoorControls during the delay changes the state, so this open is
            // dropped.
            if (door.state != DoorControl::opening)
                return;
            if (command)
                XPLMCommandOnce(command);
            else
                self->writeDoorValue(dataref, index, door.openValue);
            door.state = DoorControl::open;
        },
        static_cast<float>(control->openDelay));
}

// Closing drives the door first and then waits. When the command or dataref is missing, or the
// door already shows closeValue, onClosed runs synchronously before the state becomes closed, and
// no timer is set.
void ACFAircraft::closeDoor(DoorPosition position, const std::function<void()>& onClosed) {
    DoorControl* control = getDoorControl(position);
    if (!control)
        return;
    std::string name;
    int index = -1;
    extractDataRefIndex(control->closeDataRef, &name, &index);

    // Captures control by reference; it is only called before the function returns.
    const auto finishNow = [&] {
        if (onClosed)
            onClosed();
        control->state = DoorControl::closed;
    };
    if (index < 0 && control->type != 0) {
        const XPLMCommandRef command = XPLMFindCommand(control->closeDataRef.c_str());
        if (!command)
            return finishNow();
        XPLMCommandOnce(command);
    } else {
        XPLMDataRef dataref = nullptr;
        if (!hasNegativeBracketIndex(control->closeDataRef, index))
            dataref = XPLMFindDataRef(name.c_str());
        if (!dataref || readDoorValue(dataref, index) == control->closeValue)
            return finishNow();
        // Writes the close value at once; the timer only marks completion.
        writeDoorValue(dataref, index, control->closeValue);
    }
    control->state = DoorControl::closing;

    // Closing drives the door at once and counts as done when the delay has passed.
    std::weak_ptr<ACFAircraft> weakSelf = weak_from_this();
    XpTimerService::getInstance().setTimeout(
        [weakSelf, position, onClosed] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            if (onClosed)
                onClosed();
            self->doorControls[position].state = DoorControl::closed;
        },
        static_cast<float>(control->closeDelay));
}

}  // namespace yarlo
