/*
 * Runs one overlay region's editor window. Each frame ImGui draws the title and delete buttons and
 * records where they sit; onClick and onCursor use those rectangles to keep button gestures apart
 * from the resizer, the mover and the main window. When the resizer or mover handled a drag, the
 * window's rectangle goes to the overlay store at the mouse release, keyed by view name and window
 * id. The delete button removes the region from the store and hides the window.
 */
#include "plugin/windows/OverlayWindow.h"

#include "framework/core/logger/LogService.h"
#include "framework/gfx/Texture.h"
#include "plugin/presets/Overlays.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

using yarlo::logger::LogService;

namespace quorin {
namespace {

constexpr const char* kTag = "overlay_window";
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr float kButtonHeight = 40.0f;
constexpr float kDeleteWidth = 60.0f;
const ImVec4 kBackground(0.12f, 0.40f, 0.69f, 0.6f);

}  // namespace

// Shared counter: each window takes the next value at construction, so ids differ within one run.
// Together with the view name, the id keys the window's region in the store.
int OverlayWindow::nextId = 0;

OverlayWindow::OverlayWindow(const std::filesystem::path& iconFolder, MainWindowLink mainWindow,
                             std::shared_ptr<Overlays> overlays)
    : ImWindow(kWidth, kHeight, xplm_WindowDecorationNone, false),
      id(nextId++),
      mainWindow(std::move(mainWindow)),
      overlays(std::move(overlays)) {
    // Both helpers reach the simulator window through this lambda, which calls getXWindow anew on
    // each use.
    auto getWindow = [this] { return getXWindow(); };
    resizer.setCallback(std::make_shared<WindowResizer::Callback>(WindowResizer::Callback{getWindow}));
    mover.setCallback(std::make_shared<WindowMover::Callback>(WindowMover::Callback{getWindow, {}, {}}));
    const std::string icon = (iconFolder / "trash.png").string();
    trashTexture = std::make_shared<yarlo::gfx::Texture>(icon.c_str(), 0, false, yarlo::gfx::Texture::Clamp);
    // GetStyle acts on the current ImGui context, so this window's context is made current before
    // its background colour is set.
    ImGui::SetCurrentContext(getContext());
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = kBackground;
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::save() {
    int left = 0, top = 0, right = 0, bottom = 0;
    // The window's current global geometry is what goes to the store, so the store follows the
    // last move or resize.
    XPLMGetWindowGeometry(getXWindow(), &left, &top, &right, &bottom);
    overlays->createOrUpdateRegion(viewName, id, title, left, top, right, bottom);
    overlays->save();
}

void OverlayWindow::saveLogged() {
    try {
        save();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Cannot save the overlays: {}", e.what());
    }
}

void OverlayWindow::deleteRegion() {
    // The region leaves the store first. A failed save is only logged, and the window is hidden,
    // not destroyed, in either case.
    overlays->destroyRegion(viewName, id);
    try {
        overlays->save();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Cannot save the overlays: {}", e.what());
    }
    setVisible(false);
}

// rect is window-local with y measured down from the top, as ImGui lays it out; x and y are global
// with y upwards. Example: window left 100, top 800 and a rect with x 200, y 0, width 150, height
// 40 accept x from 300 to 450 and y from 760 to 800, edges included.
bool OverlayWindow::inRect(const Rect& rect, int x, int y) const {
    int left = 0, top = 0, right = 0, bottom = 0;
    XPLMGetWindowGeometry(getXWindow(), &left, &top, &right, &bottom);
    return left + rect.x <= x && x <= left + rect.x + rect.width && top - rect.y - rect.height <= y &&
           y <= top - rect.y;
}

bool OverlayWindow::isInWidgetsRegion(int x, int y) const {
    return inRect(titleButtonRect, x, y) || inRect(deleteButtonRect, x, y);
}

bool OverlayWindow::onClick(int x, int y, int status) {
    // ImGui always gets the event first, so its buttons see both the press and the release.
    ImWindow::onClick(x, y, status);
    // A gesture whose press went to a button stays with the buttons: its drags and release reach
    // neither the resizer, the mover nor the main window, and nothing is saved for it.
    if (status == xplm_MouseDown)
        buttonGesture = isInWidgetsRegion(x, y);
    if (buttonGesture) {
        if (status == xplm_MouseUp)
            buttonGesture = false;
        return true;
    }
    if (isInWidgetsRegion(x, y))
        return true;
    auto main = mainWindow.window.lock();
    if (status == xplm_MouseDown) {
        if (main) {
            // The main window is flagged before the press reaches it and unflagged only after the
            // release has reached it. Every event of the gesture that it sees is therefore marked
            // as external.
            mainWindow.setExternalClick(true);
            main->onClick(x, y, xplm_MouseDown);
        }
    } else {
        if (main)
            main->onClick(x, y, status);
        if (status == xplm_MouseUp) {
            if (main)
                mainWindow.setExternalClick(false);
            // mouseHandled tells whether the resizer or mover took the previous event. The save
            // runs before this release reaches them, so it stores the geometry of the last drag.
            if (mouseHandled) {
                saveLogged();
                mouseHandled = false;
            }
        }
    }
    bool handled = resizer.onClick(x, y, status);
    if (!handled)
        handled = mover.onClick(x, y, status);
    mouseHandled = handled;
    return handled;
}

int OverlayWindow::onCursor(int x, int y) {
    ImWindow::onCursor(x, y);
    // The resizer's edge cursor wins, even over the buttons; a zero from it means it has no cursor
    // to set.
    if (const int cursor = resizer.onCursor(x, y); cursor != 0)
        return cursor;
    // Over a button, both the main window and the mover are skipped and 0 is returned.
    if (isInWidgetsRegion(x, y))
        return 0;
    if (auto main = mainWindow.window.lock())
        main->onCursor(x, y);
    return mover.onCursor(x, y);
}

void OverlayWindow::doBuild() {
    const float w = ImGui::GetWindowWidth();
    // The title is its text width plus 20, capped so that 160 stays free for the sides. Example: w
    // 600 and a 100-wide text give 120, placed at x 240.
    const float titleWidth = std::min(w - 160.0f, ImGui::CalcTextSize(title.c_str()).x + 20.0f);
    const float titleX = (w - titleWidth) * 0.5f;

    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1.0f, 1.0f, 1.0f, 0.6f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.9f, 0.9f, 0.9f, 0.6f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.8f, 0.8f, 0.6f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 15.0f);
    ImGui::SetWindowFontScale(1.5f);

    ImGui::SetCursorPosX(titleX);
    ImGui::Button(title.c_str(), ImVec2(titleWidth, kButtonHeight));
    // The button rectangles are stored at y 0 in window coordinates for inRect. They are refreshed
    // every frame, so after a resize the delete button's hit area follows it.
    titleButtonRect = {static_cast<int>(titleX), 0, static_cast<int>(titleWidth), static_cast<int>(kButtonHeight)};

    const float deleteX = w - kDeleteWidth - 10.0f;
    ImGui::SameLine(deleteX);
    const bool deletePressed = ImGui::Button("##delete", ImVec2(kDeleteWidth, kButtonHeight));
    deleteButtonRect = {static_cast<int>(deleteX), 0, static_cast<int>(kDeleteWidth), static_cast<int>(kButtonHeight)};

    // The trash image is drawn 15 in from the delete button's left edge; 30 wide inside 60, it
    // sits centred. A missing texture gives id 0.
    ImGui::SameLine(deleteX + 15.0f);
    const auto texture = static_cast<std::intptr_t>(trashTexture ? trashTexture->getId() : 0);
    ImGui::Image(reinterpret_cast<ImTextureID>(texture), ImVec2(30.0f, kButtonHeight), ImVec2(0.0f, 0.0f),
                 ImVec2(1.0f, 1.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f), ImVec4(0.0f, 0.0f, 0.0f, 0.0f));

    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    // Re-applies the constructor's translucent blue every frame.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = kBackground;

    // Deletion runs after the pops, so the style stack stays balanced even though the window is
    // now hidden.
    if (deletePressed)
        deleteRegion();
}

}  // namespace quorin
