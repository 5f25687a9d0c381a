// A default level at night with coloured lights, fire, smoke, an explosion
// and its light, and debris, compared with a golden picture.
#include "ScreenRig.h"

#include "game/world/map/Light.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"

TEST(EffectsScreenshot, NightLevelWithLightsFireSmokeExplosionAndDebris)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    ScreenRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    IRenderer* renderer = rig.renderer;
    ResourceManager& resources = *rig.resources;
    {
        // The block ends the media, world, client and game before the rig they were made from; the
        // media load before the textures are prepared, so their pictures are among those prepared.
        CommonMedia media(rig.engine.get(), &resources);
        media.Load();
        ASSERT_TRUE(renderer->PrepareTextures());
        World world(&resources);
        RecordingClient client;
        GameSystem game(rig.engine.get(), &world, &resources, &media, nullptr);
        game.SetHandlers(nullptr, &client);
        game.SetActiveHandler(&client);
        game.SetRenderer(renderer);
        game.InitObjectRenderBuffers();
        ASSERT_TRUE(game.LoadLevel(u"levels/tdm_riotcity.lvl"));
        world.SetLighting(2);
        // The centre of the level in pixels, from half its size in cells times 32: a level 100
        // cells wide gives cx 1600 and a camera x of 1088.
        const float cx = float(world.GetWidth() * 16), cy = float(world.GetHeight() * 16);
        game.Camera().x = cx - 512.0f;
        game.Camera().y = cy - 384.0f;

        const float colours[4][3] = {{1, 0.3f, 0.2f}, {0.2f, 1, 0.3f}, {0.3f, 0.4f, 1}, {1, 0.9f, 0.4f}};
        // Four lights 200 apart, at cx-300, cx-100, cx+100 and cx+300, all 150 above the centre.
        for (int i = 0; i < 4; ++i) {
            ILight* light = CreateLight(cx - 300.0f + 200.0f * i, cy - 150.0f);
            ASSERT_NE(light, nullptr);
            light->SetColor(colours[i][0], colours[i][1], colours[i][2]);
            light->SetSize(400.0f);
        }
        // This light sits where the explosion below goes off.
        CreateTimedLight(cx + 200.0f, cy + 100.0f, 1.0f, 500.0f, 2.0f);
        auto* fire = new Fire();
        Services().objects->AddObject(fire);
        fire->Start(cx - 200.0f, cy + 100.0f, 0.0f, 0.0f, 0.0f, 40.0f, 30.0f, 0);
        SpawnFireParticle(cx - 200.0f, cy + 100.0f);
        SpawnSmoke(cx, cy + 150.0f, 0.0f, 40.0f);
        SpawnExplosion(cx + 200.0f, cy + 100.0f, 2);
        CreateBreakParticle(cx + 200.0f, cy + 100.0f, cx + 180.0f, cy + 80.0f, 50.0f, 2);
        // Fifteen steps of 0.02 give the effects 0.3 seconds to develop, so the frame is the same
        // on each run.
        for (int i = 0; i < 15; ++i)
            game.Update(0.02f);
        // The fire on the left, the smoke in the middle, the blast on the
        // right, under the lights' lower halves.
        const std::vector<uint32_t> part = DrawFrame(renderer, game, 256, 320, 512, 256);
        // The size given here must match the part's 512 by 256 from DrawFrame.
        TestSupport::ExpectMatchesGolden("game/data/golden", "effects_night", part, 512, 256);
    }
}
