#pragma once

// The client as its run starts it (ScreenGame::Open with clientRun). Input
// arrives as the window's events, pushed from another thread while the game
// runs; what the game shows is read back from its screen log.
#include "../ScreenGame.h"
#include "support/DisplayCheck.h"
#include "support/GameFolder.h"
#include "support/ScreenLog.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace PlayTest {

// The lines the game has shown since the watch began.
class ScreenWatch : public ScreenLog {
public:
    // Named to the game before it writes its first line.
    static const std::string& Path()
    {
        static const std::string path = [] {
            std::string p =
                (std::filesystem::temp_directory_path() / ("vornhal-screen-" + std::to_string(getpid()) + ".log"))
                    .string();
            setenv("VORNHAL_SCREEN_LOG", p.c_str(), 1);
            return p;
        }();
        return path;
    }

    ScreenWatch() : ScreenLog(Path(), TestSupport::ReadText(Path()).size()) {}

    bool WaitFor(const std::string& text, int timeoutMs) { return !ScreenLog::WaitFor(text, timeoutMs).empty(); }
};

inline bool Hold(ScreenWatch& watch, SDLKey sym, Uint16 unicode, const std::string& text)
{
    return watch.Hold([&](bool down) { WindowInput::Key(sym, down, down ? unicode : 0); }, text);
}

inline void Type(const std::string& text) { WindowInput::Type(Util::Widen(text.c_str())); }

} // namespace PlayTest
