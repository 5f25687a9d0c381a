#include "FlagLevel.h"

#include "engine/net/FieldLayout.h"
#include "game/world/modes/KingOfTheHill.h"
#include "game/world/modes/MissionItemFlag.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

using namespace modetest;

namespace {

// Server frames: the flags first, then the mode, as the game state runs them.
void Frames(ModeWorld& w, float seconds, std::initializer_list<MissionItemFlag*> flags, float dt = 0.1f)
{
    for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) {
        for (MissionItemFlag* f : flags)
            f->Update(dt);
        w.Mode()->Update(dt);
    }
}

} // namespace

TEST(KingOfTheHill, HolderOnlyWithEveryFlagOfOneTeamAndBarsOnTheirScale)
{
    ModeWorld w(2);
    DefineFlagLevel(w);
    auto* hill = dynamic_cast<KingOfTheHill*>(w.Mode());
    ASSERT_NE(hill, nullptr);
    const struct {
        std::vector<int> flags;
        int holder;
    } cases[] = {
        {{}, -1},
        {{kFlagFin}, 0},
        {{kFlagRus}, 7},
        {{kFlagBlank}, -1},
        {{kFlagFin, kFlagFin}, 0},
        {{kFlagRus, kFlagRus}, 7},
        {{kFlagFin, kFlagRus}, -1},
        {{kFlagRus, kFlagFin}, -1},
        {{kFlagFin, kFlagBlank}, -1},
        {{kFlagRus, kFlagBlank}, -1},
        {{kFlagFin, kFlagRus, kFlagBlank}, -1},
    };
    for (const auto& c : cases) {
        std::vector<MissionItemFlag*> made;
        for (int id : c.flags) {
            made.push_back(Place<MissionItemFlag>(id, 100.0f * float(made.size() + 1), 100.0f));
            ASSERT_NE(made.back(), nullptr);
        }
        EXPECT_EQ(hill->FindHolder(), c.holder) << c.flags.size() << " flags";
        for (MissionItemFlag* f : made)
            delete f;
    }
    // Whatever a client receives, a flag's bar stays on its scale.
    MissionItemFlag* flag = Place<MissionItemFlag>(kFlagBlank, 100.0f, 100.0f);
    ASSERT_NE(flag, nullptr);
    std::vector<float> kept;
    for (float sent : {-0.5f, 0.0f, 0.25f, 0.999f, 1.0f, 1.5f, NAN}) {
        uint32_t bits;
        std::memcpy(&bits, &sent, sizeof bits);
        MPAPI::FieldLayout::WriteMember(flag, flag->GetFieldTable()[3], bits);
        flag->OnNetUpdate();
        kept.push_back(flag->GetProgress());
    }
    EXPECT_EQ(kept, (std::vector<float>{0.0f, 0.0f, 0.25f, 0.999f, 0.0f, 0.0f, 0.0f}));
    delete flag;
}

