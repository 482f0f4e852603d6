/*
 * Connects a Dear ImGui context to a simulator floating window. The constructor sets up the
 * context, its key map and a font texture. Each draw refreshes the matrices, builds a frame
 * through doBuild and renders its draw lists with fixed-function OpenGL. The mouse, wheel and key
 * callbacks convert boxel positions into context space and write them into the context's IO. After
 * drawing, onDraw takes or releases keyboard focus depending on whether the frame wants text
 * input. Each input and drawing entry point first makes this window's own context current, because
 * every window holds a separate one.
 */
#include "framework/ui/ImWindow.h"

#include "framework/core/logger/LogService.h"

#include <XPLMGraphics.h>
#include <XPLMUtilities.h>

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using yarlo::logger::LogService;

namespace yarlo::ui {
namespace {

constexpr const char* kTag = "im_window";
// Pixel height the font file is loaded at; the built-in fallback font does not use it.
constexpr float kFontSize = 18.0f;
// Bit of the key flags that marks a release: onKey clears the key's down state when it is set and
// sets it otherwise, and never types a character for it.
constexpr int kUpFlag = 16;

// The simulator's folder joined with the interface font.
std::string fontPath() {
    char root[2048] = {};
    XPLMGetSystemPath(root);
    // The path is joined with std::filesystem, so the separators match the platform.
    return (std::filesystem::path(root) / "Resources" / "fonts" / "Roboto-Regular.ttf").string();
}

// Opening the file is the whole test; its contents are not checked here.
bool readable(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

}  // namespace

// The base constructor creates the simulator window first and throws when it cannot, so no context
// or texture is made for a window that does not exist.
ImWindow::ImWindow(int width, int height, int decoration, bool hasMenuBar)
    : FloatingWindow(width, height, decoration), hasMenuBar(hasMenuBar) {
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    // Made current before any style or IO access, since every ImGui call acts on the current
    // context and other windows hold their own.
    ImGui::SetCurrentContext(context);
    ImGui::GetStyle().WindowRounding = 0.0f;

    ImGuiIO& io = ImGui::GetIO();
    // No ini file: the window's layout is neither loaded from nor saved to disk.
    io.IniFilename = nullptr;
    // Assignment replaces every config flag, not only this one.
    io.ConfigFlags = ImGuiConfigFlags_NavNoCaptureKeyboard;
    io.ConfigMacOSXBehaviors = false;
    // Maps Dear ImGui's navigation and editing keys to the virtual key codes that onKey writes
    // into KeysDown; a key left out here is recorded but never recognised by the context.
    io.KeyMap[ImGuiKey_Tab] = 9;
    io.KeyMap[ImGuiKey_LeftArrow] = 37;
    io.KeyMap[ImGuiKey_RightArrow] = 39;
    io.KeyMap[ImGuiKey_UpArrow] = 38;
    io.KeyMap[ImGuiKey_DownArrow] = 40;
    io.KeyMap[ImGuiKey_PageUp] = 33;
    io.KeyMap[ImGuiKey_PageDown] = 34;
    io.KeyMap[ImGuiKey_Home] = 36;
    io.KeyMap[ImGuiKey_End] = 35;
    io.KeyMap[ImGuiKey_Insert] = 45;
    io.KeyMap[ImGuiKey_Delete] = 46;
    io.KeyMap[ImGuiKey_Backspace] = 8;
    io.KeyMap[ImGuiKey_Space] = 32;
    io.KeyMap[ImGuiKey_Enter] = 187;
    io.KeyMap[ImGuiKey_Escape] = 27;
    io.KeyMap[ImGuiKey_A] = 65;
    io.KeyMap[ImGuiKey_C] = 67;
    io.KeyMap[ImGuiKey_V] = 86;
    io.KeyMap[ImGuiKey_X] = 88;
    io.KeyMap[ImGuiKey_Y] = 89;
    io.KeyMap[ImGuiKey_Z] = 90;

    // A missing font file leaves the atlas to Dear ImGui's built-in font.
    if (const std::string font = fontPath(); readable(font))
        io.Fonts->AddFontFromFileTTF(font.c_str(), kFontSize);

    unsigned char* pixels = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    // Builds the font atlas with one byte of alpha per texel, atlasWidth times atlasHeight bytes
    // in all.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &atlasWidth, &atlasHeight);
    int texture = 0;
    // The texture name is taken from the simulator and bound through it on texture unit 0.
    XPLMGenerateTextureNumbers(&texture, 1);
    XPLMBindTexture2d(texture, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Row length 0 reads the pixels as tightly packed rows of atlasWidth bytes, whatever an
    // earlier upload left set.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, atlasWidth, atlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    fontTexture = static_cast<unsigned int>(texture);
    // Every draw command that uses the font carries this name as its TextureId, which showGUI
    // binds before drawing.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture)));

    ImGui::StyleColorsLight();
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0.91f, 0.91f, 0.91f, 1.0f);
}

ImWindow::~ImWindow() {
    // The context is passed by name, so destroying it needs no current context.
    ImGui::DestroyContext(context);
    // Zero means no texture was stored, so nothing is deleted.
    if (fontTexture != 0) {
        const GLuint name = fontTexture;
        glDeleteTextures(1, &name);
    }
}

void ImWindow::buildGUI() {
    ImGui::SetCurrentContext(context);
    // Geometry is read every frame, so a moved or resized window is followed at once; the four
    // values also feed the coordinate conversions used by input and showGUI.
    XPLMGetWindowGeometry(window, &imLeft, &imTop, &imRight, &imBottom);
    ImGuiIO& io = ImGui::GetIO();
    // Dear ImGui refuses a negative display size; an inverted rectangle shows nothing instead.
    io.DisplaySize = ImVec2(static_cast<float>(std::max(imRight - imLeft, 0)), static_cast<float>(std::max(imTop - imBottom, 0)));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui::NewFrame();

    // The single top-level window is pinned at the context's origin and sized to the display each
    // frame, so it always fills the simulator window.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
    // Five style values are pushed; PopStyleVar(5) after End must match this count.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 5.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 5.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, 5.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, 5.0f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
    if (hasMenuBar)
        flags |= ImGuiWindowFlags_MenuBar;
    // The name is the window's ID within this context only, so it does not clash with other
    // ImWindows.
    ImGui::Begin("WUX", nullptr, flags);
    // Whatever the content throws, the frame is ended and rendered so the window keeps drawing; what
    // it pushed and did not pop is unwound first.
    bool failed = true;
    try {
        doBuild();
        failed = false;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "ImWindow: Exception in GUI: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "ImWindow: Exception in GUI: {}", "unknown exception");
    }
    // Only after a throw, when doBuild may have left windows or stacks open, so that the End below
    // meets the top-level window this frame began.
    if (failed)
        ImGui::ErrorCheckEndWindowRecover(nullptr);
    ImGui::End();
    ImGui::PopStyleVar(5);
    // Ends the frame and fills the draw data that showGUI reads; buildGUI can run more than once
    // before showGUI, and only the last build is drawn.
    ImGui::Render();
}

void ImWindow::showGUI() {
    ImGui::SetCurrentContext(context);
    // Null until a frame has been rendered in this context, for instance before the first
    // buildGUI.
    ImDrawData* drawData = ImGui::GetDrawData();
    if (!drawData)
        return;
    // buildGUI sets the scale to 1, so clip rectangles stay in context units.
    drawData->ScaleClipRects(ImGui::GetIO().DisplayFramebufferScale);

    // One texture unit, alpha testing and blending on; fog, lighting and depth off.
    XPLMSetGraphicsState(0, 1, 0, 1, 1, 0, 0);
    // Client and server state are saved here and restored at the end, so the simulator's drawing
    // after this window is unaffected.
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);

