/*
 * Tests camera control against the simctl-driven simulator. A Controller registers its static
 * callback with itself as the refcon. Each test then drives frames, view commands and plug-in
 * switches through simctl and checks three things: the callback's counters, the camera read back,
 * and which plug-in simctl reports as the holder. The fixture places the simulator camera at x 10
 * and zoom 1, so a read of x 10 means the simulator's camera and x 1 means the Controller's. The
 * tests expect ordinary calls only when simctl::frame draws, and losing calls at once, inside
 * whatever takes control away.
 */
#include <XPLMCamera.h>
#include <XPLMPlugin.h>
#include <XPLMUtilities.h>
#include <simctl/camera.h>
#include <simctl/commands.h>
#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A plug-in's camera-control callback that records its calls and supplies a fixed camera.
struct Controller {
    // Written over the whole record on every ordinary call, so reads give x 1 and zoom 2 against
    // the simulator's 10 and 1.
    XPLMCameraPosition_t supplies{1, 2, 3, 4, 5, 6, 2};
    // Returned from ordinary calls: 1 keeps control for the next frame, 0 hands it back after this
    // one.
    int keep = 1;
    int calls = 0;
    int losingCalls = 0;
    int losingWithRecord = 0;   // losing calls that were handed a record
    int definedOnEntry = 0;     // ordinary calls whose record held a number on entry
    // Plug-in that XPLMGetMyID reported during the latest call, losing or ordinary, so tests can
    // check which plug-in was made current.
    XPLMPluginID calledAs = XPLM_NO_PLUGIN_ID;

    // A losing call only bumps the losing counters and never dereferences out, because the tests
    // expect it to be null then. An ordinary call counts non-NaN fields, copies supplies over the
    // record and returns keep.
    static int callback(XPLMCameraPosition_t* out, int losing, void* refcon) {
        auto* self = static_cast<Controller*>(refcon);
        self->calledAs = XPLMGetMyID();
        if (losing) {
            ++self->losingCalls;
            self->losingWithRecord += out != nullptr;
            return 0;
        }
        ++self->calls;
        // Counts each of the seven fields that is not NaN on entry; the tests expect a total of
        // zero after three frames.
        for (float field : {out->x, out->y, out->z, out->pitch, out->heading, out->roll, out->zoom})
            self->definedOnEntry += !std::isnan(field);
        *out = self->supplies;
        return self->keep;
    }
    // The plug-in current at this moment becomes the holder, and this object is the refcon, so it
    // must outlive its registration.
    void take(XPLMCameraControlDuration duration) { XPLMControlCamera(duration, &Controller::callback, this); }
};

class CameraControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        plugin = simctl::addPlugin({"Quorin", "/plugins/Quorin.xpl", "tolvane.plugin.quorin", ""});
        other = simctl::addPlugin({"Other", "/plugins/Other.xpl", "other", ""});
        simctl::setCurrentPlugin(plugin);
        // Distinct from supplies in x and zoom so that read() shows whose camera is in effect.
        simctl::setSimulatorCamera({10, 20, 30, 0, 90, 0, 1});
    }
    // Issues the command's whole press and release at once, which is how the tests change views.
    static void runView(const char* name) { XPLMCommandOnce(XPLMFindCommand(name)); }
    static XPLMCameraPosition_t read() {
        XPLMCameraPosition_t camera{};
        XPLMReadCameraPosition(&camera);
        return camera;
    }
    XPLMPluginID plugin = 0, other = 0;
    Controller controller;
};

}  // namespace