TEST(KingOfTheHill, HillHeldByTimeWinsRoundsUntilTheMatchIsOver)
{
    RecordingEngine engine;
    FakeTexture image(100, 40);
    engine.answer = &image;
    Hud hud;
    ModeWorld w(2, &engine);
    w.game->SetRenderer(&hud);
    DefineFlagLevel(w);
    w.Options().SetServerTimeLimit(2);
    w.Options().SetServerBalanced(false);
    auto* hill = dynamic_cast<KingOfTheHill*>(w.Mode());
    ASSERT_NE(hill, nullptr);
    Place(kStartFin, 40.0f, 40.0f);
    Place(kStartRus, 900.0f, 900.0f);
    auto* neutral = Place<MissionItemFlag>(kFlagBlank, 500.0f, 500.0f);
    auto* finnish = Place<MissionItemFlag>(kFlagFin, 100.0f, 500.0f);
    ASSERT_TRUE(neutral && finnish);
    w.Mode()->Start();
    Player* anna = w.Join(u"Anna", 1);
    Player* boris = w.Join(u"Boris", 2);
    Player* vera = w.Join(u"Vera", 2);
    EXPECT_EQ(w.server.messages[0], u"Playing king of the hill");
    EXPECT_EQ(hill->FindHolder(), -1);

    // Alone, half way in five seconds; one who steps in as he walks off
    // starts from nothing; an enemy at the flag loses it all.
    boris->SetPosition(540.0f, 460.0f);
    Frames(w, 5.0f, {neutral, finnish});
    EXPECT_NEAR(neutral->GetProgress(), 0.5f, 0.011f);
    EXPECT_EQ(neutral->GetCapturer(), boris->GetNetworkId());
    boris->SetPosition(540.0f, 600.0f);
    anna->SetPosition(440.0f, 520.0f);
    Frames(w, 0.1f, {neutral, finnish});
    EXPECT_EQ(neutral->GetCapturer(), anna->GetNetworkId());
    EXPECT_NEAR(neutral->GetProgress(), 0.01f, 0.001f);
    boris->SetPosition(540.0f, 460.0f);
    Frames(w, 0.1f, {neutral, finnish});
    EXPECT_EQ(neutral->GetProgress(), 0.0f);
    EXPECT_EQ(neutral->GetCapturer(), 0);
    anna->SetPosition(40.0f, 40.0f);
    // A player at his own team's flag starts nothing.
    Frames(w, 10.0f, {neutral, finnish});
    EXPECT_EQ(finnish->GetCapturer(), 0);
    EXPECT_EQ(neutral->GetTeam(), 7);
    EXPECT_EQ(w.server.messages.back(), u"Player Boris captured a flag");
    EXPECT_EQ(hill->FindHolder(), -1);
    std::string drawn = hud.Draw(hill, engine);

    // With a team-mate a capture takes nine seconds; then Russia holds all.
    boris->SetPosition(110.0f, 510.0f);
    vera->SetPosition(90.0f, 490.0f);
    Frames(w, 8.5f, {neutral, finnish});
    EXPECT_EQ(finnish->GetTeam(), 0);
    EXPECT_EQ(hill->GetRoundWinner(), -1);
    Frames(w, 0.6f, {neutral, finnish});
    EXPECT_EQ(finnish->GetTeam(), 7);
    EXPECT_EQ(w.server.messages.back(), u"Player Boris captured a finland flag");
    EXPECT_EQ(std::make_tuple(hill->GetRoundWinner(), w.ScoresOf(boris).objective, w.ScoresOf(vera).points,
                              w.ScoresOf(anna).points),
              std::make_tuple(7, 5, 5, 0));
    TestSupport::ExpectMatchesGoldenText("game/world/modes/golden", "hill_hud",
                                         drawn + "==\n" + hud.Draw(hill, engine));

    // While the win shows no second one is scored and nothing is captured.
    anna->SetPosition(500.0f, 500.0f);
    Frames(w, 4.5f, {neutral, finnish});
    EXPECT_EQ(w.ScoresOf(boris).points, 5);
    EXPECT_EQ(neutral->GetProgress(), 0.0f);
    // Then the flags start over and everybody is placed anew.
    Frames(w, 0.6f, {neutral, finnish});
    EXPECT_EQ(std::make_tuple(hill->GetRoundWinner(), finnish->GetTeam(), neutral->GetTeam(), neutral->IsOwned(),
                              boris->GetX(), anna->GetX()),
              std::make_tuple(-1, 0, -1, false, 900.0f, 40.0f));

    // The last twenty seconds count as over: nothing is captured.
    Frames(w, 120.0f - 28.0f - w.Mode()->GetElapsedTime(), {neutral, finnish});
    anna->SetPosition(500.0f, 500.0f);
    Frames(w, 5.0f, {neutral, finnish});
    EXPECT_GT(neutral->GetProgress(), 0.4f);
    Frames(w, 5.0f, {neutral, finnish});
    EXPECT_TRUE(w.Mode()->IsGameOver());
    EXPECT_EQ(neutral->GetProgress(), 0.0f);
    EXPECT_EQ(neutral->GetTeam(), -1);
}