    // Context coordinates (y down from the window's top) onto boxels.
    glMatrixMode(GL_PROJECTION);
    // Scale and translate take (x, y) to (imLeft + x, imTop - y): with imLeft 100 and imTop 500,
    // context point (50, 50) lands on boxel (150, 450), as translateImguiToBoxel computes.
    glPushMatrix();
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(static_cast<float>(imLeft), static_cast<float>(-imTop), 0.0f);

    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList* list = drawData->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        constexpr GLsizei stride = sizeof(ImDrawVert);
        // The arrays point straight into the draw list's interleaved vertices; each draw below
        // indexes them from the list's start.
        glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, pos));
        glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, uv));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, col));
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // A user callback replaces drawing for its command; its elements are still skipped
            // below.
            if (command.UserCallback) {
                command.UserCallback(list, &command);
            } else {
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(command.TextureId)));
                int boxX1 = 0, boxY1 = 0, boxX2 = 0, boxY2 = 0;
                // (x, y) is the clip rectangle's top-left corner and (z, w) its bottom-right, so
                // after the y flip y1 is the upper edge and y2 the lower.
                translateImguiToBoxel(command.ClipRect.x, command.ClipRect.y, boxX1, boxY1);
                translateImguiToBoxel(command.ClipRect.z, command.ClipRect.w, boxX2, boxY2);
                int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // glScissor takes native coordinates, which come from the matrices of the last
                // updateMatrices.
                boxelsToNative(boxX1, boxY1, x1, y1);
                boxelsToNative(boxX2, boxY2, x2, y2);
                // A command clipped away entirely has nothing to draw (and GL refuses a negative box).
                if (x2 > x1 && y1 > y2) {
                    // The scissor origin is the lower-left corner (x1, y2), with width x2 - x1 and
                    // height y1 - y2.
                    glScissor(x1, y2, x2 - x1, y1 - y2);
                    // The index type follows the compiled ImDrawIdx: 16-bit unless the library is
                    // built with 32-bit indices.
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount),
                                   sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
                }
            }
            // Advances past every command's elements, whether drawn, clipped away or handled by a
            // callback, so each command starts at its own offset.
            indices += command.ElemCount;
        }
    }

    // Selected again before the pop, so the projection stack is popped even if a user callback
    // switched the matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Pops in reverse order of the pushes.
    glPopAttrib();
    glPopClientAttrib();
}

