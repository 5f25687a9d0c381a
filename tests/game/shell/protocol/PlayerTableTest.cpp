// The player table, join acceptance, the leading team and chat.
#include "FakeRoster.h"
#include "MemoryConnection.h"
#include "game/world/net/GameMessage.h"
#include "game/world/settings/GameOptions.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace {

TEST(PlayerTable, SlotsClaimClampAndCut)
{
    RecordingHandler h;
    PlayerSlot* a = h.GetOrAddPlayerSlot(5);
    ASSERT_NE(a, nullptr);
    // The slot's position, clamped value and team, and how many players count.
    auto slot = [&] { return std::make_tuple(a->x, a->y, int(a->value), a->team, h.CountPlayers()); };
    EXPECT_EQ(slot(), std::make_tuple(0.0f, 0.0f, 0, PlayerSlot::kNoTeam, 0));
    h.UpdatePlayer(5, 10.0f, 20.0f, 12000, 0, nullptr);
    EXPECT_EQ(h.GetOrAddPlayerSlot(5), a);
    EXPECT_EQ(slot(), std::make_tuple(10.0f, 20.0f, 9999, 0, 1));
    h.UpdatePlayer(5, -1000.0f, 30.0f, -1, 7, nullptr); // position only
    EXPECT_EQ(slot(), std::make_tuple(10.0f, 30.0f, 9999, 0, 1));
    h.UpdatePlayer(5, -1000.0f, -1000.0f, -5, -1, nullptr);
    EXPECT_EQ(slot(), std::make_tuple(10.0f, 30.0f, 0, PlayerSlot::kNoTeam, 0));

    std::u16string longName(70, u'z');
    h.AddPlayer(6, longName.c_str(), nullptr);
    EXPECT_EQ(h.GetPlayerName(6) + (u"|" + std::u16string(h.GetPlayerName(99))), longName.substr(0, 63) + u"|Unknown");

    for (int id = 1000; id < 1062; ++id)
        ASSERT_NE(h.GetOrAddPlayerSlot(id), nullptr);
    EXPECT_EQ(h.GetOrAddPlayerSlot(2000), nullptr);
    EXPECT_TRUE(h.RemovePlayer(1000) && !h.RemovePlayer(1000));
    EXPECT_NE(h.GetOrAddPlayerSlot(2000), nullptr);
}

// The standings a mode reads, whole: the leading team (equal leaders hand
// it to the best players below them), the top frags, each team's frags
// (none below zero), captures, players and living players, each row's
// figures.
TEST(PlayerTable, StandingsCountEachTeamAndBreakTiesBelowTheLeaders)
{
    struct Entry {
        int team, frags, captures;
        float health;
    };
    const struct Case {
        std::vector<Entry> players;
        const char* standings;
    } cases[] = {
        {{}, "lead -1 top 0 | 0: 0 0 0 0 | 7: 0 0 0 0"},
        {{{0, 10, 1, 100}, {0, 8, 2, 0}, {7, 10, 0, 1}},
         "lead 0 top 10 | 0: 18 3 2 1 | 7: 10 0 1 1 | 1 0 10 1 10 | 2 0 8 2 20 | 3 7 10 0 30"},
        {{{0, 10, 0, 50}, {7, 10, 4, 50}, {7, 9, 0, 50}},
         "lead 7 top 10 | 0: 10 0 1 1 | 7: 19 4 2 2 | 1 0 10 0 10 | 2 7 10 4 20 | 3 7 9 0 30"},
        {{{0, 5, 0, 100}, {7, 5, 0, 100}}, "lead -1 top 5 | 0: 5 0 1 1 | 7: 5 0 1 1 | 1 0 5 0 10 | 2 7 5 0 20"},
        {{{0, 1, 0, 100}}, "lead 0 top 1 | 0: 1 0 1 1 | 7: 0 0 0 0 | 1 0 1 0 10"},
        {{{7, -2, 1, 100}, {7, 1, 0, 100}}, "lead 7 top 1 | 0: 0 0 0 0 | 7: 1 1 2 2 | 1 7 -2 1 10 | 2 7 1 0 20"},
        {{{7, -2, 0, 100}}, "lead 7 top 0 | 0: 0 0 0 0 | 7: 0 0 1 1 | 1 7 -2 0 10"},
    };
    for (const Case& c : cases) {
        RecordingHandler h;
        FakeRoster roster;
        h.SetRoster(&roster);
        int32_t id = 1;
        for (const Entry& p : c.players) {
            FakePlayer* fake = roster.Add(id, p.team, p.frags, p.health);
            fake->figures.captures = p.captures, fake->figures.rank = id * 10;
            h.AddPlayer(id, u"p", nullptr);
            h.UpdatePlayer(id++, -1000.0f, -1000.0f, 0, p.team, nullptr);
        }
        std::string text = "lead " + std::to_string(h.GetLeadingTeam()) + " top " + std::to_string(h.GetTopFrags());
        auto add = [&](std::string head, std::initializer_list<int> values) {
            text += " | " + head;
            for (int v : values)
                text += " " + std::to_string(v);
        };
        for (int team : {0, 7})
            add(std::to_string(team) + ":", {h.GetTeamFrags(team), h.GetTeamCaptures(team), h.CountTeamPlayers(team),
                                             h.CountLivingTeamPlayers(team)});
        for (int n = 0; n < h.CountPlayers(); ++n)
            add(std::to_string(h.GetPlayerIdAt(n)),
                {h.GetPlayerTeamAt(n), h.GetPlayerFragsAt(n), h.GetPlayerCapturesAt(n), h.GetPlayerRankAt(n)});
        EXPECT_EQ(text, c.standings);
    }
}

