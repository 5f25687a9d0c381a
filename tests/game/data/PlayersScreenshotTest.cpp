// Players of both teams at night on a default level, seen by a Finnish
// player: bodies, flashlights ahead of them and the name tag under the
// mouse pointer, compared with a golden picture.
#include "ScreenRig.h"

#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "game/world/system/ObjectFactory.h"

#include <SDL.h>

TEST(PlayersScreenshot, BothTeamsWithFlashlightsAndANameTagAtNight)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    ScreenRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    CommonMedia media(rig.engine.get(), rig.resources.get());
    media.Load();
    ASSERT_TRUE(rig.renderer->PrepareTextures());
    World world(rig.resources.get());
    RecordingServer server;
    RecordingClient client;
    GameSystem game(rig.engine.get(), &world, rig.resources.get(), &media, nullptr);
    game.SetHandlers(&server, &client);
    ASSERT_TRUE(rig.resources->ApplyItemDefinitions(Services().weapons));
    game.SetRenderer(rig.renderer);
    game.InitObjectRenderBuffers();
    ASSERT_TRUE(game.LoadLevel(u"levels/tdm_riotcity.lvl"));
    world.SetLighting(2);
    game.Camera().x = float(world.GetWidth() * 16 - 512);
    game.Camera().y = float(world.GetHeight() * 16 - 384);

    // On screen: the local Finn and his crouching mate on the left, a
    // wounded Russian and one firing on the right; every light on.
    struct Placed {
        int team;
        float x, y, angle;
        uint32_t input;
        const char16_t* name;
    };
    const uint32_t light = PlayerInputFlags::Light;
    const Placed placed[] = {
        {0, 420, 330, 90, light, u"Aho"},
        {0, 420, 430, 180, light | PlayerInputFlags::Crouch, u"Virtanen"},
        {7, 600, 420, 270, light, u"Petrov"},
        {7, 600, 290, 0, light | PlayerInputFlags::Shoot, u"Orlova"},
    };
    std::vector<Player*> players;
    game.SetActiveHandler(&server);
    for (const Placed& p : placed) {
        Player* player = CreatePlayer();
        players.push_back(player);
        player->SetNetworkId(int32_t(players.size()));
        player->SetTeam(p.team);
        player->SetPositionAngle(game.Camera().x + p.x, game.Camera().y + p.y, p.angle);
        ASSERT_TRUE(player->PickUpWeapon(78905344, -1));
        player->SelectWeapon(78905344);
        player->SetInputState(p.input, 0.0f, -1, -1, 0.0f);
        player->Update(0.01f); // the server turns the input into state bits
        client.AddPlayer(player->GetNetworkId(), p.name, nullptr);
    }
    players[2]->SetHealth(50.0f);
    client.SetLocalPlayerId(1);
    game.SetActiveHandler(&client);
    for (Player* p : players)
        ASSERT_EQ(GetLineOfSight(players[0]->GetX(), players[0]->GetY(), p->GetX(), p->GetY()), 1.0f)
            << "the level no longer leaves this view open";
    SDL_Event motion = {}; // the pointer just off Petrov's centre
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 605;
    motion.motion.y = 426;
    ASSERT_EQ(SDL_PushEvent(&motion), 0);
    rig.renderer->Present();
    // Petrov's tag on his picture's top-left corner: Russian frame, the
    // insignia of his rank, the health bar half long; none on the others.
    const std::vector<uint32_t> part = DrawFrame(rig.renderer, game, 352, 192, 320, 320);
    TestSupport::ExpectMatchesGolden("game/data/golden", "players_night", part, 320, 320);
}
