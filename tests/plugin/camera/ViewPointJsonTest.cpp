/*
 * Tests how the view point kinds (plain, interior, exterior and world) are written to and read
 * from JSON. Writing produces compact objects with sorted keys, and only the setting groups of the
 * held view type appear. Reading through update or from_json keeps fields whose keys are absent,
 * reads a group only when the view type (new or held) uses it, and leaves everything read before a
 * throw in place. Also covered are non-finite and out-of-range numbers, exact view type strings,
 * non-object input, and the checked downcast viewPointAs.
 */
#include "plugin/camera/ViewPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using nlohmann::json;
using quorin::ExteriorViewPoint;
using quorin::InteriorViewPoint;
using quorin::ViewPoint;
using quorin::WorldViewPoint;

namespace {

// The conversion to json goes through the kind's to_json. Its objects order keys alphabetically,
// so dump gives a stable string to compare.
template <typename Kind>
std::string written(const Kind& viewPoint) {
    json out = viewPoint;
    return out.dump();
}

InteriorViewPoint interior(InteriorViewPoint::ViewType type) {
    InteriorViewPoint vp;
    vp.viewType = type;
    return vp;
}

}  // namespace

TEST(ViewPointJson, WritesCompactSortedObjectsByKindAndViewType) {
    const std::string common = R"("heading":0.0,"pitch":0.0,"roll":0.0,)";
    ExteriorViewPoint exteriorCam;
    exteriorCam.viewType = ExteriorViewPoint::cam;
    exteriorCam.levelHorizon = 10.0f;
    exteriorCam.levelRoll = 0.1f;
    WorldViewPoint follow;
    follow.viewType = WorldViewPoint::followAircraft;
    follow.x = 100.0f;
    follow.y = 30.0f;
    follow.z = -50.25f;
    follow.heading = 0.1f;
    follow.zoom = 2.5f;
    WorldViewPoint outOfTable;
    outOfTable.viewType = static_cast<WorldViewPoint::ViewType>(7);
    InteriorViewPoint negativeType = interior(static_cast<InteriorViewPoint::ViewType>(-1));

    const std::vector<std::pair<std::string, std::string>> cases{
        {written(ViewPoint{}), "{" + common + R"("x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(interior(InteriorViewPoint::human)),
         R"({"breathing":{"intensity":0.5},"headAnticipation":{"roll":0.5,"yawInFlight":0.5,"yawOnGround":0.5},)" +
             common + R"("viewType":"human","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(interior(InteriorViewPoint::cam)), R"({"gimbal":{"levelHorizon":50.0,"levelRoll":50.0},)" + common +
                                                        R"("viewType":"cam","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(interior(InteriorViewPoint::staticView)),
         "{" + common + R"("viewType":"static","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(negativeType), "{" + common + R"("viewType":"static","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(ExteriorViewPoint{}), "{" + common + R"("viewType":"static","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(exteriorCam), R"({"gimbal":{"levelHorizon":10.0,"levelRoll":0.10000000149011612},)" + common +
                                   R"("viewType":"cam","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
        {written(follow), R"({"heading":0.10000000149011612,"pitch":0.0,"roll":0.0,"viewType":"followAircraft",)"
                          R"("x":100.0,"y":30.0,"z":-50.25,"zoom":2.5})"},
        {written(outOfTable), "{" + common + R"("viewType":"fixed","x":0.0,"y":0.0,"z":0.0,"zoom":1.0})"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// JSON has no NaN or infinity, so these values are written as 0.0 and the output can still be
// parsed and read back as zeros.
TEST(ViewPointJson, NonFiniteNumbersAreWrittenAsZeroSoTheFileStaysReadable) {
    InteriorViewPoint vp = interior(InteriorViewPoint::human);
    vp.x = std::numeric_limits<float>::quiet_NaN();
    vp.heading = std::numeric_limits<float>::infinity();
    vp.breathingIntensity = -std::numeric_limits<float>::infinity();
    const json out = vp;
    EXPECT_EQ(out["x"].dump(), "0.0");
    EXPECT_EQ(out["heading"].dump(), "0.0");
    EXPECT_EQ(out["breathing"]["intensity"].dump(), "0.0");

    InteriorViewPoint back;
    back.update(json::parse(out.dump()));
    EXPECT_EQ(back.x, 0.0f);
    EXPECT_EQ(back.breathingIntensity, 0.0f);
}

// The plain ViewPoint's to_json adds its keys to the object it is given and keeps "duration". A
// kind's to_json replaces the whole value.
TEST(ViewPointJson, PlainFormSetsCommonKeysOnTheGivenValue) {
    ViewPoint vp;
    vp.y = 2.0f;
    json out = json{{"duration", 4.0}};
    to_json(out, vp);
    EXPECT_EQ(out.dump(), R"({"duration":4.0,"heading":0.0,"pitch":0.0,"roll":0.0,"x":0.0,"y":2.0,"z":0.0,"zoom":1.0})");

    // The kinds replace what was there.
    json replaced = json{{"duration", 4.0}};
    to_json(replaced, WorldViewPoint{});
    EXPECT_FALSE(replaced.contains("duration"));
}

// Each kind is written, dumped, parsed and read back, and the test checks that all common fields,
// the view type and the type's group settings come back exactly.
TEST(ViewPointJson, RoundTripsEveryKind) {
    InteriorViewPoint human = interior(InteriorViewPoint::human);
    human.x = -0.45f, human.y = 1.2f, human.z = -14.3f, human.heading = 350.5f, human.pitch = -7.25f;
    human.roll = 3.0f, human.zoom = 1.5f, human.yawInFlight = 80.0f, human.yawOnGround = 20.0f;
    human.anticipationRoll = 0.1f, human.breathingIntensity = 100.0f;
    InteriorViewPoint cam = interior(InteriorViewPoint::cam);
    cam.levelHorizon = 12.5f, cam.levelRoll = 99.0f, cam.heading = -45.0f;
    ExteriorViewPoint exterior;
    exterior.viewType = ExteriorViewPoint::cam, exterior.levelHorizon = 0.0f, exterior.levelRoll = 100.0f;
    exterior.x = 12.0f, exterior.y = 3.3f, exterior.z = 20.0f, exterior.zoom = 3.0f;
    WorldViewPoint world;
    world.viewType = WorldViewPoint::free, world.x = 1234.5f, world.y = 2.0f, world.z = -987.25f, world.pitch = 10.0f;

    InteriorViewPoint humanBack, camBack;
    ExteriorViewPoint exteriorBack;
    WorldViewPoint worldBack;
    from_json(json::parse(json(human).dump()), humanBack);
    from_json(json::parse(json(cam).dump()), camBack);
    from_json(json::parse(json(exterior).dump()), exteriorBack);
    from_json(json::parse(json(world).dump()), worldBack);

    // Exact float comparison works because each value goes float to double to text and back
    // without loss.
    auto same = [](const ViewPoint& a, const ViewPoint& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.heading == b.heading && a.pitch == b.pitch &&
               a.roll == b.roll && a.zoom == b.zoom;
    };
    EXPECT_TRUE(same(human, humanBack));
    EXPECT_EQ(humanBack.viewType, InteriorViewPoint::human);
    EXPECT_EQ(humanBack.yawInFlight, 80.0f);
    EXPECT_EQ(humanBack.yawOnGround, 20.0f);
    EXPECT_EQ(humanBack.anticipationRoll, 0.1f);
    EXPECT_EQ(humanBack.breathingIntensity, 100.0f);
    EXPECT_TRUE(same(cam, camBack));
    EXPECT_EQ(camBack.viewType, InteriorViewPoint::cam);
    EXPECT_EQ(camBack.levelHorizon, 12.5f);
    EXPECT_EQ(camBack.levelRoll, 99.0f);
    EXPECT_TRUE(same(exterior, exteriorBack));
    EXPECT_EQ(exteriorBack.viewType, ExteriorViewPoint::cam);
    EXPECT_EQ(exteriorBack.levelHorizon, 0.0f);
    EXPECT_EQ(exteriorBack.levelRoll, 100.0f);
    EXPECT_TRUE(same(world, worldBack));
    EXPECT_EQ(worldBack.viewType, WorldViewPoint::free);
}

// An empty object changes nothing, so the defaults remain: static, zoom 1, the four human settings
// at 0.5 and the gimbal at 50.
TEST(ViewPointJson, ReadingKeepsDefaultsAndFieldsForAbsentKeys) {
    InteriorViewPoint fresh;
    fresh.update(json::object());
    EXPECT_EQ(fresh.viewType, InteriorViewPoint::staticView);
    EXPECT_EQ(fresh.zoom, 1.0f);
    for (float setting : {fresh.yawInFlight, fresh.yawOnGround, fresh.anticipationRoll, fresh.breathingIntensity})
        EXPECT_EQ(setting, 0.5f);
    EXPECT_EQ(fresh.levelHorizon, 50.0f);
    EXPECT_EQ(fresh.levelRoll, 50.0f);

    ExteriorViewPoint partial;
    partial.x = 5.0f;
    // Integers and booleans both read as numbers (true is 1, false is 0). Unknown keys are
    // skipped, and the absent x keeps 5.
    partial.update(json{{"y", 7}, {"zoom", true}, {"unknown", "ignored"}});
    EXPECT_EQ(partial.x, 5.0f);
    EXPECT_EQ(partial.y, 7.0f);
    EXPECT_EQ(partial.zoom, 1.0f);
    partial.update(json{{"zoom", false}});
    EXPECT_EQ(partial.zoom, 0.0f);
}

// Matching is exact and case-sensitive. Any string that does not match, any non-string and null
// set the default type (the interior view starts as cam and ends as staticView) instead of keeping
// the held one.
TEST(ViewPointJson, ViewTypeStringsMatchExactly) {
    const std::vector<std::pair<json, InteriorViewPoint::ViewType>> interiorCases{
        {"human", InteriorViewPoint::human}, {"cam", InteriorViewPoint::cam},
        {"Human", InteriorViewPoint::staticView}, {1, InteriorViewPoint::staticView},
        {"human ", InteriorViewPoint::staticView}, {nullptr, InteriorViewPoint::staticView},
    };
    for (const auto& [value, expected] : interiorCases) {
        InteriorViewPoint vp = interior(InteriorViewPoint::cam);
        vp.update(json{{"viewType", value}});
        EXPECT_EQ(vp.viewType, expected) << value.dump();
    }
    const std::vector<std::pair<std::string, WorldViewPoint::ViewType>> worldCases{
        {"fixed", WorldViewPoint::fixed}, {"free", WorldViewPoint::free},
        {"followAircraft", WorldViewPoint::followAircraft}, {"followaircraft", WorldViewPoint::fixed},
    };
    // Unknown world strings give fixed, both through update and through viewTypeFromString.
    for (const auto& [text, expected] : worldCases) {
        WorldViewPoint vp;
        vp.viewType = WorldViewPoint::free;
        vp.update(json{{"viewType", text}});
        EXPECT_EQ(vp.viewType, expected) << text;
        EXPECT_EQ(WorldViewPoint::viewTypeFromString(text), expected);
    }
    ExteriorViewPoint exterior;
    exterior.update(json{{"viewType", "cam"}});
    EXPECT_EQ(exterior.viewType, ExteriorViewPoint::cam);
    // "human" is not an exterior type, so it gives staticView.
    exterior.update(json{{"viewType", "human"}});
    EXPECT_EQ(exterior.viewType, ExteriorViewPoint::staticView);
}

// A static view ignores the gimbal and breathing groups, so their defaults stay.
TEST(ViewPointJson, GroupsAreReadOnlyForTheViewTypeHeld) {
    InteriorViewPoint staticView;
    staticView.update(json::parse(R"({"viewType":"static","gimbal":{"levelHorizon":10,"levelRoll":20},
                                      "breathing":{"intensity":9}})"));
    EXPECT_EQ(staticView.levelHorizon, 50.0f);
    EXPECT_EQ(staticView.levelRoll, 50.0f);
    EXPECT_EQ(staticView.breathingIntensity, 0.5f);

    // Without "viewType" the view type already held decides.
    InteriorViewPoint human = interior(InteriorViewPoint::human);
    // Here the held human type decides, so breathing is read and gimbal is skipped.
    human.update(json::parse(R"({"breathing":{"intensity":75},"gimbal":{"levelHorizon":1,"levelRoll":2}})"));
    EXPECT_EQ(human.breathingIntensity, 75.0f);
    EXPECT_EQ(human.levelHorizon, 50.0f);

    ExteriorViewPoint exterior;
    exterior.update(json::parse(R"({"viewType":"cam","gimbal":{"levelHorizon":10,"levelRoll":20.5}})"));
    EXPECT_EQ(exterior.levelHorizon, 10.0f);
    EXPECT_EQ(exterior.levelRoll, 20.5f);
}

// Switching type keeps the other group's values in memory, but writing shows only the groups of
// the current type. Switching back writes the kept values again.
TEST(ViewPointJson, SwitchingViewTypeKeepsSettingsButWritesOnlyTheNewGroups) {
    InteriorViewPoint vp = interior(InteriorViewPoint::human);
    vp.update(json::parse(R"({"headAnticipation":{"yawInFlight":30,"yawOnGround":40,"roll":60}})"));
    vp.update(json{{"viewType", "cam"}});
    EXPECT_EQ(vp.viewType, InteriorViewPoint::cam);
    EXPECT_EQ(vp.yawInFlight, 30.0f);
    EXPECT_EQ(vp.anticipationRoll, 60.0f);
    const json out = vp;
    EXPECT_TRUE(out.contains("gimbal"));
    EXPECT_FALSE(out.contains("headAnticipation"));
    EXPECT_FALSE(out.contains("breathing"));
    vp.update(json{{"viewType", "human"}});
    EXPECT_EQ(json(vp)["headAnticipation"].dump(), R"({"roll":60.0,"yawInFlight":30.0,"yawOnGround":40.0})");
}

// Reading does not roll back. x, viewType and levelHorizon are applied before the missing
// levelRoll throws out_of_range, so levelRoll keeps its default of 50.
TEST(ViewPointJson, ErrorsLeaveWhatWasReadBefore) {
    InteriorViewPoint vp;
    vp.update(json{{"x", 3}});
    try {
        vp.update(json::parse(R"({"x":4,"viewType":"cam","gimbal":{"levelHorizon":10}})"));
        FAIL() << "a missing levelRoll must fail";
    } catch (const json::out_of_range&) {
    }
    EXPECT_EQ(vp.x, 4.0f);
    EXPECT_EQ(vp.viewType, InteriorViewPoint::cam);
    EXPECT_EQ(vp.levelHorizon, 10.0f);
    EXPECT_EQ(vp.levelRoll, 50.0f);

    // A key of the wrong JSON type throws type_error, and this includes a group that is not an
    // object.
    const std::vector<std::pair<std::string, std::function<void()>>> typeErrors{
        {"zoom as text", [] { InteriorViewPoint v; v.update(json{{"zoom", "2"}}); }},
        {"x as object", [] { WorldViewPoint v; v.update(json::parse(R"({"x":{}})")); }},
        {"gimbal as array", [] { ExteriorViewPoint v; v.update(json::parse(R"({"viewType":"cam","gimbal":[1,2]})")); }},
        {"breathing as number",
         [] { InteriorViewPoint v; v.update(json::parse(R"({"viewType":"human","breathing":3})")); }},
    };
    for (const auto& [name, read] : typeErrors)
        EXPECT_THROW(read(), json::type_error) << name;
    // Every key inside a group is required, so a headAnticipation that has only roll throws
    // out_of_range.
    EXPECT_THROW((InteriorViewPoint{}.update(json::parse(R"({"viewType":"human","headAnticipation":{"roll":1}})"))),
                 json::out_of_range);
}

TEST(ViewPointJson, NonObjectsAndPlainViewPointsChangeNothing) {
    // Arrays, numbers, null and strings are ignored by update and by from_json on every kind.
    for (const json& value : {json::array({1, 2}), json(3.5), json(nullptr), json("x")}) {
        InteriorViewPoint interiorVp = interior(InteriorViewPoint::human);
        interiorVp.update(value);
        from_json(value, interiorVp);
        EXPECT_EQ(interiorVp.viewType, InteriorViewPoint::human);
        EXPECT_EQ(interiorVp.zoom, 1.0f);
        WorldViewPoint worldVp;
        worldVp.x = 2.0f;
        from_json(value, worldVp);
        EXPECT_EQ(worldVp.x, 2.0f);
    }
    ViewPoint plain;
    // update on a plain ViewPoint reads nothing, so x stays 0, and a text zoom does not throw.
    plain.update(json{{"x", 9}, {"zoom", "not even a number"}});
    EXPECT_EQ(plain.x, 0.0f);
    EXPECT_EQ(plain.zoom, 1.0f);

    // Cinema key frames are read as plain view points through from_json.
    ViewPoint keyFrame;
    // from_json on a plain ViewPoint does read the common keys and ignores viewType.
    from_json(json::parse(R"({"x":1.5,"viewType":"human","zoom":2})"), keyFrame);
    EXPECT_EQ(keyFrame.x, 1.5f);
    EXPECT_EQ(keyFrame.zoom, 2.0f);
}

TEST(ViewPointJson, NumbersBeyondTheFloatRangeReadAsInfinity) {
    WorldViewPoint vp;
    // Doubles are narrowed to float: 1e300 and -1e39 overflow to infinity, while 3.4e38 still
    // fits.
    vp.update(json::parse(R"({"x":1e300,"y":-1e39,"z":3.4e38})"));
    EXPECT_EQ(vp.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(vp.y, -std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(vp.z, 3.4e38f);
    // An infinity read in is written back as 0.0.
    EXPECT_EQ(json(vp)["x"].dump(), "0.0");
}

// viewPointAs returns the same object when the dynamic kind matches. It returns null for another
// kind, for a plain ViewPoint and for null input.
TEST(ViewPointJson, CheckedCastTreatsAnotherKindAsNoViewPoint) {
    std::shared_ptr<ViewPoint> world = std::make_shared<WorldViewPoint>();
    std::shared_ptr<ViewPoint> plain = std::make_shared<ViewPoint>();
    EXPECT_EQ(quorin::viewPointAs<WorldViewPoint>(world).get(), world.get());
    EXPECT_EQ(quorin::viewPointAs<InteriorViewPoint>(world), nullptr);
    EXPECT_EQ(quorin::viewPointAs<WorldViewPoint>(plain), nullptr);
    EXPECT_EQ(quorin::viewPointAs<ExteriorViewPoint>(nullptr), nullptr);
}