TEST(PlayerTable, JoinTellsTheClientItsIdOrDropsIt)
{
    RecordingHandler h;
    FakeRoster roster;
    EXPECT_EQ(h.GetPlayerFrags(3) + h.GetPlayerTeam(3), 0) << "a handler without its roster knows nobody";
    h.SetRoster(&roster);
    MemoryConnection link;
    GamePacket join;
    GameMessages::WriteJoin(join, u"acc", u"Alice", 1);
    Player* alice = h.HandleJoinMessage(&join, &link);
    ASSERT_NE(alice, nullptr);
    // Moving relative, bound to the link, told its id, listed by name without a team.
    EXPECT_EQ(std::make_tuple(AsFake(alice)->relativeMoving, link.player == AsFake(alice), roster.modeInfos, link.sent,
                              h.GetOrAddPlayerSlot(100)->team, std::u16string(h.GetPlayerName(100))),
              std::make_tuple(true, true, 1, std::vector<uint8_t>{3, 0, 4, 0, 100, 0, 0, 0}, PlayerSlot::kNoTeam,
                              std::u16string(u"Alice")));

    // The host joins without a connection; a lost PlayerId drops the client.
    EXPECT_NE(h.AcceptJoin(nullptr, u"Host", ""), nullptr);
    EXPECT_EQ(h.GetLocalPlayerId(), 101);
    MemoryConnection full;
    full.sendSpace = 0;
    EXPECT_NE(h.AcceptJoin(&full, u"Carl", ""), nullptr);
    EXPECT_EQ(full.state, MPAPI::IConnection::kClosed);
}

TEST(PlayerTable, ChatAndOperatorCommands)
{
    RecordingHandler h;
    FakeRoster roster;
    GameOptions options;
    options.AddOperator(u"Op");
    options.SetOperatorAccount(0, 5);
    h.SetRoster(&roster);
    h.SetOptions(&options);
    std::vector<std::u16string> commands;
    h.SetCommandRunner([&](const char16_t* line) { commands.push_back(line); });
    FakeScores opAccount(5);
    Player* op = h.AcceptJoin(nullptr, u"Op", "");
    AsFake(op)->scores = &opAccount;
    Player* guest = h.AcceptJoin(nullptr, u"Guest", "");
    AsFake(guest)->figures.team = 7;

    h.HandleChat(u"!kick Guest", op, false);
    h.HandleChat(u"!kick Op", guest, false);
    h.HandleChat(u"hello", guest, true);
    h.HandleChat(u"lost", nullptr, true);
    std::vector<std::tuple<std::u16string, int, bool>> said;
    for (const SentText& b : h.broadcasts)
        said.emplace_back(b.text, b.team, b.teamOnly);
    EXPECT_EQ(said, (decltype(said){{u"<Guest> !kick Op", -1, false}, {u"<Guest> hello", 7, true}}));

    // Nobody can join as "op" while Op plays, so the operator's name stays his.
    EXPECT_EQ(h.AcceptJoin(nullptr, u"OP", ""), nullptr);

    // An entry bound to an account: the name alone is not enough.
    options.AddOperator(u"Boss");
    options.SetOperatorAccount(1, 77);
    Player* impostor = h.AcceptJoin(nullptr, u"Boss", "");
    h.HandleChat(u"!ban A", impostor, false);
    h.RemovePlayer(AsFake(impostor)->id);
    FakeScores wrong(5), right(77);
    Player* boss = h.AcceptJoin(nullptr, u"Boss", "");
    AsFake(boss)->scores = &wrong;
    h.HandleChat(u"!ban B", boss, false);
    AsFake(boss)->scores = &right;
    h.HandleChat(u"!ban C", boss, false);
    EXPECT_EQ(commands, (std::vector<std::u16string>{u"kick Guest", u"ban C"}));

    // From the wire: control characters never reach the line.
    GamePacket chat;
    GameMessages::WriteFlaggedText(chat, GameMessage::Chat, 0, u"a\x1b[2Jb");
    h.HandleChatMessage(&chat, guest);
    EXPECT_EQ(h.broadcasts.back().text, u"<Guest> a[2Jb");
    // A line with no text (or only what is not text) is no chat line.
    const size_t before = h.broadcasts.size();
    for (const char16_t* text : {u"", u"\x1b\x07"}) {
        GameMessages::WriteFlaggedText(chat, GameMessage::Chat, 0, text);
        h.HandleChatMessage(&chat, guest);
    }
    EXPECT_EQ(h.broadcasts.size(), before);
}

