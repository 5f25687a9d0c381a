// Each default level as the renderer draws it at noon and at night, read
// from "game.data": a part of the view over the middle of the map, noon
// above night, compared with a golden picture.
#include "ScreenRig.h"

#include "game/world/map/World.h"
#include "game/world/system/GameSystem.h"

TEST(LevelScreenshots, EveryDefaultLevelAtNoonAndAtNight)
{
    REQUIRE_DISPLAY();
    ScreenRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    IRenderer* renderer = rig.renderer;
    ResourceManager& resources = *rig.resources;
    {
        ASSERT_TRUE(renderer->PrepareTextures());
        World world(&resources);
        GameSystem game(rig.engine.get(), &world, &resources, nullptr, nullptr);
        game.SetRenderer(renderer);
        game.InitObjectRenderBuffers();
        // Where each shows walls, floors, water, its lights and objects.
        const struct {
            const char* level;
            int x, y;
        } views[] = {{"tdm_riotcity", 576, 160}, {"ctf_harbour", 672, 128}, {"koh_quarry", 608, 512}};
        for (const auto& view : views) {
            const std::u16string path = u"levels/" + Util::Widen(view.level) + u".lvl";
            ASSERT_TRUE(game.LoadLevel(path.c_str())) << view.level;
            game.Camera().x = float(world.GetWidth() * 16 - 512);
            game.Camera().y = float(world.GetHeight() * 16 - 384);
            std::vector<uint32_t> sheet;
            for (int lighting : {0, 2}) {
                world.SetLighting(lighting);
                const std::vector<uint32_t> part = DrawFrame(renderer, game, view.x, view.y, 256, 192);
                sheet.insert(sheet.end(), part.begin(), part.end());
            }
            TestSupport::ExpectMatchesGolden("game/data/golden", view.level, sheet, 256, 384);
        }
    }
}
