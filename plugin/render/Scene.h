#pragma once
// Base of the renderer's scenes. The scene on top of the renderer's stack gets `setup` when it becomes
// the top, `update` once a frame while it is the top, and `clean` when it stops being the top.
#include <memory>

namespace quorin {

class ModelsRenderer;

class Scene {
public:
    virtual ~Scene() = default;
    virtual void update() {}
    virtual void setup() {}
    virtual void clean() {}

    // The renderer the scene is registered with; kept without owning it (the renderer owns its scenes).
    void setRenderer(const std::shared_ptr<ModelsRenderer>& owner) { renderer = owner; }
    std::shared_ptr<ModelsRenderer> getRenderer() const { return renderer.lock(); }

protected:
    std::weak_ptr<ModelsRenderer> renderer;
};

}  // namespace quorin