TEST(PlayerTable, ClientTableMessagesSetEachFieldOfTheSlot)
{
    RecordingHandler h;
    GamePacket p;
    auto take = [&] { EXPECT_TRUE(h.HandleTableMessage(&p)); };
    auto slot = [&](int i) {
        const PlayerSlot* s = h.GetSlot(i);
        return std::make_tuple(s->id, std::u16string(s->name), s->x, s->y, int(s->value), s->team);
    };
    GameMessages::WritePlayerEntry(p, 0, u"ghost");
    take();
    EXPECT_EQ(slot(0), std::make_tuple(0, std::u16string(), 0.0f, 0.0f, 0, int(PlayerSlot::kNoTeam)));
    GameMessages::WritePlayerEntry(p, 1, u"Ann");
    take();
    GameMessages::WritePlayerEntry(p, 1, u"Anna");
    take();
    GameMessages::SlotRecord r[2];
    r[0].id = 1, r[0].value = 40, r[0].team = 7, r[1].id = 13, r[1].value = 50, r[1].team = 0;
    GameMessages::WritePlayerTable(p, r, 2);
    take();
    EXPECT_EQ(slot(0), std::make_tuple(1, std::u16string(u"Anna"), 0.0f, 0.0f, 40, 7));
    EXPECT_EQ(slot(1), std::make_tuple(13, std::u16string(), 0.0f, 0.0f, 50, 0));
    // The teams count from the table: a client has not every player object.
    // Rows read by place, past the last as nobody's; the scores, with no
    // player object behind a row, as 0.
    std::vector<std::tuple<int, std::u16string, int, int, int, int>> rows;
    for (int n = 0; n < 3; ++n)
        rows.emplace_back(h.GetPlayerIdAt(n), h.GetPlayerNameAt(n), h.GetPlayerTeamAt(n), h.GetPlayerFragsAt(n),
                          h.GetPlayerCapturesAt(n), h.GetPlayerRankAt(n));
    EXPECT_EQ(rows, (decltype(rows){{1, u"Anna", 7, 0, 0, 0}, {13, u"", 0, 0, 0, 0}, {-1, u"Unknown", 0, 0, 0, 0}}));
    EXPECT_EQ(std::make_tuple(h.CountPlayers(), h.CountTeamPlayers(7), h.CountTeamPlayers(0)),
              std::make_tuple(2, 1, 1));

    GameMessages::WritePlayerSlotUpdate(p, 1, 60, 8);
    take();
    EXPECT_EQ(slot(0), std::make_tuple(1, std::u16string(u"Anna"), 0.0f, 0.0f, 60, 8));
    // Without its team field the team is 65535.
    p.Begin(uint16_t(GameMessage::PlayerSlotUpdate));
    p.Write32(13);
    p.Write16(70);
    take();
    EXPECT_EQ(slot(1), std::make_tuple(13, std::u16string(), 0.0f, 0.0f, 70, 65535));

    // Positions and pings; an id not yet known claims a slot without a team.
    r[0].x = 10.5f, r[0].y = 20.0f, r[0].value = 12000;
    r[1].id = 14, r[1].x = -1000.0f, r[1].y = -1000.0f, r[1].value = 5;
    GameMessages::WritePlayerStatus(p, r, 2);
    take();
    EXPECT_EQ(slot(0), std::make_tuple(1, std::u16string(u"Anna"), 10.5f, 20.0f, 9999, 8));
    EXPECT_EQ(slot(2), std::make_tuple(14, std::u16string(), -1000.0f, -1000.0f, 5, int(PlayerSlot::kNoTeam)));
    // A position that is no number is none; a record without an id is no one's.
    r[0].x = std::numeric_limits<float>::quiet_NaN(), r[1].id = 0, r[1].x = 77.0f;
    GameMessages::WritePlayerStatus(p, r, 2);
    take();
    EXPECT_EQ(h.GetSlot(0)->x, -1000.0f);
    for (int i = 3; i < MultiplayerHandler::kSlotCount; ++i)
        ASSERT_EQ(h.GetSlot(i)->x, 0.0f) << i;

    GameMessages::WritePlayerRemoved(p, 1);
    take();
    EXPECT_EQ(std::make_pair(h.GetSlot(0)->id, h.CountPlayers()), std::make_pair(0, 1));
    GameMessages::WriteNotice(p, u"n");
    EXPECT_FALSE(h.HandleTableMessage(&p));
}

} // namespace