TEST_F(CameraControlTest, ControlledFrameByFrameUntilTheViewChanges) {
    EXPECT_EQ(read().x, 10.0f);
    controller.take(xplm_ControlCameraUntilViewChanges);
    // Starts at 0 so the check below proves the call wrote the duration.
    XPLMCameraControlDuration duration = 0;
    EXPECT_EQ(XPLMIsCameraBeingControlled(&duration), 1);
    EXPECT_EQ(duration, xplm_ControlCameraUntilViewChanges);
    EXPECT_EQ(controller.calls, 0);   // the callback runs when the simulator draws
    // Each frame adds exactly one call and leaves the Controller's camera in effect: calls 1, 2, 3
    // with x 1 and zoom 2.
    for (int i = 1; i <= 3; ++i) {
        simctl::frame();
        EXPECT_EQ(controller.calls, i);
        EXPECT_EQ(read().x, 1.0f);
        EXPECT_EQ(read().zoom, 2.0f);
    }
    EXPECT_EQ(controller.calledAs, plugin);
    EXPECT_EQ(controller.definedOnEntry, 0);   // the record's content on entry is undefined

    runView("sim/view/chase");
    EXPECT_EQ(controller.losingCalls, 1);   // told at once, inside the command
    EXPECT_EQ(controller.losingWithRecord, 0);
    // A null duration pointer is accepted when only the yes or no answer is wanted.
    EXPECT_EQ(XPLMIsCameraBeingControlled(nullptr), 0);
    EXPECT_EQ(simctl::getInt("sim/graphics/view/view_type"), simctl::kViewChase);
    EXPECT_EQ(simctl::getInt("sim/graphics/view/view_is_external"), 1);
    // After the loss a frame neither calls the callback (calls stays 3) nor keeps its camera (x is
    // back to 10).
    simctl::frame();
    EXPECT_EQ(controller.calls, 3);
    EXPECT_EQ(read().x, 10.0f);
}

TEST_F(CameraControlTest, ForeverSurvivesViewChanges) {
    controller.take(xplm_ControlCameraForever);
    // None of the three view changes produces a losing call under the forever duration, and the
    // next frame still calls the callback once.
    for (const char* view : {"sim/view/default_view", "sim/view/tower", "sim/view/chase"})
        runView(view);
    EXPECT_EQ(controller.losingCalls, 0);
    EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraForever);
    simctl::frame();
    EXPECT_EQ(controller.calls, 1);
}

TEST_F(CameraControlTest, ViewCommandsSetTheViewType) {
    // Each case gives the command, the view_type it must set and the expected view_is_external
    // flag.
    const std::vector<std::tuple<const char*, int, int>> cases{
        {"sim/view/chase", simctl::kViewChase, 1},
        {"sim/view/tower", simctl::kViewTower, 1},
        {"sim/view/default_view", simctl::kView3dCockpit, 0},
        {"sim/view/free_camera", simctl::kViewFreeCamera, 1},
        {"sim/view/forward_with_2d_panel", simctl::kViewForwardWith2dPanel, 0},
    };
    for (const auto& [name, type, external] : cases) {
        // Control is taken again for every case because the previous view change dropped it, so
        // each case adds exactly one losing call: 5 in all.
        controller.take(xplm_ControlCameraUntilViewChanges);
        runView(name);
        EXPECT_EQ(simctl::getInt("sim/graphics/view/view_type"), type) << name;
        EXPECT_EQ(simctl::getInt("sim/graphics/view/view_is_external"), external) << name;
        EXPECT_FALSE(simctl::cameraControlled()) << name;
    }
    EXPECT_EQ(controller.losingCalls, static_cast<int>(cases.size()));
    // The view changes on the begin phase only.
    controller.take(xplm_ControlCameraUntilViewChanges);
    // pressCommand only begins the command; the losing call arrives on that begin phase, making 6.
    ASSERT_TRUE(simctl::pressCommand("sim/view/tower"));
    EXPECT_EQ(controller.losingCalls, static_cast<int>(cases.size()) + 1);
    controller.take(xplm_ControlCameraUntilViewChanges);
    simctl::frame();
    // Releasing the held command after control is retaken runs only the end phase, which leaves
    // control in place.
    ASSERT_TRUE(simctl::releaseCommand("sim/view/tower"));
    EXPECT_TRUE(simctl::cameraControlled());
}

