#pragma once

// What the tests of the game program share: a player's game folder, the
// stand-in master service and a server announced to it, screenshots, and
// the lines the game writes about what it shows.

#include "StandInState.h"
#include "support/ChildProcess.h"
#include "support/GameFolder.h"
#include "support/ScreenLog.h"
#include "support/TestSupport.h"
#include "support/XDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace ClientRig {

const std::string kBuild = VORNHAL_BUILD_DIR;
constexpr int kWait = 60000;

// A game folder as a player has it: the program beside its libraries and
// the package, no settings yet, or the built ones set to a window.
inline void LayOutPlayerFolder(const std::string& folder, bool windowedOptions = false)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    for (const char* f : {"game", "libEngine.so", "libGame.so", "libOptions.so"})
        fs::create_symlink(kBuild + "/" + f, folder + "/" + f);
    fs::copy_file(kBuild + "/game.data", folder + "/game.data");
    if (windowedOptions) {
        fs::copy_file(kBuild + "/game.opt", folder + "/game.opt");
        TestSupport::SetGameOption(folder, "windowed", "true");
    }
}

// The game folder's map cycle of team deathmatch: these levels only.
inline void SetMapCycle(const std::string& folder, const std::vector<std::string>& levels)
{
    TestSupport::SetMapCycle(folder, 0, levels);
}

// The game's window once it is up, focused; 0 when there is no X or it
// never came.
inline XWindow FocusGameWindow(XDriver& x)
{
    const XWindow w = x.Ok() ? x.WaitForWindow("Vornhal", kWait) : 0;
    if (w)
        x.Focus(w);
    return w;
}

// The games started from now on log in as "user:password" without a window
// for it, decline updates and keep their settings: the main menu is what
// comes up. Sound goes to the sound library's driver of that name.
inline void HeadlessDialogs(const std::string& login, const char* sound = "null")
{
    setenv("VORNHAL_UI", "headless", 1), setenv("VORNHAL_UI_LOGIN", login.c_str(), 1);
    setenv("VORNHAL_UI_UPDATE", "no", 1), setenv("ALSOFT_DRIVERS", sound, 1);
    unsetenv("VORNHAL_OPTIONS"), unsetenv("VORNHAL_OPTIONS_SET");
}

// The game in its folder so, its master service and update list master's.
inline std::unique_ptr<TestSupport::ChildProcess> StartGame(const std::string& folder, const std::string& master,
                                                            const std::string& login, const char* sound = "null")
{
    HeadlessDialogs(login, sound);
    setenv("VORNHAL_UPDATE_HOST", master.c_str(), 1);
    TestSupport::SetGameOption(folder, "masterserver", master);
    return std::make_unique<TestSupport::ChildProcess>(folder + "/game", std::vector<std::string>{}, folder);
}

// The stand-in master service as a program, with accounts (user, password,
// nick, id: four words each); Address() once it listens.
class Master {
public:
    Master(const std::string& dir, const std::vector<std::string>& accounts, const std::string& files = "")
        : state_(dir + "/master.state")
    {
        std::vector<std::string> args = {"--state", state_};
        if (!files.empty())
            args.insert(args.end(), {"--files", files});
        for (size_t i = 0; i + 4 <= accounts.size(); i += 4)
            args.insert(args.end(), {"--add-account", accounts[i], accounts[i + 1], accounts[i + 2], accounts[i + 3]});
        process_ =
            std::make_unique<TestSupport::ChildProcess>(kBuild + "/outside/masterserver/masterserver", args, dir);
        if (process_->WaitFor("port ", kWait) && process_->WaitFor("\n", kWait))
            address_ = "127.0.0.1:" +
                       std::to_string(std::atoi(process_->Output().c_str() + process_->Output().find("port ") + 5));
    }

    const std::string& Address() const { return address_; }
    TestSupport::ChildProcess& Process() { return *process_; }

