// A small level of the shipped blocks drawn whole, by the game (meshes) and
// by the editor (tile by tile), at night under a lamp and at noon with the
// sun's shadows, compared with a golden picture.
#include "MapFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/StringKit.h"
#include "engine/render/IRenderer.h"
#include "game/world/map/Light.h"
#include "game/world/map/World.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/ResourceScript.h"
#include "game/world/system/GameSystem.h"
#include "support-game/RendererRig.h"
#include "support/DisplayCheck.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

constexpr int kW = 8, kH = 6;

} // namespace

TEST(WorldDraw, ASmallLevelAtNightAndAtNoonByGameAndEditor)
{
    REQUIRE_DISPLAY();
    RendererRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.Open(VORNHAL_BUILD_DIR));
    Engine* engine = rig.engine.get();
    IRenderer* renderer = rig.renderer;
    {
        ResourceManager resources(&rig.host, engine, nullptr);
        {
            ResourceScript blocks(&resources, engine->GetFileManager());
            ASSERT_TRUE(blocks.Load(u"blocks.cfg"));
        }
        resources.BuildIndex();
        // Only the rubble's picture of the shared media.
        CommonMedia media;
        media.fragmentWall = media.textures[23] = engine->LoadTexture(u"gfx/effects/wall_wreck.png", true, 1);
        ASSERT_NE(media.fragmentWall, nullptr);
        ASSERT_TRUE(renderer->PrepareTextures());
        auto block = [&](int id) {
            const int i = resources.GetIndexOfId(id);
            EXPECT_GE(i, 0) << "no block " << id;
            return i;
        };
        const int snow = block(8), dirt = block(2), wood = block(4), brick = block(51), concrete = block(52);

        World world(&resources);
        GameSystem game(engine, &world, &resources, &media, nullptr);
        game.SetRenderer(renderer);
        game.InitObjectRenderBuffers();
        world.Resize(kW, kH, 0, 0, 0, 0, -1, -1);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                world.SetTileVariant(x, y, snow, (x * 3 + y) % 4);
        for (int y = 4; y < 6; ++y)
            for (int x = 0; x < 2; ++x)
                world.SetTileVariant(x, y, dirt, x + y);
        world.SetTileVariant(3, 5, wood, 1);
        // Brick worn through its three pictures, one destroyed to rubble and
        // one behind a window; a concrete column beside them.
        const int damage[] = {0, 85, 170, 255, 0};
        for (int i = 0; i < 5; ++i) {
            world.SetTileVariant(1 + i, 2, brick, 0);
            uint32_t cell = (world.GetCell(1 + i, 2) & World::kStoredMask) | uint32_t(damage[i]) << World::kDamageShift;
            if (damage[i] == 255)
                cell |= World::kRubble;
            if (i == 4)
                cell |= World::kWindow;
            world.SetCell(1 + i, 2, cell);
        }
        for (int y = 1; y < 4; ++y)
            world.SetTileVariant(6, y, concrete, 0);
        auto* box = new World::LightBox(128, 128, 224, 192);
        box->SetColor(1.0f, 0.6f, 0.2f);
        box->SetBrightness(0.9f);
        world.AddLightBox(box);
        world.SetLightBoxBits(box);
        ILight* lamp = CreateLight(60.0f, 120.0f);
        lamp->SetSize(400.0f);
        lamp->SetColor(0.9f, 0.9f, 1.0f);
        lamp->SetPower(0.5f);
        game.Options().SetRenderLights(true);
        game.Options().SetRenderObjShadow(true);

        auto frame = [&](int lighting) {
            world.SetLighting(lighting);
            game.Options().SetRenderEnvShadow(lighting == 0 && world.HasMeshes()); // none by the second pair
            renderer->BeginScene();
            game.DrawWorld();
            game.DrawLightsAndOverlays();
            renderer->EndScene();
            std::vector<uint32_t> px = TestSupport::ReadFrame(0, 0, kW * 32, kH * 32);
            renderer->Present();
            return px;
        };
        // Night beside noon.
        auto both = [&]() {
            std::vector<uint32_t> night = frame(2), noon = frame(0), px;
            for (int y = 0; y < kH * 32; ++y) {
                px.insert(px.end(), night.begin() + y * kW * 32, night.begin() + (y + 1) * kW * 32);
                px.insert(px.end(), noon.begin() + y * kW * 32, noon.begin() + (y + 1) * kW * 32);
            }
            return px;
        };
        world.BuildMeshes(true);
        ASSERT_TRUE(world.HasMeshes());
        std::vector<uint32_t> px = both();
        world.BuildMeshes(false);
        std::vector<uint32_t> editor = both();
        px.insert(px.end(), editor.begin(), editor.end());
        TestSupport::ExpectMatchesGolden("game/world/map/golden", "world_draw", px, kW * 64, kH * 64);
    }
}

// The shadow quads of walls under lamps at corners, in the middle and on a
// wall's corner, then the light boxes' quads, whole: runs of intact walls
// cast from their outer edges, windows and destroyed walls break runs and
// cast nothing, an edge starting at the lamp casts nothing, boxes far off
// the view are left out.
TEST(WorldDraw, WallShadowsAndLightBoxesWhole)
{
    MapFixture map;
    RecordingRenderer recording;
    World& w = *map.world;
    w.SetRenderer(&recording);
    w.SetCamera(8, 4);
    const int walls[][2] = {{0, 0},  {1, 0},   {2, 0},   {0, 2},  {0, 3},  {10, 7}, {15, 5}, {15, 6},
                            {15, 8}, {12, 15}, {13, 15}, {5, 10}, {6, 10}, {7, 10}, {8, 10}, {6, 11}};
    for (auto [x, y] : walls)
        map.Wall(x, y, x == 7 ? 255 : 0);
    w.SetCell(6, 10, w.GetCell(6, 10) | World::kWindow);
    w.SetTile(14, 15, -1);
    std::ostringstream o;
    auto quads = [&](const std::string& what) {
        o << what << "\n";
        for (const auto& call : recording.Named("DrawQuadShape")) {
            for (float f : call.floats)
                o << " " << f;
            o << "\n";
        }
        recording.calls.clear();
    };
    const int lamps[][3] = {{319, 224, 256}, {20, 20, 300}, {250, 330, 400}, {500, 490, 200}};
    for (auto [x, y, size] : lamps) {
        w.DrawWallShadows(float(x), float(y), float(size));
        quads("lamp at " + std::to_string(x) + "," + std::to_string(y));
    }
    for (auto* box : {new World::LightBox(100, 60, 400, 500), new World::LightBox(2000, 2000, 2100, 2100),
                      new World::LightBox(-200, 0, -85, 100),  // its right side half a pixel past the margin
                      new World::LightBox(-200, 0, -83, 100)}) // and half a pixel within it
        w.AddLightBox(box);
    w.SetViewScale(2);
    w.DrawLightBoxes();
    quads("light boxes at half scale");
    TestSupport::ExpectMatchesGoldenText("game/world/map/golden", "wall_shadows", o.str());
}
