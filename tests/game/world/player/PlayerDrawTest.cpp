// Which of a player's sprites and lights the local viewer gets, through a
// sprite painter that only keeps what it is given.
#include "PlayerFixture.h"

#include "engine/core/Random.h"
#include "game/world/geometry/Quad.h"
#include "game/world/map/ILight.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/KeptSprites.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>
#include <utility>

using namespace playertest;

namespace {

KeptSprite* Body(Player* p) { return static_cast<KeptSprite*>(p->GetSprite()); }

} // namespace

TEST(PlayerDrawing, MatesWholeEnemiesOnlyInSightAndTheDiverOnlyToHimself)
{
    PlayerWorld w;
    auto* painter = new KeptPainter(); // the game state's to delete
    Services().spritePainter = painter;
    FakeTexture body(64, 64), legStrip(512, 64), crouched(64, 64);
    CommonMedia media;
    std::fill(std::begin(media.playerBodies), std::end(media.playerBodies), &body);
    std::fill(std::begin(media.playerLegs), std::end(media.playerLegs), &legStrip);
    Services().media = &media;
    Player* me = w.Spawn(0, 100, 200);
    Player* mate = w.Spawn(0, 150, 300);
    Player* enemy = w.Spawn(7, 200, 250);
    Player* hidden = w.Spawn(7, 400, 200); // beyond the wall
    Player* diver = w.Spawn(0, 112, 400);  // crouching in the water
    Player* spectator = w.Spawn(-1, 50, 50);
    // Crouched beyond sandbags that stand just before me.
    Player* lurker = w.Spawn(7, 190, 310);
    ASSERT_NE(CreateObjectByType(kSandbags, 135, 235), nullptr);
    for (Player* p : {enemy, hidden, diver, lurker}) {
        p->SetInputState(p == diver || p == lurker ? PlayerInputFlags::Crouch : PlayerInputFlags::Light, 0, 0, 0, 0);
        p->Update(0.01f);
    }
    w.game->SetActiveHandler(&w.client);
    // Made in the order legs, body, weapon, muzzle flash, flag.
    auto part = [&](Player* p, int step) {
        for (size_t i = 1; i < painter->sprites.size(); ++i)
            if (painter->sprites[i].get() == Body(p))
                return painter->sprites[i + step].get();
        return static_cast<KeptSprite*>(nullptr);
    };
    auto lights = [] {
        std::vector<ILight*> on;
        Services().objects->ForEachLight([&](ILight* l) {
            if (l->IsEnabled())
                on.push_back(l);
        });
        return on;
    };
    auto drawAs = [&](Player* viewer) {
        w.client.SetLocalPlayerId(viewer->GetNetworkId());
        for (Player* p : {me, mate, enemy, hidden, diver, lurker})
            p->Draw();
    };

    drawAs(me);
    EXPECT_TRUE(Body(me)->visible && Body(mate)->visible && Body(enemy)->visible);
    EXPECT_FALSE(Body(hidden)->visible) << "seen through the wall";
    EXPECT_FALSE(Body(diver)->visible) << "seen under water";
    EXPECT_FALSE(Body(lurker)->visible) << "seen over the sandbags";
    // The picture's (32, 37) on the position, opaque, legs under it.
    const Quad& at = Body(enemy)->quad;
    EXPECT_EQ(std::make_tuple(at.topLeft.x, at.topLeft.y, int(at.a), part(enemy, -1)->visible),
              std::make_tuple(168.0f, 213.0f, 255, true));
    // Only the enemy in sight lights his way: 20 ahead, 3 to his right.
    ASSERT_EQ(lights().size(), 1u);
    EXPECT_LT(std::hypot(lights()[0]->GetX() - 203.0f, lights()[0]->GetY() - 230.0f), 0.01f);

    drawAs(mate); // too far from the sandbags to be kept low by them
    EXPECT_TRUE(Body(lurker)->visible);
    // Crouched in the open behind thin smoke, he shows as much as the smoke lets through: a shade.
    lurker->SetPosition(60, 470), Util::SeedRandom(5), SpawnSmoke(105, 385, 30.0f, 40.0f);
    Services().particles->Update(0.5f), drawAs(mate);
    const float sight = GetLineOfSight(150, 300, 60, 470);
    EXPECT_LT(sight, 0.9f);
    EXPECT_NEAR(lurker->GetViewerVisibility(), sight, 1e-5);
    lurker->SetPosition(190, 310), Services().particles->Clear();

    drawAs(diver);
    EXPECT_EQ(std::make_pair(int(Body(diver)->quad.a), part(diver, -1)->visible), std::make_pair(127, false))
        << "himself at half, legs hidden";

    drawAs(spectator);
    EXPECT_TRUE(Body(hidden)->visible && part(hidden, -1)->visible);
    EXPECT_EQ(lights().size(), 2u);

    // Out of the water, the crouching diver casts the shadow of his crouching picture.
    media.playerBodies[1] = &crouched;
    RecordingRenderer renderer;
    IRenderer* none = std::exchange(Services().renderer, &renderer);
    diver->SetPosition(100, 300);
    diver->DrawShadowCaster(500, 600, 0);
    // Turned about the picture's (32, 37), cast within the light's square, centred on the light.
    EXPECT_EQ(renderer.Text(), "BindTexture 0\nDrawObjectShadow 68 263 32 37 0 372 472 256\n");
    EXPECT_EQ(renderer.calls.at(0).pointers, std::vector<const void*>{&crouched});
    for (Player* p : {me, enemy})
        p->DrawUpperLayer(0, 0, 0, true);
    EXPECT_EQ(renderer.Named("DrawPlayerExtra").size(), 2u) << "a Finn and a Russian cast their overlays";

    // The name tag under the pointer is framed in the team's colour, each with its team's first icon.
    FakeTexture icons(33, 32), finnish(66, 32);
    media.teamIcons[1] = &icons, w.client.AddPlayer(enemy->GetNetworkId(), u"X", nullptr); // a name of one letter
    media.teamIcons[0] = &finnish;
    for (Player* p : {me, enemy}) {
        *Services().camera = {p->GetX() - 20.0f, p->GetY() - 20.0f};
        p->DrawNameTag();
    }
    Services().renderer = none;
    EXPECT_EQ(renderer.Named("DrawRect").at(0).ints, (std::vector<int>{-12, -17, 58, -6, 151, 145, 253}));
    EXPECT_EQ(renderer.Named("DrawRect").at(1).ints, (std::vector<int>{-12, -17, 58, -6, 252, 81, 90}));
    const auto quads = renderer.Named("DrawQuad");
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].floats, (std::vector<float>{1, -12, -17, -1, 15, 0, 0, 1.0f / 6, 1}));
    EXPECT_EQ(quads[1].floats, (std::vector<float>{1, -12, -17, -1, 15, 0, 0, 1.0f / 3, 1}));
    // A tag shows only with the pointer within 40 of the player, across as down.
    renderer.Clear(), Services().renderer = &renderer;
    for (auto [across, down] : {std::pair{39.5f, 39.5f}, {40.5f, 20.0f}, {20.0f, 40.5f}})
        *Services().camera = {me->GetX() - across, me->GetY() - down}, me->DrawNameTag();
    Services().renderer = none;
    EXPECT_EQ(renderer.Named("DrawRect").size(), 1u);

    // A client shows each shot's muzzle flash, none for a weapon that fires nothing or is thrown; the held rifle whole.
    FakeTexture flash(128, 32), held(64, 64);
    media.muzzleFlash = &flash;
    const_cast<WeaponDef*>(Services().weapons->FindWeapon(kRifle))->characterImage = &held;
    w.game->SetActiveHandler(&w.server);
    for (auto [p, weapon] : {std::pair{mate, int(kRifle)}, {enemy, int(kKnife)}, {me, int(kCharge)}}) {
        ASSERT_TRUE(p->PickUpWeapon(weapon, -1));
        p->SelectWeapon(weapon);
        p->SetInputState(PlayerInputFlags::Shoot, 0, 0, 0, 0);
        p->Update(0.01f);
        ASSERT_TRUE(p->GetStateFlags() & Player::Firing);
        p->SetFireCooldown(0.0f);
    }
    w.game->SetActiveHandler(&w.client);
    mate->Update(0.1f); // the server's own flash is over
    w.game->Update(0.01f);
    Util::SeedRandom(3); // the flash takes its first frame, which must stay as well
    for (int i = 0; i < 8; ++i)
        drawAs(spectator);
    ASSERT_TRUE(part(mate, 2)->visible);
    EXPECT_EQ(flash.texCoordRects, std::vector(8, std::vector<int>{0, 0, 32, 32})) << "one frame for the whole flash";
    EXPECT_EQ(held.texCoordRects.back(), (std::vector<int>{0, 0, 64, 64}));
    EXPECT_FALSE(part(enemy, 2)->visible || part(me, 2)->visible);
    w.game->Update(0.095f); // the flash is out, the next shot not yet due
    drawAs(spectator);
    EXPECT_FALSE(part(mate, 2)->visible);
}

