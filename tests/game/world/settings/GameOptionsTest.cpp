/*
 * Tests GameOptions on its own, with no file involved. It covers the clamping in the setters, the
 * per-mode map cycle with its cursor and pending level, the ban and operator lists, and the
 * key-binding queries. Ban entries turn host text into a 32-bit address through a resolver that
 * can be replaced. FakeResolve knows only two hosts, so no answer depends on the network. The last
 * test walks the whole default binding table into a golden text.
 */
#include "game/world/settings/GameOptions.h"
#include "engine/core/StringKit.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A null pointer is mapped to "<null>" rather than used to build a string, so a getter that
// answers null still compares as a distinct value.
std::u16string S(const char16_t* s) { return s ? s : u"<null>"; }

// Unknown hosts resolve to 0; the "who:nowhere" ban below is expected to keep that 0 as its
// address.
uint32_t FakeResolve(const char16_t* host)
{
    std::u16string h = host;
    if (h == u"1.2.3.4")
        return 0x04030201u;
    if (h == u"gate") // a name only this resolver knows
        return 0x0700000Au;
    return 0;
}

} // namespace

// What each setter leaves: ports, lighting and upstream clamped, the fonts
// flag told apart from its default, texts cut to their room, bindings only
// inside the table.
TEST(GameOptionsTest, SetterClampsAndCuts)
{
    GameOptions o;
    std::vector<long> got;
    // Worked values: ports 0 and -5 become 1, 65536 becomes 65535 and 8000 is kept. After these,
    // lighting -1 becomes 0 and 3 becomes 2, and upstream -1 becomes 0.
    for (int port : {0, -5, 65536, 8000})
        o.SetServerPort(port), got.push_back(o.GetServerPort());
    for (int lighting : {-1, 3})
        o.SetServerLighting(lighting), got.push_back(o.GetServerLighting());
    o.SetServerUpstream(-1);
    got.insert(got.end(), {o.GetServerUpstream(), o.GetUseFonts()});
    // UseFonts reads 1 before any set, 2 once set to true and 0 once set to false, so an explicit
    // true can be told apart from the default.
    for (bool fonts : {true, false})
        o.SetUseFonts(fonts), got.push_back(o.GetUseFonts());
    const std::u16string longName(100, u'n'), longPath(3000, u'p');
    o.SetServerName(longName.c_str()), o.SetPlayerName(nullptr);
    o.SetScreenshotPath(longPath.c_str()), o.SetDefaultAddress(longPath.c_str());
    // Expected lengths: the server name is cut from 100 to 64, a null player name reads as empty,
    // the screenshot path is cut to 2047, and the 3000-character default address is kept whole.
    for (const char16_t* text : {o.GetServerName(), o.GetPlayerName(), o.GetScreenshotPath(), o.GetDefaultAddress()})
        got.push_back(long(S(text).size()));
    o.SetKeyBinding(37, 5), o.SetKeyBinding(-1, 5); // ignored, no write outside the table
    // Index 36 is accepted and 37 is not; binding -1 and binding 37 both read back as -1.
    o.SetKeyBinding(36, 5);
    got.insert(got.end(), {o.GetKeyBinding(-1), o.GetKeyBinding(37), o.GetKeyBinding(36), o.GetMovingMode()});
    EXPECT_EQ(got, (std::vector<long>{1, 1, 65535, 8000, 0, 2, 0, 1, 2, 0, 64, 0, 2047, 3000, -1, -1, 5, 0}));
}

TEST(GameOptionsTest, MapCycleOrder)
{
    GameOptions o;
    // A mode with no entries answers the built-in default level.
    EXPECT_EQ(S(o.NextMapCycleLevel(1)), u"levels/tdm_riotcity.lvl");
    o.AddMapCycleLevel(1, u"A");
    o.AddMapCycleLevel(2, u"B");
    o.AddMapCycleLevel(1, u"C");
    EXPECT_EQ(o.GetMapCycleCount(1), 2);
    // The last asks a mode without entries.
    EXPECT_EQ((std::vector<std::u16string>{S(o.GetMapCycleLevel(1, 1)), S(o.GetMapCycleLevel(1, 2)),
                                           S(o.NextMapCycleLevel(1)), S(o.NextMapCycleLevel(1)),
                                           S(o.NextMapCycleLevel(1)), S(o.NextMapCycleLevel(3))}),
              (std::vector<std::u16string>{u"C", u"", u"A", u"C", u"A", u"levels/tdm_riotcity.lvl"}));

    // A pending level is answered by the next call only; the call after that returns to the cycle.
    o.SetNextMapCycleLevel(1, u"C");
    const char16_t* pending = o.NextMapCycleLevel(1);
    EXPECT_EQ(S(pending), u"C"); // still valid after the pending level was cleared
    EXPECT_EQ(S(o.NextMapCycleLevel(1)), u"A");

    EXPECT_EQ(o.FindMapCycleLevel(0, u"nothing"), nullptr);
    EXPECT_EQ(S(o.NextMapCycleLevel(1)), u"A"); // cursor back at 0

    // Only mode 1 is removed; the single B entry of mode 2 stays.
    o.RemoveMapCycleMode(1);
    EXPECT_EQ(std::make_pair(o.GetMapCycleCount(1), o.GetMapCycleCount(2)), std::make_pair(0, 1));
    EXPECT_EQ(S(o.NextMapCycleLevel(2)), u"B"); // cursor past the shortened list wraps
    o.ClearMapCycle();
    EXPECT_EQ(o.GetMapCycleCount(2), 0);
}

