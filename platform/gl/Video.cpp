#ifndef VORNHAL_DEDICATED

#include "platform/gl/Video.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace Gl {

namespace {

// Chosen while the program is one thread: by the time video starts, a dialog
// toolkit's threads read the environment, and changing it under them can
// crash them. A player's own choice stays.
const bool kDriverChosen = [] {
    const char* display = std::getenv("DISPLAY");
    return setenv("SDL_VIDEODRIVER", display && *display ? "x11" : "dummy", 0) == 0;
}();

} // namespace

bool StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // A busy X server (many programs connecting at once) may refuse a
    // connection for a while.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        SDL_Delay(Uint32(50 * (attempt + 1)));
    }
    std::fprintf(stderr, "Video start failed: %s\n", SDL_GetError());
    return false;
}

} // namespace Gl

#endif