// Every pose as a spectator sees it, each sprite whole: the body by side and
// stance, the legs' strip and frame by the way the player walks, the held
// weapon's row, the muzzle flash. The pictures' sizes tell them apart.
TEST(PlayerDrawing, EveryPoseAsASpectatorSeesIt)
{
    PlayerWorld w;
    auto* painter = new KeptPainter(); // the game state's to delete
    Services().spritePainter = painter;
    FakeTexture bodies[] = {FakeTexture(60, 64), FakeTexture(62, 64), FakeTexture(64, 64), FakeTexture(66, 64)};
    FakeTexture legs[] = {FakeTexture(448, 64), FakeTexture(512, 62), FakeTexture(576, 60)}, flash(128, 30),
                held(64, 192);
    CommonMedia media;
    for (int i = 0; i < 4; ++i)
        media.playerBodies[i] = &bodies[i];
    for (int i = 0; i < 3; ++i)
        media.playerLegs[i] = &legs[i];
    media.muzzleFlash = &flash;
    Services().media = &media;
    const_cast<WeaponDef*>(Services().weapons->FindWeapon(kRifle))->characterImage = &held;
    Util::SeedRandom(5);
    using namespace PlayerInputFlags;
    const std::tuple<int, uint32_t, float> poses[] = {{0, 0, 0.0f},       {7, Crouch, 30.0f},     {0, Right, 0.0f},
                                                      {7, Left, 30.0f},   {0, Up | Sprint, 0.0f}, {7, Down, 0.0f},
                                                      {0, Shoot, 200.0f}, {7, Up | Left, 300.0f}};
    std::vector<Player*> players;
    for (auto [team, input, angle] : poses) {
        Player* p = w.Spawn(team, 100.0f + 80.0f * players.size(), 300.0f);
        p->SetPositionAngle(p->GetX(), p->GetY(), angle);
        ASSERT_TRUE(p->PickUpWeapon(kRifle, -1));
        p->SelectWeapon(kRifle);
        p->SetInputState(input, 0, 0, 0, 0);
        for (int i = 0; i < 4; ++i)
            p->Update(0.1f);
        players.push_back(p);
    }
    Player* spectator = w.Spawn(-1, 50, 50);
    w.game->SetActiveHandler(&w.client);
    w.client.SetLocalPlayerId(spectator->GetNetworkId());
    std::ostringstream o;
    for (Player* p : players) {
        p->Draw();
        auto body = std::find_if(painter->sprites.begin(), painter->sprites.end(),
                                 [&](const auto& s) { return s.get() == Body(p); });
        for (int part = -1; part < 4; ++part) { // legs, body, weapon, flash, flag
            const KeptSprite& s = *body[part];
            const Quad& q = s.quad;
            if (s.visible)
                o << part << " " << q.topLeft.x << " " << q.topLeft.y << " " << q.bottomRight.x << " "
                  << q.bottomRight.y << " tex " << q.texLeft << " " << q.texTop << " " << q.texRight << " "
                  << q.texBottom << " rgba " << int(q.r) << " " << int(q.g) << " " << int(q.b) << " " << int(q.a)
                  << " depth " << s.depth << " at " << s.params[0] << " " << s.params[1] << " " << s.params[2] << "\n";
        }
    }
    TestSupport::ExpectMatchesGoldenText("game/world/player/golden", "every_pose", o.str());
}
