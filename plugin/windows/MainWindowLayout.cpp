/*
 * Picks one of four layout states and places the window and its region on the surface.
 * updateFullScreen chooses the state from the flags and from the surface's camera control.
 * updateWindowGeometry places things either afresh after a screen change, or from the geometry of
 * the previous state, so the bar stays where it was dragged. Rects are left, top, right, bottom,
 * with top above bottom.
 */
#include "plugin/windows/MainWindowLayout.h"

namespace quorin {

MainWindowLayout::Rect MainWindowLayout::centredContent(int width) const {
    // For example, with width 1920 and contentWidth 1200, x is 360 and the region spans 360 to
    // 1560, from expandedHeight down to 0.
    const int x = static_cast<int>(static_cast<double>(width - contentWidth) * 0.5);
    return {x, expandedHeight, x + contentWidth, 0};
}

int MainWindowLayout::panelOffset(int width) const {
    // For example, with width 1920 and a panel width of 800, the panel starts 560 from the left
    // edge.
    return static_cast<int>(static_cast<float>(width - controlPanelWidth) * 0.5f);
}

void MainWindowLayout::updateFullScreen() {
    // WholeWindow holds unless a later branch replaces it. The branches run in priority order:
    // camera control, then an open menu or update form, then world view, else collapsed.
    surface.setRegionMode(WholeWindow);
    LayoutState state = collapsed;
    if (surface.isCameraControlEnabled()) {
        surface.setRegionMode(ScreenRegion);
        state = controlPanel;
    } else if (menuExtended || updateFormEnabled) {
        surface.setRegionMode(WindowRegion);
        state = expanded;
    } else if (worldViewSelected) {
        surface.setRegionMode(ScreenRegion);
        state = worldView;
    }
    // The region mode is set on every call. The geometry changes only when the state does, and the
    // previous state is kept to decide where to place it.
    if (state == layoutState)
        return;
    previousLayoutState = layoutState;
    layoutState = state;
    updateWindowGeometry(false);
}

void MainWindowLayout::updateWindowGeometry(bool onlyOnScreenChange) {
    const auto [sl, st, sr, sb] = surface.getScreenBounds();
    const int w = sr - sl;
    const int h = st - sb;
    const Rect fullScreen{sl, st, sr, sb};
    const int c = panelOffset(w);

    if (onlyOnScreenChange) {
        // When the screen size is unchanged nothing moves, even after the user dragged the window.
        if (w == screenWidth && h == screenHeight)
            return;
        screenWidth = w;
        screenHeight = h;
        // Docked at the top again, from the screen's left edge.
        switch (layoutState) {
        case collapsed:
            surface.placeWindow({sl, st - topMargin, sr, st - topMargin - collapsedHeight});
            break;
        case expanded:
            surface.setRegion(centredContent(w));
            surface.placeWindow({sl, st - topMargin, sr, st - topMargin - expandedHeight});
            break;
        case worldView:
            surface.setRegion({sl, st - topMargin, sr, st - topMargin - collapsedHeight});
            surface.placeWindow(fullScreen);
            break;
        case controlPanel:
            surface.setRegion({sl + c, st - topMargin, sl + c + controlPanelWidth, st - topMargin - controlPanelHeight});
            surface.placeWindow(fullScreen);
            break;
        }
        return;
    }

    // The size is recorded here as well, so the next per-frame check does not dock the window
    // again at once.
    screenWidth = w;
    screenHeight = h;
    const auto [rl, rt, rr, rb] = surface.getRegion();
    const auto [wl, wt, wr, wb] = surface.getWindowGeometry();
    switch (layoutState) {
    case expanded:
        surface.setRegion(centredContent(w));
        // After worldView or controlPanel the window covers the screen, so the region's place is
        // used instead. c is subtracted to undo the panel's centring: with c 560 and the region's
        // left at 600, the window starts at 40.
        if (previousLayoutState == worldView)
            surface.placeWindow({rl, rt, rl + w, rt - expandedHeight});
        else if (previousLayoutState == controlPanel)
            surface.placeWindow({rl - c, rt, rl - c + w, rt - expandedHeight});
        else
            surface.placeWindow({wl, wt, wl + w, wt - expandedHeight});
        break;
    case collapsed:
        if (previousLayoutState == worldView)
            surface.placeWindow({rl, rt, rl + w, rt - collapsedHeight});
        else
            surface.placeWindow({wl, wt, wl + w, wt - collapsedHeight});
        break;
    case worldView:
        if (previousLayoutState == expanded)
            surface.setRegion({wl, wt, wl + w, wt - collapsedHeight});
        else if (previousLayoutState == controlPanel)
            // The panel's window covers the screen: the bar goes where the panel was dragged to.
            surface.setRegion({rl - c, rt, rl - c + w, rt - collapsedHeight});
        else
            surface.setRegion({wl, wt, wr, wb});
        surface.placeWindow(fullScreen);
        break;
    case controlPanel:
        if (previousLayoutState == expanded)
            surface.setRegion({wl + c, wt, wl + c + controlPanelWidth, wt - controlPanelHeight});
        surface.placeWindow(fullScreen);
        break;
    }
}

void MainWindowLayout::setContentWidth(int width) {
    // Widths below the minimum are raised to it. When the width is unchanged, nothing happens.
    const int w = width < minContentWidth ? minContentWidth : width;
    if (w == contentWidth)
        return;
    contentWidth = w;
    const auto [sl, st, sr, sb] = surface.getScreenBounds();
    (void)st, (void)sb;
    // The content is centred on the screen's width, which is the expanded window's width.
    surface.setRegion(centredContent(sr - sl));
}

}  // namespace quorin
