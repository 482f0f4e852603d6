#pragma once
// The on-screen editor of one overlay region: a borderless, translucent blue window over the region with
// its title on a button at the top centre and a delete button at the top right. Dragging moves it,
// dragging within 10 boxels of an edge resizes it; the rectangle goes to the overlay store when the
// mouse is released. Mouse events off the buttons also reach the main window.
#include "framework/ui/ImWindow.h"
#include "plugin/windows/WindowMover.h"
#include "plugin/windows/WindowResizer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace yarlo::gfx {
class Texture;
}

namespace quorin {

class Overlays;

class OverlayWindow : public yarlo::ui::ImWindow {
public:
    // `mainWindow` is the plug-in's main window (any window with setExternalClick(bool)). The overlay
    // window does not keep it alive: once it is gone, events are no longer passed on.
    template <typename Main>
    OverlayWindow(const std::filesystem::path& iconFolder, const std::shared_ptr<Main>& mainWindow,
                  std::shared_ptr<Overlays> overlays)
        : OverlayWindow(iconFolder, MainWindowLink{mainWindow, [weak = std::weak_ptr<Main>(mainWindow)](bool on) {
                                                        if (auto main = weak.lock())
                                                            main->setExternalClick(on);
                                                    }},
                        std::move(overlays)) {}
    ~OverlayWindow() override;

    int getId() const { return id; }
    void setTitle(const std::string& newTitle) { title = newTitle; }
    void setViewName(const std::string& name) { viewName = name; }
    const std::string& getViewName() const { return viewName; }
    // Writes the window's rectangle and title to the store and saves the store. A folder the store
    // cannot examine or create raises std::filesystem::filesystem_error.
    void save();
    bool isInWidgetsRegion(int x, int y) const;

    bool onClick(int x, int y, int status) override;
    int onCursor(int x, int y) override;
    void doBuild() override;

private:
    struct MainWindowLink {
        std::weak_ptr<yarlo::ui::FloatingWindow> window;
        std::function<void(bool)> setExternalClick;
    };
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    OverlayWindow(const std::filesystem::path& iconFolder, MainWindowLink mainWindow, std::shared_ptr<Overlays> overlays);
    // save() from a simulator callback: a failure is logged, never raised.
    void saveLogged();
    void deleteRegion();
    bool inRect(const Rect& rect, int x, int y) const;

    static int nextId;

    int id;
    WindowResizer resizer{10};
    WindowMover mover;
    std::shared_ptr<yarlo::gfx::Texture> trashTexture;
    std::string title;
    bool mouseHandled = false;
    bool buttonGesture = false;   // the press of the mouse gesture under way went to a button
    Rect titleButtonRect;
    Rect deleteButtonRect;
    MainWindowLink mainWindow;
    std::shared_ptr<Overlays> overlays;
    std::string viewName;
};

}  // namespace quorin