TEST_F(CameraControlTest, GivingUpAndTakingOver) {
    // Giving the camera up tells the callback nothing.
    controller.take(xplm_ControlCameraUntilViewChanges);
    XPLMDontControlCamera();
    EXPECT_EQ(controller.losingCalls, 0);
    EXPECT_FALSE(simctl::cameraControlled());

    // Registering again as the holder replaces the duration without a losing call.
    controller.take(xplm_ControlCameraUntilViewChanges);
    // The holder registering again swaps the duration from until-view-changes to forever without
    // any losing call.
    controller.take(xplm_ControlCameraForever);
    EXPECT_EQ(controller.losingCalls, 0);
    EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraForever);

    // Another plug-in cannot release it, but taking it makes the holder lose it.
    Controller rival;
    simctl::setCurrentPlugin(other);
    // A release from a plug-in that is not the holder is ignored.
    XPLMDontControlCamera();
    EXPECT_EQ(simctl::cameraControllingPlugin(), plugin);
    // The rival taking over calls the old holder's callback with its own plug-in current (calledAs
    // is plugin, not other).
    rival.take(xplm_ControlCameraUntilViewChanges);
    EXPECT_EQ(controller.losingCalls, 1);
    EXPECT_EQ(controller.losingWithRecord, 0);
    EXPECT_EQ(controller.calledAs, plugin);
    EXPECT_EQ(simctl::cameraControllingPlugin(), other);
    // The frame calls the rival with other current, and other stays the current plug-in
    // afterwards.
    simctl::frame();
    EXPECT_EQ(rival.calls, 1);
    EXPECT_EQ(rival.calledAs, other);
    EXPECT_EQ(simctl::currentPlugin(), other);
}

TEST_F(CameraControlTest, ReturningZeroGivesTheCameraBack) {
    // With keep 0 the first frame uses the Controller's camera once and then releases control, so
    // the read afterwards shows x 10 again.
    controller.keep = 0;
    controller.take(xplm_ControlCameraForever);
    simctl::frame();
    EXPECT_EQ(controller.calls, 1);
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(read().x, 10.0f);
    // A second frame makes no further call: calls stays 1.
    simctl::frame();
    EXPECT_EQ(controller.calls, 1);
}

TEST_F(CameraControlTest, MisuseIsReportedAsAFault) {
    // Keeps the fault messages out of the test output; the captured text is discarded.
    testing::internal::CaptureStderr();
    // A null callback is one fault, and a duration of 3, which is neither defined duration, is
    // another; neither registers control.
    XPLMControlCamera(xplm_ControlCameraForever, nullptr, nullptr);
    XPLMControlCamera(3, &Controller::callback, &controller);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(simctl::threadFaults(), 2);
    EXPECT_FALSE(simctl::cameraControlled());
}

TEST_F(CameraControlTest, RenderingAndPilotsHeadDatarefsHaveTheSimulatorsTypes) {
    struct Case {
        const char* name;
        // The bit set XPLMGetDataRefTypes must return for the dataref.
        int types;
        bool writable;
    };
    const std::vector<Case> cases{
        {"sim/graphics/view/pilots_head_x", xplmType_Float, true},
        {"sim/graphics/view/pilots_head_psi", xplmType_Float, true},
        {"sim/graphics/view/pilots_head_the", xplmType_Float, true},
        {"sim/graphics/view/pilots_head_phi", xplmType_Float, true},
        {"sim/graphics/view/field_of_view_deg", xplmType_Float, true},
        {"sim/graphics/view/view_type", xplmType_Int, true},
        {"sim/graphics/view/view_is_external", xplmType_Int, false},
        {"sim/graphics/view/using_modern_driver", xplmType_Int, false},
        {"sim/graphics/settings/HDR_on", xplmType_Int, true},
    };
    for (const auto& c : cases) {
        XPLMDataRef ref = XPLMFindDataRef(c.name);
        ASSERT_NE(ref, nullptr) << c.name;
        EXPECT_EQ(XPLMGetDataRefTypes(ref), c.types) << c.name;
        EXPECT_EQ(XPLMCanWriteDataRef(ref), c.writable ? 1 : 0) << c.name;
    }
    // After reset the view type is the 3D cockpit.
    EXPECT_EQ(simctl::getInt("sim/graphics/view/view_type"), simctl::kView3dCockpit);
}
