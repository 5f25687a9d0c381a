#include "FlagLevel.h"

#include "engine/net/FieldLayout.h"
#include "game/world/modes/KingOfTheHill.h"
#include "game/world/modes/MissionItemFlag.h"
#include "game/world/net/GameMessage.h"
#include "game/world/net/GamePacket.h"
#include "game/world/state/CameraPos.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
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
    // The flags placed, F Finnish, R Russian, B blank, and who holds the hill.
    const std::pair<const char*, int> cases[] = {{"", -1},   {"F", 0},   {"R", 7},   {"B", -1},  {"FF", 0},  {"RR", 7},
                                                 {"FR", -1}, {"RF", -1}, {"FB", -1}, {"RB", -1}, {"FRB", -1}};
    for (auto [flags, holder] : cases) {
        std::vector<MissionItemFlag*> made;
        for (const char* f = flags; *f; ++f) {
            const int id = *f == 'F' ? kFlagFin : *f == 'R' ? kFlagRus : kFlagBlank;
            made.push_back(Place<MissionItemFlag>(id, 100.0f * float(made.size() + 1), 100.0f));
            ASSERT_NE(made.back(), nullptr);
        }
        EXPECT_EQ(hill->FindHolder(), holder) << flags;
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
    // A capturer who has left the game captures nothing more.
    MPAPI::FieldLayout::WriteMember(flag, flag->GetFieldTable()[5], 12345u), flag->Update(0.1f);
    EXPECT_EQ(flag->GetCapturer(), 0);
    delete flag;
}

TEST(KingOfTheHill, HillHeldByTimeWinsRoundsUntilTheMatchIsOver)
{
    DrawnMode w(2);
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
    // After each run: time, each flag's team, owned, capturer and bar, the holder,
    // the round's winner, Anna's, Boris's and Vera's points, whether it is
    // over, where Anna and Boris stand, and the last thing said.
    std::string timeline;
    auto run = [&](float seconds) {
        Frames(w, seconds, {neutral, finnish});
        timeline += Util::Format("%.1f", w.Mode()->GetElapsedTime());
        for (MissionItemFlag* f : {neutral, finnish}) {
            const int by = f->GetCapturer();
            timeline += Util::Format(" flag %d %d %s %.3f", f->GetTeam(), int(f->IsOwned()),
                                     by == anna->GetNetworkId()    ? "Anna"
                                     : by == boris->GetNetworkId() ? "Boris"
                                     : by                          ? "?"
                                                                   : "-",
                                     f->GetProgress());
        }
        timeline += Util::Format(" holder %d winner %d points %d %d %d over %d at %g %g: ", hill->FindHolder(),
                                 hill->GetRoundWinner(), w.ScoresOf(anna).points, w.ScoresOf(boris).points,
                                 w.ScoresOf(vera).points, int(w.Mode()->IsGameOver()), anna->GetX(), boris->GetX()) +
                    Util::Narrow(w.server.messages.back()) + "\n";
    };
    run(0.0f);
    EXPECT_EQ(w.server.messages[0], u"Playing king of the hill");

    // Alone, half way in five seconds; one who steps in as he walks off
    // starts from nothing; an enemy at the flag loses it all.
    boris->SetPosition(540.0f, 460.0f);
    run(5.0f);
    boris->SetPosition(540.0f, 600.0f);
    anna->SetPosition(440.0f, 520.0f);
    run(0.1f);
    boris->SetPosition(540.0f, 460.0f);
    run(0.1f);
    anna->SetPosition(40.0f, 40.0f);
    // A player at his own team's flag starts nothing.
    run(10.0f);

    // With a team-mate a capture takes nine seconds; then Russia holds all.
    boris->SetPosition(110.0f, 510.0f);
    vera->SetPosition(90.0f, 490.0f);
    run(8.5f);
    CameraPos camera{20.0f, 10.0f}; // the bars stand where the camera sees them
    CameraPos* before = std::exchange(Services().camera, &camera);
    std::string drawn = w.Drawn();
    Services().camera = before;
    run(0.6f);
    EXPECT_EQ(w.ScoresOf(boris).objective, 5);
    // A client told of the win shows it five seconds while its clock runs on.
    KingOfTheHill view;
    view.Restart();
    w.game->SetActiveHandler(&w.client);
    w.Deliver(w.connections[0].get(), &view);
    const float told = view.GetTimeLeft();
    std::vector<long> seen{view.GetRoundWinner()};
    for (float dt : {5.0f, 0.1f})
        view.CheckLimits(dt),
            seen.insert(seen.end(), {view.GetRoundWinner(), std::lround((told - view.GetTimeLeft()) * 10)});
    // Of a team told, only Finland's or Russia's win shows.
    for (uint32_t team : {0u, 1u, 6u, 8u, 7u}) {
        GamePacket p;
        p.Begin(uint16_t(GameMessage::GameModeCapture)), p.Write32(team);
        seen.push_back(view.HandleMessage(nullptr, &p) ? view.GetRoundWinner() : -9);
    }
    EXPECT_EQ(seen, (std::vector<long>{7, 7, 50, -1, 51, 0, -1, -1, -1, 7}));
    w.game->SetActiveHandler(&w.server);
    TestSupport::ExpectMatchesGoldenText("game/world/modes/golden", "hill_hud", drawn + "==\n" + w.Drawn());

    // While the win shows no second one is scored and nothing is captured;
    // then the flags start over and everybody is placed anew.
    anna->SetPosition(500.0f, 500.0f);
    run(4.5f);
    run(0.6f);

    // The last twenty seconds count as over: nothing is captured.
    Frames(w, 120.0f - 28.0f - w.Mode()->GetElapsedTime(), {neutral, finnish});
    anna->SetPosition(500.0f, 500.0f);
    run(5.0f);
    run(5.0f);
    TestSupport::ExpectMatchesGoldenText("game/world/modes/golden", "hill_timeline", timeline);
    const bool over = w.Mode()->IsGameOver();
    w.Mode()->Restart(); // the level started again plays a match anew
    EXPECT_EQ(std::make_tuple(over, w.Mode()->IsGameOver(), hill->GetRoundWinner()), std::make_tuple(true, false, -1));
}
