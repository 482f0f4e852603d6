#pragma once
// The main window's four layouts: a bar docked at the top of the screen, the expanded menu, the
// world-view bar and the camera-control panel. The layout picks one from its flags and the camera's
// state and places the simulator window and the engine region for it. A layout change keeps where
// the user dragged the window or region; a change of the screen size docks everything at the top,
// from the screen's left edge (the screen need not start at the desktop's origin).
//
// Main thread only.
#include <array>

namespace quorin {

class MainWindowLayout {
public:
    enum LayoutState : int { collapsed = 0, expanded = 1, worldView = 2, controlPanel = 3 };
    // The engine region's meaning, as the region window takes it.
    enum RegionMode : int { WholeWindow = 0, ScreenRegion = 1, WindowRegion = 2 };

    // Left, top, right, bottom in boxels, y upwards.
    using Rect = std::array<int, 4>;

    // The window that the layout places.
    class Surface {
    public:
        virtual ~Surface() = default;
        // The global desktop bounds.
        virtual Rect getScreenBounds() = 0;
        virtual Rect getWindowGeometry() = 0;
        // Sets the geometry, then gravity 0 on all four edges, so that the simulator leaves it there.
        virtual void placeWindow(const Rect& geometry) = 0;
        virtual Rect getRegion() = 0;
        virtual void setRegion(const Rect& region) = 0;
        virtual void setRegionMode(RegionMode mode) = 0;
        // The camera's edit controller is selected and enabled.
        virtual bool isCameraControlEnabled() = 0;
    };

    static constexpr int topMargin = 50;
    static constexpr int minContentWidth = 1010;
    static constexpr int expandedHeight = 600;
    static constexpr int collapsedHeight = 100;
    static constexpr int controlPanelWidth = 600;
    static constexpr int controlPanelHeight = 180;

    explicit MainWindowLayout(Surface& surface) : surface(surface) {}

    // Picks the layout for the flags and the camera; places everything when it changed.
    void updateFullScreen();
    // Places the window and region for the layout: with onlyOnScreenChange only when the screen
    // size differs from the one of the last placement (the per-frame check), else after a layout
    // change.
    void updateWindowGeometry(bool onlyOnScreenChange);

    // The UI content's width, at least minContentWidth; a new width centres the expanded layout's
    // region on the screen.
    void setContentWidth(int width);
    int getContentWidth() const { return contentWidth; }

    bool toggleMenuExtended() { return menuExtended = !menuExtended; }
    bool isMenuExtended() const { return menuExtended; }
    void setUpdateFormEnabled(bool enabled) { updateFormEnabled = enabled; }
    bool isUpdateFormEnabled() const { return updateFormEnabled; }
    void setWorldViewSelected(bool selected) { worldViewSelected = selected; }
    bool isWorldViewSelected() const { return worldViewSelected; }

    LayoutState getLayoutState() const { return layoutState; }
    LayoutState getPreviousLayoutState() const { return previousLayoutState; }

private:
    Rect centredContent(int screenWidth) const;
    int panelOffset(int screenWidth) const;

    Surface& surface;
    bool menuExtended = false;
    bool updateFormEnabled = false;
    bool worldViewSelected = false;
    LayoutState previousLayoutState = collapsed;
    LayoutState layoutState = collapsed;
    int screenWidth = 0;
    int screenHeight = 0;
    int contentWidth = minContentWidth;
};

}  // namespace quorin
