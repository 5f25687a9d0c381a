// A king-of-the-hill match through the real handlers, played to its time
// limit: each client makes the level's flag a hill flag of its own and sees
// it taken, the round won and the flag start over as the server does.
#include "HandlerMatch.h"

#include "game/world/modes/KingOfTheHill.h"
#include "game/world/modes/MissionItemFlag.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/state/WorldServices.h"

namespace StateTest {
namespace {

constexpr int kHillFlag = 28835840; // "white flag"

} // namespace

TEST_F(HandlerMatch, HillMatchPlaysAlikeOnServerAndClientsOverLoopback)
{
    WriteTestLevel("r_koh.lvl", 20, 15, u"Hill", 2, {{kHillFlag, 300, 200, 0}});
    game_->Options().AddMapCycleLevel(2, u"levels/r_koh.lvl");
    game_->Options().SetServerTimeLimit(1);
    ASSERT_NO_FATAL_FAILURE(Serve(2));
    auto* serverMode = dynamic_cast<KingOfTheHill*>(game_->GetGameMode());
    ASSERT_NE(serverMode, nullptr);
    MissionItemFlag* serverFlag = FirstObject<MissionItemFlag>();
    ASSERT_NE(serverFlag, nullptr);
    Player* players[2] = {Server(0), Server(1)};
    // True when every client's hill flag and mode pass the check.
    auto clientsSee = [&](const std::function<bool(MissionItemFlag*, KingOfTheHill*)>& check) {
        bool seen = true;
        for (int i = 0; i < 2; ++i)
            seen = seen && OnPeer<bool>(i, [&] {
                       MissionItemFlag* flag = FirstObject<MissionItemFlag>();
                       return flag && check(flag, static_cast<KingOfTheHill*>(Services().game->GetGameMode()));
                   });
        return seen;
    };

    // The first client's overlays: the bars and the pictures on the screen.
    auto overlays = [&] {
        return OnPeer<std::vector<size_t>>(0, [&] {
            RecordingRenderer recording;
            IRenderer* was = Services().renderer;
            GameSystem& client = *peers_[0].game;
            client.SetRenderer(&recording);
            client.DrawLightsAndOverlays();
            client.SetRenderer(was);
            return std::vector<size_t>{recording.Named("FillQuad").size(), recording.Named("DrawScreenQuad").size()};
        });
    };
    const std::vector<size_t> idle = overlays();

    float cx, cy;
    serverFlag->GetCentre(&cx, &cy);
    players[1]->SetPosition(cx, cy + 30.0f);
    EXPECT_TRUE(Run(4.0f, [&] {
        return clientsSee([&](MissionItemFlag* f, KingOfTheHill*) {
            return f->GetProgress() > 0.2f && f->GetCapturer() == players[1]->GetNetworkId();
        });
    }));
    EXPECT_EQ(overlays(), (std::vector<size_t>{idle[0] + 1, idle[1]})) << "no capture bar under the flag";
    ASSERT_TRUE(Run(12.0f, [&] { return serverMode->GetRoundWinner() == 7; }));
    EXPECT_TRUE(Run(2.0f, [&] {
        return clientsSee([](MissionItemFlag* f, KingOfTheHill* m) {
            return f->IsOwned() && f->GetTeam() == 7 && m->GetRoundWinner() == 7;
        });
    }));
    players[1]->SetPosition(40.0f, 40.0f);
    ASSERT_TRUE(Run(6.0f, [&] { return serverMode->GetRoundWinner() == -1; }));
    EXPECT_TRUE(Run(2.0f, [&] {
        return clientsSee(
            [](MissionItemFlag* f, KingOfTheHill* m) { return f->GetTeam() == -1 && m->GetRoundWinner() == -1; });
    }));

    // The time runs out alike everywhere; then the level starts again.
    EXPECT_TRUE(
        Run(50.0f, [&] { return clientsSee([](MissionItemFlag*, KingOfTheHill* m) { return m->IsGameOver(); }); }));
    EXPECT_TRUE(Run(25.0f, [&] { return !game_->GetGameMode()->IsGameOver(); }));
}

} // namespace StateTest
