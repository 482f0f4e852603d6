#pragma once
// A camera placed at the airport from a world view point: fixed, walked with the arrow keys and
// turned with a right-button drag, or kept turned towards the user's aircraft. The wheel zooms it.
#include "plugin/camera/CameraController.h"
#include "plugin/camera/ViewPoint.h"

#include <memory>

namespace quorin {

class WorldCameraController : public CameraController {
public:
    // Places the camera: x and z metres along the local axes from the airport's reference point,
    // y metres above its elevation; the angles and zoom of the view point.
    void setFromViewPoint(const std::shared_ptr<ViewPoint>& viewPoint, double latitude, double longitude,
                          double elevation);
    // Takes the view type of a world view point; any other kind counts as none and changes nothing.
    void updateViewPointOptions(const std::shared_ptr<ViewPoint>& viewPoint);
    // The main wheel zooms by 0.1 a click between 1 and 10. Always consumed.
    bool onMouseWheel(int x, int y, int wheel, int clicks);
    void update(float dt) override;

private:
    WorldViewPoint::ViewType viewType = WorldViewPoint::fixed;
    float headingOffset = 0.0f;
    float pitchOffset = 0.0f;
};

}  // namespace quorin
