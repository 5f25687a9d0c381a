/*
 * Reads level files without the resource scripts, turns them into text for golden comparisons, and
 * drives the real server and headless players over a hosted level. LevelText builds on
 * ReadLevelFile, which opens the path directly on disk and outside any package. HostAndPlay lays
 * out a host folder, starts the server and waits until it plays the level. It then starts one
 * player per team, each in its own folder, and checks that each joins, moves and ends up holding
 * the same bytes. Last, it shuts down the players and then the server.
 */
#include "HostedLevel.h"

#include "engine/core/StringKit.h"
#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "support/ChildProcess.h"
#include "support/GameFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>

namespace TestGame {

std::string LevelText(const std::string& path)
{
    LevelContents l;
    std::ostringstream o;
    if (!ReadLevelFile(path, &l))
        return "unreadable " + path;
    o << std::string(l.header.name.begin(), l.header.name.end()) << ", mode " << l.header.gameMode << ", "
      << l.world.width << " x " << l.world.height << (l.world.compressed ? " compressed" : "");
    for (size_t i = 0; i < l.world.cells.size(); ++i) {
        // Only the stored bits count. A cell with the wall bit shows '#', the empty value a space,
        // and any other value c the letter 'a' + c % 26; for example, 28 without the wall bit
        // gives 'c'.
        const uint32_t c = l.world.cells[i] & World::kStoredMask;
        const char shown = (c & World::kWall) ? '#' : c == World::kEmpty ? ' ' : char('a' + c % 26);
        // A newline goes before the first cell of every row, cell 0 included, so the grid starts
        // on the line after the header.
        o << (i % size_t(l.world.width) ? "" : "\n") << shown;
    }
    for (const World::LightBox& b : l.world.boxes)
        o << "\narea " << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1 << " " << b.intensity << " " << b.red << " "
          << b.green << " " << b.blue;
    for (const LevelLight& g : l.lights)
        o << "\nlight " << g.type << " " << g.x << " " << g.y << " " << g.angle << " " << g.size << " " << g.power
          << " " << g.red << " " << g.green << " " << g.blue;
    for (const LevelObject& b : l.objects)
        o << "\nobject " << b.definitionId << " " << b.x << " " << b.y << " " << b.angle;
    return o.str() + "\n";
}

bool ReadLevelFile(const std::string& path, LevelContents* level)
{
    FileManager files;
    // The path is used as given and not looked up in packages. ReadLevel is given no resource
    // manager.
    std::unique_ptr<IFile> in(files.Open(Util::Widen(path.c_str()).c_str(), kOpenRead, kOpenFullPath | kOpenNoPackage));
    // A file that does not open gives false without reading.
    return in && ReadLevel(in.get(), nullptr, level);
}

void HostAndPlay(const std::string& dir, const std::string& name, const std::vector<uint8_t>& level, int mode,
                 const std::vector<int>& teams)
{
    const std::string host = dir + "/host", file = "levels/" + name, build = VORNHAL_BUILD_DIR;
    // The returned port is the one the players connect to. The level and the mode go into the
    // folder's settings.
    const int port = TestSupport::LayOutGameFolder(host, {{"serverlevel", file}, {"servermode", std::to_string(mode)}});
    TestSupport::WriteAll(host + "/" + file, level);
    TestSupport::SetMapCycle(host, mode, {file});
    TestSupport::ChildProcess server(build + "/server", {}, host);
    // Players start only once the server reports playing the level, within 30 s.
    ASSERT_TRUE(server.WaitFor("Playing level " + file + ".", 30000)) << server.Output();

    std::vector<std::unique_ptr<TestSupport::ChildProcess>> players;
    for (int team : teams) {
        // Each player gets its own folder with an empty levels folder, so the level there can only
        // come by download. Two entries for one team share a folder.
        const std::string home = dir + "/player" + std::to_string(team);
        std::filesystem::create_directories(home + "/levels");
        players.push_back(std::make_unique<TestSupport::ChildProcess>(
            build + "/tests/headless_player",
            std::vector<std::string>{"--port", std::to_string(port), "--name", "P" + std::to_string(team), "--team",
                                     std::to_string(team), "--fight", "--trace"},
            home));
    }
    for (size_t i = 0; i < players.size(); ++i) {
        TestSupport::ChildProcess& p = *players[i];
        ASSERT_TRUE(p.WaitFor("joined " + file + "\n", 60000)) << p.Output();
        // The player walks the map: within its next ten places (a second
        // apart) one differs from where it began.
        ASSERT_TRUE(p.WaitFor("\nat ", 10000)) << p.Output();
        // The place is compared as text, up to the end of its line.
        const std::string first = p.Unread().substr(0, p.Unread().find('\n'));
        bool moved = false;
        // Up to ten further reports are read, and the first whose text differs counts as a move.
        for (int i = 0; i < 10 && !moved; ++i) {
            ASSERT_TRUE(p.WaitFor("\nat ", 10000)) << p.Output();
            moved = p.Unread().substr(0, p.Unread().find('\n')) != first;
        }
        EXPECT_TRUE(moved) << p.Output();
        // The downloaded copy must equal the hosted bytes exactly.
        EXPECT_EQ(TestSupport::ReadAll(dir + "/player" + std::to_string(teams[i]) + "/" + file), level);
    }
    // The players are stopped before the server, and each must exit with 0 within 20 s of SIGTERM.
    // The server is then quit through its console.
    for (auto& p : players) {
        p->Signal(SIGTERM);
        EXPECT_EQ(p->WaitExit(20000), 0) << p->Output();
    }
    server.Type("quit\n");
    EXPECT_EQ(server.WaitExit(20000), 0) << server.Output();
}

} // namespace TestGame