TEST(GameOptionsTest, BansAndOperators)
{
    GameOptions o;
    o.SetAddressResolver(FakeResolve);
    // A bare host gets an empty name, and with a colon the name is everything before the last
    // colon. A host the resolver does not know still adds an entry, with address 0.
    o.AddBanEntry(u"1.2.3.4");
    o.AddBanEntry(u"Evil:gate");
    o.AddBanEntry(u"a:b:1.2.3.4"); // the last colon splits
    o.AddBanEntry(u"who:nowhere");
    using Bans = std::vector<std::pair<std::u16string, uint32_t>>;
    auto bans = [&o] {
        Bans all;
        for (int i = 0; i < o.GetBanCount(); ++i)
            all.push_back({S(o.GetBanName(i)), o.GetBanAddress(i)});
        return all;
    };
    EXPECT_EQ(bans(), (Bans{{u"", 0x04030201u}, {u"Evil", 0x0700000Au}, {u"a:b", 0x04030201u}, {u"who", 0u}}));
    EXPECT_EQ(S(o.GetBanName(9)), u"");
    // Ban names are matched without regard to case, so "eVIL" removes the "Evil" entry.
    o.RemoveBan(u"eVIL");
    EXPECT_EQ(bans(), (Bans{{u"", 0x04030201u}, {u"a:b", 0x04030201u}, {u"who", 0u}}));

    o.AddOperator(u"Boss");
    // Duplicate operators are kept. IsOperator and RemoveOperator both match case exactly.
    o.AddOperator(u"Boss");
    EXPECT_TRUE(o.IsOperator(u"Boss"));
    EXPECT_FALSE(o.IsOperator(u"boss"));
    o.RemoveOperator(u"boss");
    EXPECT_EQ(o.GetOperatorCount(), 2);
    o.RemoveOperator(u"Boss"); // the first only
    EXPECT_EQ(o.GetOperatorCount(), 1);
    EXPECT_TRUE(o.IsOperator(u"Boss"));
}

// No resolver is set here, so the built-in one parses the dotted quad and puts the first number in
// the lowest byte.
TEST(GameOptionsTest, RealResolverTakesDottedQuads)
{
    GameOptions o;
    o.AddBanEntry(u"x:192.168.1.20");
    ASSERT_EQ(o.GetBanCount(), 1);
    EXPECT_EQ(o.GetBanAddress(0), 192u | 168u << 8 | 1u << 16 | 20u << 24);
}

// IsKeyBound(binding, key) asks whether key is taken by some binding. Bindings 30 and 35 may share
// a key: each answers false for the other's key 500 or 501, yet binding 1 sees 501 as taken.
// Binding 0's own key 502 is also reported as taken.
TEST(GameOptionsTest, IsKeyBoundLetsQuitAndExitAdminShare)
{
    GameOptions o;
    EXPECT_TRUE(o.IsKeyBound(0, 27)); // Escape is bound
    o.SetKeyBinding(30, 500), o.SetKeyBinding(35, 501), o.SetKeyBinding(0, 502);
    // Its own binding counts; the first action's too.
    EXPECT_EQ((std::vector<bool>{o.IsKeyBound(30, 501), o.IsKeyBound(35, 500), o.IsKeyBound(30, 500),
                                 o.IsKeyBound(1, 501), o.IsKeyBound(1, 777), o.IsKeyBound(1, 502)}),
              (std::vector<bool>{false, false, true, true, false, true}));
}

TEST(GameOptionsTest, IsActionDownPairsModifiersAndFallsBack)
{
    GameOptions o;
    FakeInput input;
    EXPECT_FALSE(o.IsActionDown(nullptr, 3));
    // Binding 40 is expected to count as not down, as does a null input.
    EXPECT_FALSE(o.IsActionDown(&input, 40));

    // Bound to a right-hand modifier, the left-hand one counts too.
    for (auto [binding, right, left] : {std::tuple{20, 307, 308}, {21, 303, 304}, {22, 305, 306}}) {
        o.SetKeyBinding(binding, right);
        input.keys = {left};
        EXPECT_TRUE(o.IsActionDown(&input, binding)) << binding;
    }
    // Unbound with nothing to fall back on, no key is read.
    o.SetKeyBinding(23, -1);
    // The read log is cleared so this check sees only the keys read by this call.
    input.keysRead.clear();
    EXPECT_FALSE(o.IsActionDown(&input, 23));
    EXPECT_TRUE(input.keysRead.empty());

    // The whole default table: each binding's key, the keys that press it,
    // and what counts while it is unbound.
    auto keys = [&](int binding) {
        std::string by;
        input.actions = {}, input.buttons = {};
        for (int k = 0; k < 1100; ++k)
            if (input.keys = {k}, GameOptions().IsActionDown(&input, binding))
                by += " " + std::to_string(k);
        return input.keys = {}, by;
    };
    // Unbinds the binding, then probes mouse buttons and actions 0 to 63 in turn and reports the
    // first one that presses it.
    auto fallback = [&](int binding) {
        o.SetKeyBinding(binding, -1);
        for (int v = 0; v < 64; ++v) {
            input.buttons = {v}, input.actions = {};
            if (o.IsActionDown(&input, binding))
                return "mouse button " + std::to_string(v);
            input.buttons = {}, input.actions = {v};
            if (o.IsActionDown(&input, binding))
                return "action " + std::to_string(v);
        }
        return std::string("nothing");
    };
    std::string table;
    for (int b = 0; b < kKeyBindingCount; ++b)
        table += Util::Narrow(GetKeyBindingInfo(b)->element) + " " + std::to_string(GameOptions().GetKeyBinding(b)) +
                 ", pressed by" + keys(b) + ", unbound " + fallback(b) + "\n";
    TestSupport::ExpectMatchesGoldenText("game/world/settings/golden", "key_bindings", table);
}