void ImWindow::translateToImguiSpace(int x, int y, float& outX, float& outY) const {
    const float none = -FLT_MAX;
    // With imLeft 100, imRight 400, imTop 500 and imBottom 200, boxel (150, 450) gives (50, 50),
    // while boxel (450, 450) gives 350 > 300 and is outside; both edges count as inside.
    outX = static_cast<float>(x - imLeft);
    if (outX < 0.0f || outX > static_cast<float>(imRight - imLeft)) {
        outX = outY = none;
        return;
    }
    outY = static_cast<float>(imTop - y);
    if (outY < 0.0f || outY > static_cast<float>(imTop - imBottom))
        outX = outY = none;
}

void ImWindow::translateImguiToBoxel(float x, float y, int& outX, int& outY) const {
    // Conversion to int truncates toward zero: (50.7, 49.2) with imLeft 100 and imTop 500 gives
    // (150, 450).
    outX = static_cast<int>(static_cast<float>(imLeft) + x);
    outY = static_cast<int>(static_cast<float>(imTop) - y);
}

bool ImWindow::onClick(int x, int y, int status) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // The position is refreshed on every click status, so a press outside the window sets it to no
    // mouse.
    translateToImguiSpace(x, y, io.MousePos.x, io.MousePos.y);
    // A drag also counts as pressed; any other status leaves the button as it was.
    if (status == xplm_MouseDown || status == xplm_MouseDrag)
        io.MouseDown[0] = true;
    else if (status == xplm_MouseUp)
        io.MouseDown[0] = false;
    // Every click is claimed by this window, whether it hits the context's widgets or not.
    return true;
}

int ImWindow::onCursor(int x, int y) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    translateToImguiSpace(x, y, io.MousePos.x, io.MousePos.y);
    // Only the position is updated; the cursor is always the simulator's default.
    return xplm_CursorDefault;
}

bool ImWindow::onMouseWheel(int x, int y, int wheel, int clicks) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    translateToImguiSpace(x, y, io.MousePos.x, io.MousePos.y);
    // wheel 0 is vertical and 1 horizontal; the clicks replace, rather than add to, any amount a
    // frame has not read yet, and any other axis is ignored.
    if (wheel == 0)
        io.MouseWheel = static_cast<float>(clicks);
    else if (wheel == 1)
        io.MouseWheelH = static_cast<float>(clicks);
    // Whether the wheel is claimed is decided by the base class.
    return FloatingWindow::onMouseWheel(x, y, wheel, clicks);
}

void ImWindow::onKey(char key, int flags, char virtualKey, bool losingFocus) {
    // A loss of focus reaches neither the context nor the base onKey.
    if (losingFocus)
        return;
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // Keys reach the context only while it asks for the keyboard, for instance while a text field
    // is active; otherwise only the frame below and the base handler run.
    if (io.WantCaptureKeyboard) {
        // KeysDown is indexed by the virtual key, the same code the constructor's KeyMap uses.
        if ((flags & kUpFlag) == 0)
            io.KeysDown[static_cast<unsigned char>(virtualKey)] = true;
        else
            io.KeysDown[static_cast<unsigned char>(virtualKey)] = false;
        // Modifiers are taken from each event's flags, on press and on release.
        io.KeyShift = (flags & xplm_ShiftFlag) != 0;
        io.KeyAlt = (flags & xplm_OptionAltFlag) != 0;
        io.KeyCtrl = (flags & xplm_ControlFlag) != 0;
        // Classified as unsigned: a byte above 0x7F is not a negative character code.
        if ((flags & (kUpFlag | xplm_ControlFlag | xplm_OptionAltFlag)) == 0 &&
            std::isprint(static_cast<unsigned char>(key))) {
            const char text[2] = {key, '\0'};
            io.AddInputCharactersUTF8(text);
        }
    }
    // The frame is built at once so the context handles this key without waiting for the next
    // draw; onDraw builds again before it shows anything.
    buildGUI();
    // The base handler always sees losingFocus as false here, because true returned above.
    FloatingWindow::onKey(key, flags, virtualKey, false);
}

void ImWindow::onDraw() {
    // Matrices come first, because showGUI's clip conversion uses them.
    updateMatrices();
    buildGUI();
    showGUI();
    ImGuiIO& io = ImGui::GetIO();
    // Keyboard focus follows the frame's wish for text input and is checked after every draw.
    if (io.WantTextInput && !hasInputFocus()) {
        requestInputFocus(true);
    } else if (!io.WantTextInput && hasInputFocus()) {
        requestInputFocus(false);
        // Once the window gives up focus its key releases no longer arrive, so every key and
        // modifier is cleared to keep none held down.
        for (bool& down : io.KeysDown)
            down = false;
        io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    }
    FloatingWindow::onDraw();
}

}  // namespace yarlo::ui
