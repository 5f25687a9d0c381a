/*
 * Checks the order of renderer calls that DrawLightsAndOverlays makes for lights. FakeLight gives
 * the object manager fixed lights of a chosen kind and place, and each is enabled, white, of size
 * 256. A RecordingRenderer logs every call, and LightCalls keeps only the light-pass calls. The
 * test swaps the recorder in for one frame, then restores the fixture's renderer.
 */
#include "StateFixture.h"

#include "game/world/map/ILight.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"

#include <set>

namespace StateTest {
namespace {

class FakeLight : public ILight {
public:
    // Without a position the light sits at (300, 200), inside the 1024 x 768 view.
    explicit FakeLight(int type, float x = 300.0f, float y = 200.0f) : type_(type), x_(x), y_(y) {}
    // SetType is the only setter that keeps its value; the other setters drop theirs.
    void SetType(int type) override { type_ = type; }
    void SetAngle(float) override {}
    void SetSize(float) override {}
    void SetPower(float) override {}
    void SetColor(float, float, float) override {}
    int GetType() override { return type_; }
    float GetX() override { return x_; }
    float GetY() override { return y_; }
    float GetAngle() override { return 0.0f; }
    float GetSize() override { return 256.0f; }
    float GetPower() override { return 1.0f; }
    void GetColor(float* r, float* g, float* b) override { *r = *g = *b = 1.0f; }
    bool IsEnabled() override { return true; }
    bool Update(float) override { return false; }

private:
    int type_;
    float x_, y_;
};

// Keeps the recorded calls whose names are in the set, in recorded order and with repeats. Other
// calls, such as FillAlphaRect, are dropped.
std::vector<std::string> LightCalls(const RecordingRenderer& renderer)
{
    static const std::set<std::string> wanted = {"SetClipRect",     "BeginOccluderPass", "EndOccluderPass",
                                                 "BeginPointLight", "BeginLightPass",    "EndLightPass",
                                                 "ResetClipRect",   "BeginTubeLight"};
    std::vector<std::string> names;
    for (const auto& call : renderer.calls)
        if (wanted.count(call.name))
            names.push_back(call.name);
    return names;
}

} // namespace

// The light passes in their order; a light of an unknown kind clears and
// shadows its square but opens no light pass that nothing would close.
// Lights whose square lies wholly outside the 1024 x 768 view, even
// touching its edge, cost nothing.
TEST_F(GameState, LightPassesKeepTheirOrderAndBalance)
{
    world_->ReplaceCells(40, 30, {});
    world_->SetLighting(2);
    RecordingRenderer recording;
    game_->SetRenderer(&recording);
    game_->Options().SetRenderLights(true);
    // Kind 0 makes the full sequence: occluders, a point light inside one light pass, then the
    // clip reset. Kind 4 makes only its clip, occluder pass and reset.
    Services().objects->AddLight(new FakeLight(0));
    Services().objects->AddLight(new FakeLight(4));
    // Each light is 128 beyond an edge, half its size of 256: -128, 1152 = 1024 + 128 and 896 =
    // 768 + 128. A square of side 256 around it just touches the view, and none of the four adds a
    // call.
    for (auto [x, y] : {std::pair{-128.0f, 200.0f}, {300.0f, -128.0f}, {1152.0f, 200.0f}, {300.0f, 896.0f}})
        Services().objects->AddLight(new FakeLight(0, x, y));
    game_->DrawLightsAndOverlays();
    const std::vector<std::string> expected = {"SetClipRect",       "BeginOccluderPass", "EndOccluderPass",
                                               "BeginPointLight",   "BeginLightPass",    "BeginPointLight",
                                               "EndLightPass",      "ResetClipRect",     "SetClipRect",
                                               "BeginOccluderPass", "EndOccluderPass",   "ResetClipRect"};
    EXPECT_EQ(LightCalls(recording), expected);

    // Without the light passes the frame only clears its alpha.
    recording.Clear();
    // Once light rendering is off, none of the filtered calls appear.
    game_->Options().SetRenderLights(false);
    game_->DrawLightsAndOverlays();
    EXPECT_TRUE(LightCalls(recording).empty());
    EXPECT_FALSE(recording.Named("FillAlphaRect").empty());
    // Restores the fixture's renderer, because the local recorder goes out of scope when the test
    // ends.
    game_->SetRenderer(renderer_);
}

} // namespace StateTest
