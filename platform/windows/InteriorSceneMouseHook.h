#pragma once
// Click picking of the interior scene's camera models: a thread mouse hook on the simulator's main
// thread. Each left-button release asks for the pick id under the mouse and hands a non-zero id on.
// The hook never keeps a mouse message from the simulator.
#include <windows.h>

#include <cstdint>
#include <functional>

namespace quorin {

class InteriorSceneMouseHook {
public:
    // `pickModel`: the renderer's pick id under the mouse (0 for none). `onPicked`: runs with that id;
    // it may destroy this hook and make a new one (the scene is pushed again), also inside the hook call.
    InteriorSceneMouseHook(std::function<std::uint32_t()> pickModel, std::function<void(std::uint32_t id)> onPicked);
    ~InteriorSceneMouseHook();
    InteriorSceneMouseHook(const InteriorSceneMouseHook&) = delete;
    InteriorSceneMouseHook& operator=(const InteriorSceneMouseHook&) = delete;

    // False when the system refused the hook; clicks are then not picked.
    bool isInstalled() const { return mouseHook != nullptr; }

private:
    static LRESULT CALLBACK mouseHookProc(int code, WPARAM message, LPARAM data);

    // The hook that is serving clicks now; main thread only.
    static InteriorSceneMouseHook* activeHook;

    HHOOK mouseHook = nullptr;
    std::function<std::uint32_t()> pickModel;
    std::function<void(std::uint32_t)> onPicked;
};

}  // namespace quorin
