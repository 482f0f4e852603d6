#pragma once
// Names of the engine's standard channels and of the methods and keys spoken on them.

namespace tavlo::textinput {
// JSON method calls: {"method": name, "args": value}.
inline constexpr const char* kChannel = "tavlo/textinput";
inline constexpr const char* kMethodKey = "method";
inline constexpr const char* kArgsKey = "args";

// From the engine.
inline constexpr const char* kSetClient = "TextInput.setClient";
inline constexpr const char* kClearClient = "TextInput.clearClient";
inline constexpr const char* kSetEditingState = "TextInput.setEditingState";
inline constexpr const char* kShow = "TextInput.show";
inline constexpr const char* kHide = "TextInput.hide";
inline constexpr const char* kSetEditableSizeAndTransform = "TextInput.setEditableSizeAndTransform";
inline constexpr const char* kSetStyle = "TextInput.setStyle";
inline constexpr const char* kSetMarkedTextRect = "TextInput.setMarkedTextRect";

// To the engine.
inline constexpr const char* kUpdateEditingState = "TextInputClient.updateEditingState";
inline constexpr const char* kPerformAction = "TextInputClient.performAction";

// Client configuration (second item of setClient's arguments).
inline constexpr const char* kInputTypeKey = "inputType";
inline constexpr const char* kInputTypeNameKey = "name";
inline constexpr const char* kInputActionKey = "inputAction";
inline constexpr const char* kMultilineInputType = "TextInputType.multiline";
inline constexpr const char* kTextInputType = "TextInputType.text";

// Editing state.
inline constexpr const char* kTextKey = "text";
inline constexpr const char* kSelectionBaseKey = "selectionBase";
inline constexpr const char* kSelectionExtentKey = "selectionExtent";
inline constexpr const char* kSelectionAffinityKey = "selectionAffinity";
inline constexpr const char* kSelectionIsDirectionalKey = "selectionIsDirectional";
inline constexpr const char* kComposingBaseKey = "composingBase";
inline constexpr const char* kComposingExtentKey = "composingExtent";
inline constexpr const char* kAffinityDownstream = "TextAffinity.downstream";
}  // namespace tavlo::textinput

namespace tavlo::mousecursor {
// Standard method codec calls.
inline constexpr const char* kChannel = "tavlo/mousecursor";
inline constexpr const char* kActivateSystemCursor = "activateSystemCursor";
inline constexpr const char* kKindKey = "kind";
inline constexpr const char* kDeviceKey = "device";
}  // namespace tavlo::mousecursor