    // Whether a server on this port has announced itself (with this many
    // players, unless -1), waited for.
    bool WaitAnnounced(int port, int players = -1)
    {
        for (int i = 0; i < kWait / 50; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            StandInState state(state_);
            state.Load();
            for (const AnnouncedServer& s : state.Servers())
                if (s.port == port && (players < 0 || s.players == players))
                    return true;
        }
        return false;
    }

private:
    std::string state_, address_;
    std::unique_ptr<TestSupport::ChildProcess> process_;
};

inline void Screenshot(XDriver& x, XWindow w, const std::string& folder, const std::string& name)
{
    XShot shot;
    TestSupport::MakeDirs(kBuild + "/screenshots/" + folder);
    EXPECT_TRUE(x.Capture(w, &shot) && SavePng(kBuild + "/screenshots/" + folder + "/" + name, shot)) << name;
}

// The picture, from the data set, is on the screen: its corner's colour.
inline bool WaitForPicture(XDriver& x, XWindow w, const std::string& picture)
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    return w && TestSupport::ReadPng(kBuild + "/" + picture, &width, &height, &pixels) &&
           x.WaitForPixel(w, 4, 4, pixels[size_t(4) * size_t(width) + 4] & 0xFFFFFF, kWait);
}

// A press of the first button at (x, y) held until the rectangle shows it
// (the menus look at the button once a frame), then let go. With hover, the
// pointer's arrival is first waited for there.
inline bool Press(XDriver& x, XWindow w, int px, int py, const int rect[4], bool hover)
{
    XShot before;
    if (!x.Capture(w, &before))
        return false;
    x.MoveTo(w, px, py);
    if (hover && (!x.WaitForChange(w, before, rect[0], rect[1], rect[2], rect[3], kWait) || !x.Capture(w, &before)))
        return false;
    x.Button(true);
    const bool seen = x.WaitForChange(w, before, rect[0], rect[1], rect[2], rect[3], kWait);
    x.Button(false);
    return seen;
}

const int kAddressField[4] = {400, 717, 180, 20};

// The main menu's list once its first row is drawn: that row chosen, its
// address in the field. menu, when given, gets the menu as it was drawn.
inline bool ChooseFirstListed(XDriver& x, XWindow w, XShot* menu = nullptr)
{
    auto listed = [](const XShot& s) {
        return s.Contains(700, 235) && s.CountOther(s.At(17, 217), 20, 216, 280, 18) > 20;
    };
    return x.WaitUntil(w, listed, kWait) && (!menu || x.Capture(w, menu)) &&
           Press(x, w, 120, 224, kAddressField, false);
}

// Then the address field taken and Return tapped there.
inline bool JoinFirstListed(XDriver& x, XWindow w, XShot* menu = nullptr)
{
    return ChooseFirstListed(x, w, menu) && Press(x, w, 560, 727, kAddressField, false) && (x.Key("Return"), true);
}

// Back in the main menu after play (its logo drawn as in menu, a picture
// taken of it before), its Quit pressed: a press while play's last frame
// still shows would meet a menu that never saw the pointer come.
inline bool QuitFromMenu(XDriver& x, XWindow w, const XShot& menu)
{
    const int quitButton[4] = {890, 21, 118, 36};
    return x.WaitUntil(
               w, [&](const XShot& s) { return s.SameIn(menu, 30, 25, 430, 110); }, kWait) &&
           Press(x, w, 949, 39, quitButton, true);
}

class ScreenWatch : public ScreenLog {
public:
    explicit ScreenWatch(const std::string& path) : ScreenLog(path) { setenv("VORNHAL_SCREEN_LOG", path.c_str(), 1); }

    std::string WaitFor(const std::string& prefix, int ms = kWait) { return ScreenLog::WaitFor(prefix, ms); }
    bool Hold(XDriver& x, unsigned long keysym, const std::string& prefix)
    {
        return ScreenLog::Hold([&](bool down) { x.Key(keysym, down); }, prefix);
    }

    // A press let go at once, quicker than any frame, and the line it
    // brings waited for.
    bool Tap(XDriver& x, const char* keysym, const std::string& prefix)
    {
        x.Key(keysym);
        return !WaitFor(prefix).empty();
    }

    std::string All() const { return Text(); }
};

} // namespace ClientRig
