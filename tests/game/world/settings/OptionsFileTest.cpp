/*
 * Tests ReadOptionsFile and WriteOptionsFile against a game.opt file inside a temporary directory,
 * which the fixture makes the working directory. Settings flattens every getter of a GameOptions
 * into lines, so one string can pin the whole state for a golden text, a round trip or a
 * comparison with defaults. Reads go through OfflineResolve, so ban hosts never reach the network.
 * Writes are checked to leave no game.opt.tmp behind and, when they fail, to keep the old file
 * untouched. Most inputs are also saved as fuzz seeds.
 */
#include "game/world/settings/OptionsFile.h"
#include "engine/core/StringKit.h"
#include "engine/files/FileManager.h"
#include "game/world/settings/GameOptions.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <cfloat>
#include <cstring>

#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>

using TestSupport::ReadAll;
using TestSupport::WriteAll;

namespace {

const char kGolden[] = "game/world/settings/golden";

// Every setting as its getter answers, one a line.
std::string Settings(GameOptions& o)
{
    std::ostringstream s;
    auto t = [](const char16_t* text) { return "'" + Util::Narrow(text) + "'"; };
    s << std::setprecision(9) << "player " << t(o.GetPlayerName()) << "\nwindowed " << o.GetWindowed() << "\nvsync "
      << o.GetVSync() << "\nbrightness " << o.GetBrightness() << "\nscreenshots " << t(o.GetScreenshotPath())
      << "\nlights " << o.GetRenderLights() << "\nblending " << o.GetFloorBlending() << "\nobject shadows "
      << o.GetRenderObjShadow() << "\nwall shadows " << o.GetRenderEnvShadow() << "\nfonts " << o.GetUseFonts()
      << "\nvolume " << o.GetMasterVolume() << "\nmoving " << o.GetMovingMode() << "\n";
    for (int i = 0; i < kKeyBindingCount; ++i)
        s << Util::Narrow(GetKeyBindingInfo(i)->element) << " " << o.GetKeyBinding(i) << "\n";
    s << "address " << t(o.GetDefaultAddress()) << "\nport " << o.GetServerPort() << "\nupstream "
      << o.GetServerUpstream() << "\nuploading " << o.GetServerUploading() << "\nserver " << t(o.GetServerName())
      << "\nlevel " << t(o.GetServerLevel()) << "\nmode " << o.GetServerMode() << "\nlighting " << o.GetServerLighting()
      << "\nplayers " << o.GetServerMaxPlayers() << "\nbalanced " << o.GetServerBalanced() << "\nfrags "
      << o.GetServerFragLimit() << "\nteam frags " << o.GetServerTeamFragLimit() << "\nminutes "
      << o.GetServerTimeLimit() << "\nlocked " << o.GetServerLocked() << "\npassword " << t(o.GetServerPassword())
      << "\ninfo file " << t(o.GetServerInfoFile()) << "\nmaster " << t(o.GetUpdaterString()) << "\n";
    // Only modes 0 to 99 are listed, matching the range of modes the file keeps.
    for (int mode = 0; mode < 100; ++mode)
        for (int i = 0; i < o.GetMapCycleCount(mode); ++i)
            s << "cycle " << mode << " " << t(o.GetMapCycleLevel(mode, i)) << "\n";
    for (int i = 0; i < o.GetBanCount(); ++i)
        s << "ban " << t(o.GetBanName(i)) << " " << std::hex << o.GetBanAddress(i) << std::dec << "\n";
    for (int i = 0; i < o.GetOperatorCount(); ++i)
        s << "operator " << t(o.GetOperator(i)) << " " << o.GetOperatorAccount(i) << "\n";
    return s.str();
}

uint32_t OfflineResolve(const char16_t* host)
{
    // Dotted quads only: hostile files must not reach the network.
    unsigned a, b, c, d;
    std::string h(Util::Narrow(host));
    char tail;
    if (std::sscanf(h.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return 0;
    return a | b << 8 | c << 16 | d << 24;
}

class OptionsFileTest : public ::testing::Test {
protected:
    // cd_ is declared after dir_, so the directory exists before the working directory moves into
    // it.
    OptionsFileTest() : cd_(dir_.Path()) {}

    // The master text is written as the updater string, which Settings prints as "master"; the raw
    // bytes are read back for exact comparison.
    std::string Written(GameOptions& o, const char16_t* master = nullptr)
    {
        EXPECT_TRUE(WriteOptionsFile(&files_, &o, master));
        auto bytes = ReadAll(dir_.File("game.opt"));
        return std::string(bytes.begin(), bytes.end());
    }

    bool Load(GameOptions& o, const std::string& content, IAudio* audio = nullptr)
    {
        WriteAll(dir_.File("game.opt"), content.data(), content.size());
        // The offline resolver must be set before reading, since ban entries are resolved while
        // the file is read.
        o.SetAddressResolver(OfflineResolve);
        return ReadOptionsFile(&files_, &o, audio);
    }

    // Entries of the game folder: a failed write leaves no temporary behind.
    int FolderCount()
    {
        int n = 0;
        DIR* d = opendir(dir_.Path().c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            n += e->d_name[0] != '.' || (e->d_name[1] != 0 && e->d_name[1] != '.');
        if (d)
            closedir(d);
        return n;
    }

    TestSupport::TempDir dir_;
    TestSupport::ScopedChdir cd_;
    FileManager files_;
};

// Answers "<missing>" when open is absent; when close is absent, find yields npos and the rest of
// the string is returned.
std::string Between(const std::string& s, const std::string& open, const std::string& close)
{
    size_t a = s.find(open);
    if (a == std::string::npos)
        return "<missing>";
    a += open.size();
    return s.substr(a, s.find(close, a) - a);
}

} // namespace

// Reading the written defaults back must reproduce every setting, and no temporary file may
// remain.
TEST_F(OptionsFileTest, DefaultsWriteTheGoldenFile)
{
    GameOptions o;
    const std::string written = Written(o);
    TestSupport::ExpectMatchesGoldenText(kGolden, "defaults_written", written);
    TestSupport::ExpectMatchesGoldenText(kGolden, "defaults", Settings(o));
    TestSupport::WriteFuzzSeed("options_file", "defaults.opt", written.data(), written.size());
    GameOptions back;
    ASSERT_TRUE(Load(back, written));
    EXPECT_EQ(Settings(back), Settings(o));
    EXPECT_FALSE(files_.FileExists(u"game.opt.tmp"));
}

TEST_F(OptionsFileTest, MissingOrEmptyFileKeepsDefaults)
{
    GameOptions o;
    // A missing file and an empty file both read as false and leave the port at its default of
    // 8887.
    EXPECT_EQ((std::vector<int>{ReadOptionsFile(&files_, &o, nullptr), Load(o, ""), o.GetServerPort()}),
              (std::vector<int>{false, false, 8887}));
}

TEST_F(OptionsFileTest, EverySettingSurvivesReadWriteRead)
{
    GameOptions a;
    a.SetWindowed(true);
    a.SetVSync(false);
    a.SetBrightness(0.8125f);
    a.SetScreenshotPath(u"shots/a<b>&c");
    a.SetRenderLights(false);
    a.SetFloorBlending(false);
    a.SetRenderObjShadow(false);
    a.SetRenderEnvShadow(false);
    a.SetUseFonts(true);
    a.SetMasterVolume(0.5f);
    a.SetMovingMode(1);
    // kUnwrittenBinding is skipped because it is not written. The values 400 + i are all distinct,
    // so bindings that get swapped or lost would show.
    for (int i = 0; i < kKeyBindingCount; ++i)
        if (i != kUnwrittenBinding)
            a.SetKeyBinding(i, 400 + i);
    a.SetDefaultAddress(u"10.1.2.3:8887");
    // Names holding markup characters and quotes check that values survive escaping on write and
    // unescaping on read.
    a.SetServerName(u"R&D </servername> \"quoted\"");
    a.SetServerLevel(u"levels/ctf_x.lvl");
    a.SetServerMode(2);
    a.SetServerLighting(1);
    a.SetServerMaxPlayers(12);
    a.SetServerBalanced(false);
    a.SetServerFragLimit(-4);
    a.SetServerTeamFragLimit(2147483647);
    a.SetServerTimeLimit(20);
    a.SetServerLocked(true);
    a.SetServerPassword(u"p<w");
    a.SetServerInfoFile(u"/tmp/status.txt");
    a.SetServerPort(27015);
    a.SetServerUpstream(512);
    a.SetServerUploading(false);
    a.AddMapCycleLevel(0, u"levels/a.lvl");
    a.AddMapCycleLevel(2, u"levels/k&<.lvl");
    a.AddMapCycleLevel(0, u"levels/b.lvl");
    a.AddMapCycleLevel(99, u"levels/z.lvl");
    a.AddMapCycleLevel(100, u"levels/past.lvl"); // past the last mode the file keeps
    a.AddBan(u"", 0x04030201u);
    a.AddBan(u"nick:with:colons", 0x0700000Au);
    a.AddBan(u"<tag>", 0xFFFFFFFFu);
    a.AddOperator(u"Boss");
    a.AddOperator(u"a&b");
    a.SetOperatorAccount(1, 77);

    std::string first = Written(a, u"m");
    TestSupport::WriteFuzzSeed("options_file", "full.opt", first.data(), first.size());
    GameOptions b;
    ASSERT_TRUE(Load(b, first));
    // Writing b again with its own updater string must give byte for byte the first file, so
    // reading lost nothing.
    EXPECT_EQ(Written(b, b.GetUpdaterString()), first);
    TestSupport::ExpectMatchesGoldenText(kGolden, "changed_written", first);
    TestSupport::ExpectMatchesGoldenText(kGolden, "changed", Settings(b));
}

// Each file's damage as the reader reports it and every setting it leaves
// other than the defaults: numbers are clamped, refused or kept, names and
// words are matched exactly, and a number its setting cannot hold makes the
// file one that does not read whole.
TEST_F(OptionsFileTest, ReadingRules)
{
    const char* files[] = {
        "<serverport>0</serverport>", "<serverport>70000</serverport>",
        "<serverport>99999999999999999999999</serverport>", "<serverport>-99999999999999999999999</serverport>",
        "<serverport>abc</serverport>", "<serverport></serverport>", "<serverlighting>NIGHT</serverlighting>",
        "<serverlighting>night</serverlighting>", "<chatbutton>-1</chatbutton>", "<chatbutton>5</chatbutton>",
        "<unknown>5</unknown><chatbutton>6</chatbutton>", "<ChatButton>6</ChatButton>", "<zoombutton>77</zoombutton>",
        "<windowed>TRUE</windowed>", "<windowed>true</windowed>", "<usefonts>false</usefonts>",
        "<level>x</level><banplayer>1.2.3.4</banplayer><name>op</name>",
        "<mapcycle mode = \"3\"><level>x</level></mapcycle><level>y</level>",
        // A stray quote inside a tag hides the rest of the file from the reader.
        "<mapcycle mode=\"3><level>x</level></mapcycle><serverport>9</serverport>",
        "<servername>a\"b</servername><serverport>10</serverport>", "<brightness>nan</brightness>",
        "<brightness>inf</brightness>", "<brightness>1e999</brightness>", "<brightness>-1e999</brightness>",
        "<brightness>\t1e-999</brightness>", "<brightness>0.5</brightness>", "<mastervolume>+0.25</mastervolume>",
        "<serverport>12", " <serverport> +0080 </serverport><serverport></serverport>", "<servername>x</servername",
        "<brightness>dim</brightness>", "\n<throwgrenadebutton>2147483648</throwgrenadebutton>",
        "<serverupstream>-1</serverupstream>", "<servertimelimit>20 min</servertimelimit>", "<serverport/>\n",
        "<serverport><x>9</x></serverport>", "<bans>\n<banplayer>x</bans\n>", "\n<!-- open", "<?xml\n<serverport>9",
        "\xEF\xBB\xBF<serverport>13</serverport>", "<serverport>14</serverport>\x1f",
        // A declaration and comments are no damage.
        "<?xml version=\"1.0\"?>\r\n<!-- mine -->\r\n<serverport>11</serverport>\r\n"};
    GameOptions defaults;
    std::istringstream plain(Settings(defaults));
    std::vector<std::string> usual;
    for (std::string line; std::getline(plain, line);)
        usual.push_back(line);
    std::string read;
    for (const char* file : files) {
        WriteAll(dir_.File("game.opt"), file, std::strlen(file));
        GameOptions o;
        o.SetAddressResolver(OfflineResolve);
        std::string fault;
        const bool whole = ReadOptionsFile(&files_, &o, nullptr, u"game.opt", &fault);
        read += "==";
        // Control characters are spelled out so each case stays on one line of the golden text.
        for (const char* c = file; *c; ++c)
            read += *c == '\n'   ? "\\n"
                    : *c == '\r' ? "\\r"
                    : *c == '\t' ? "\\t"
                    : *c == 0x1f ? "\\x1f"
                                 : std::string(1, *c);
        read += "\n" + (whole ? "whole" : fault) + "\n";
        std::istringstream got(Settings(o));
        size_t n = 0;
        // Lines past the defaults' length, such as map cycle, ban or operator entries, are always
        // recorded.
        for (std::string line; std::getline(got, line); ++n)
            if (n >= usual.size() || line != usual[n])
                read += line + "\n";
        // The seed is named after the case's index in the array.
        TestSupport::WriteFuzzSeed("options_file", "rule_" + std::to_string(&file - files), file, std::strlen(file));
    }
    TestSupport::ExpectMatchesGoldenText(kGolden, "reading_rules", read);
}

// Every value the game writes reads back.
TEST_F(OptionsFileTest, ExtremesTheGameWritesReadBackWhole)
{
    GameOptions edge;
    edge.SetBrightness(-FLT_MAX);
    edge.SetMasterVolume(FLT_MAX);
    edge.SetKeyBinding(1, INT32_MIN);
    edge.SetServerPort(65535);
    edge.SetServerUpstream(INT32_MAX);
    edge.SetServerFragLimit(INT32_MIN);
    const std::string written = Written(edge);
    GameOptions back;
    EXPECT_TRUE(Load(back, written));
    EXPECT_EQ(Written(back), written);
}

TEST_F(OptionsFileTest, UseFontsAndZoomOnlyWrittenWhenTheyShould)
{
    GameOptions o;
    // The file sets usefonts to false and zoombutton to 77. The written file must keep false, yet
    // leave zoombutton out entirely.
    Load(o, "<usefonts>false</usefonts>\r\n<zoombutton>77</zoombutton>");
    std::string out = Written(o);
    EXPECT_EQ(Between(out, "<usefonts>", "</usefonts>"), "false");
    EXPECT_EQ(out.find("zoombutton"), std::string::npos);
}

TEST_F(OptionsFileTest, HighBytesComeBackUnchanged)
{
    std::string name = "<servername>";
    // The bytes 0x80 to 0xBF are expected to widen so that the first reads as 0xFF80, and the
    // written name must carry the same bytes back.
    for (int b = 0x80; b < 0x80 + 64; ++b)
        name += char(b);
    name += "</servername>";
    GameOptions o;
    ASSERT_TRUE(Load(o, name));
    EXPECT_EQ(o.GetServerName()[0], char16_t(0xFF80));
    std::string out = Written(o);
    EXPECT_EQ("<servername>" + Between(out, "<servername>", "</servername>") + "</servername>", name);
}

TEST_F(OptionsFileTest, MasterVolumeGoesToTheAudio)
{
    GameOptions o;
    FakeAudio audio;
    // The volume read from the file is expected to reach the audio exactly once.
    EXPECT_TRUE(Load(o, "<mastervolume>0.25</mastervolume>", &audio));
    EXPECT_EQ(audio.volumes, std::vector<float>{0.25f});
}

TEST_F(OptionsFileTest, FailedWriteKeepsTheOldFile)
{
    const std::string old = "<serverport>9</serverport>\r\n";
    WriteAll(dir_.File("game.opt"), old.data(), old.size());
    GameOptions o;
    o.SetServerName(u"changed");
    // Writes are made to fail once 100 bytes have been written; the old file must keep its
    // content, and the folder must hold only that file.
    EXPECT_FALSE(TestSupport::WriteCappedAt(100, [&] { return WriteOptionsFile(&files_, &o, nullptr); }));
    auto bytes = ReadAll(dir_.File("game.opt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old);
    EXPECT_EQ(FolderCount(), 1);
}

TEST_F(OptionsFileTest, ReadOnlyFileStaysAndPrivateOrLinkedOnesKeepTheirForm)
{
    GameOptions o;
    o.SetServerPassword(u"secret");
    WriteAll(dir_.File("game.opt"), "old", 3);
    // Making the file read-only makes the write fail while the old bytes stay in place.
    ASSERT_EQ(chmod(dir_.File("game.opt").c_str(), 0444), 0);
    EXPECT_FALSE(WriteOptionsFile(&files_, &o, nullptr));
    // Without a file manager or settings nothing is written either.
    EXPECT_FALSE(WriteOptionsFile(nullptr, &o, nullptr) || WriteOptionsFile(&files_, nullptr, nullptr));
    auto bytes = ReadAll(dir_.File("game.opt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    EXPECT_EQ(FolderCount(), 1);

    // The settings behind a link, readable by their owner only.
    ASSERT_EQ(mkdir(dir_.File("real").c_str(), 0755), 0);
    ASSERT_EQ(rename(dir_.File("game.opt").c_str(), dir_.File("real/game.opt").c_str()), 0);
    ASSERT_EQ(chmod(dir_.File("real/game.opt").c_str(), 0600), 0);
    // Once the file is a link to a 0600 target, a write must leave game.opt as a link, keep the
    // target's mode, and put the new password into the target.
    ASSERT_EQ(symlink("real/game.opt", dir_.File("game.opt").c_str()), 0);
    ASSERT_TRUE(WriteOptionsFile(&files_, &o, nullptr));
    struct stat st;
    ASSERT_EQ(lstat(dir_.File("game.opt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(dir_.File("real/game.opt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    bytes = ReadAll(dir_.File("real/game.opt"));
    EXPECT_EQ(Between(std::string(bytes.begin(), bytes.end()), "<serverpassword>", "</"), "secret");
}

TEST_F(OptionsFileTest, HostileFilesLoadWithoutHarm)
{
    // Every prefix of a full file.
    GameOptions full;
    full.AddMapCycleLevel(1, u"levels/a.lvl");
    full.AddBan(u"n", 0x01020304u);
    full.AddOperator(u"op");
    std::string good = Written(full, u"m");
    // Every prefix of a full file must load, and the port must stay at least 1 whatever was cut
    // off.
    for (size_t n = 0; n <= good.size(); ++n) {
        GameOptions o;
        Load(o, good.substr(0, n));
        EXPECT_GE(o.GetServerPort(), 1);
    }
    // Noise.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto noise = TestSupport::PseudoRandomBytes(4096, seed);
        GameOptions o;
        Load(o, std::string(noise.begin(), noise.end()));
    }
    // Huge names and many entries.
    std::string huge(1 << 20, 'A');
    // The one-megabyte names test each cut: the server name keeps 64 characters and the operator
    // 2047. The unknown huge tag is skipped, so the port 42 after it is still read.
    std::string file = "<servername>" + huge + "</servername><operators><name>" + huge +
                       "</name></operators><bans><banplayer>" + huge + ":1.2.3.4</banplayer></bans><" + huge + ">x</" +
                       huge + "><serverport>42</serverport>";
    GameOptions o;
    ASSERT_TRUE(Load(o, file));
    ASSERT_EQ(std::make_pair(o.GetOperatorCount(), o.GetBanCount()), std::make_pair(1, 1));
    // The reader keeps 2047 characters, so the ban's colon is cut off with the rest.
    EXPECT_EQ(std::make_tuple(std::u16string(o.GetServerName()).size(), std::u16string(o.GetOperator(0)).size(),
                              std::u16string(o.GetBanName(0)), o.GetBanAddress(0), o.GetServerPort()),
              std::make_tuple(size_t(64), size_t(2047), std::u16string(), 0u, 42));
    // The cut values must then write, read and write again to the same bytes.
    std::string out = Written(o);
    GameOptions again;
    ASSERT_TRUE(Load(again, out));
    EXPECT_EQ(Written(again), out);
}

// An operator entry may carry the account it is bound to; an entry without
// one reads and writes as before, and is honoured for nobody.
TEST_F(OptionsFileTest, OperatorsKeepTheirAccounts)
{
    GameOptions o;
    // An entry without an account attribute reads as account 0.
    ASSERT_TRUE(Load(o, "<operators><name>Old</name><name account=\"77\">Boss</name></operators>"));
    ASSERT_EQ(o.GetOperatorCount(), 2);
    EXPECT_EQ(std::make_tuple(o.GetOperatorAccount(0), o.GetOperatorAccount(1)), std::make_tuple(0, 77));
    GameOptions again;
    ASSERT_TRUE(Load(again, Written(o)));
    // Only the stored account 77 is honoured for Boss, and the name is matched without regard to
    // case; Old with account 0 is honoured for no account at all.
    EXPECT_EQ((std::vector<bool>{again.IsOperatorAccount(u"Old", 0), again.IsOperatorAccount(u"Old", 77),
                                 again.IsOperatorAccount(u"Boss", 77), again.IsOperatorAccount(u"boss", 77),
                                 again.IsOperatorAccount(u"Boss", 0), again.IsOperatorAccount(u"Boss", 5)}),
              (std::vector<bool>{false, false, true, true, false, false}));
}
