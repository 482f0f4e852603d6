#pragma once
// A floating window whose content is built and drawn with Dear ImGui, one context per window. The
// context's space has its origin at the window's top-left corner, y down, one unit per boxel.
#include "framework/ui/FloatingWindow.h"

struct ImGuiContext;

namespace yarlo::ui {

class ImWindow : public FloatingWindow {
public:
    ImWindow(int width, int height, int decoration, bool hasMenuBar);
    ~ImWindow() override;

    void onDraw() override;
    bool onClick(int x, int y, int status) override;
    void onKey(char key, int flags, char virtualKey, bool losingFocus) override;
    int onCursor(int x, int y) override;
    bool onMouseWheel(int x, int y, int wheel, int clicks) override;

    // Emits the window's controls between the frame's begin and end.
    virtual void doBuild() = 0;

    // Builds one frame of the context; anything doBuild throws is logged and the frame still ends.
    void buildGUI();
    // Renders the last built frame with the simulator's fixed-function OpenGL.
    void showGUI();

    // A point outside the window gives -FLT_MAX in both coordinates (Dear ImGui's "no mouse").
    void translateToImguiSpace(int x, int y, float& outX, float& outY) const;
    void translateImguiToBoxel(float x, float y, int& outX, int& outY) const;

protected:
    ImGuiContext* getContext() const { return context; }

    unsigned int fontTexture = 0;
    ImGuiContext* context = nullptr;
    int imLeft = 0;
    int imTop = 0;
    int imRight = 0;
    int imBottom = 0;
    bool hasMenuBar = false;
};

}  // namespace yarlo::ui
