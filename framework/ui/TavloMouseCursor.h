#pragma once
// The plug-in's end of the engine's mouse-cursor channel: remembers the cursor kind that the UI
// application asks for.
#include <tavlo/channels.h>
#include <tavlo/embedder.h>

#include <string>

#ifdef _WIN32
struct HICON__;   // HCURSOR
#endif

namespace yarlo {

class TavloMouseCursor {
public:
    static constexpr const char* kChannelName = tavlo::mousecursor::kChannel;
    static constexpr const char* kActivateSystemCursorMethod = tavlo::mousecursor::kActivateSystemCursor;
    static constexpr const char* kBasicKind = "basic";

    void setEngine(TavloEngine engine) { engine_ = engine; }
    // Takes activate-system-cursor calls on the mouse-cursor channel; other channels are ignored.
    void onPlatformMessage(const TavloPlatformMessage* message);
    void setCurrentKind(const std::string& kind) { currentKind_ = kind; }
    const std::string& getCurrentKind() const { return currentKind_; }
    bool isBasicKind() const { return currentKind_.empty() || currentKind_ == kBasicKind; }
    // Shows the current kind as the system cursor where the platform can (a platform function).
    void showCurrentCursor();
#ifdef _WIN32
    // The system cursor of a kind: the arrow for kinds it does not know, none for "none".
    static HICON__* systemCursorForKind(const std::string& kind);
#endif

private:
    TavloEngine engine_ = nullptr;
    std::string currentKind_ = kBasicKind;
};

}  // namespace yarlo
