#pragma once

// A display to draw on: DISPLAY names one that answers (a server resetting
// as its last client left is waited for a while). Asked once per process.
bool HaveDisplay();

// Skips the test, saying how to give it a display.
#define REQUIRE_DISPLAY()                                                                                              \
    do {                                                                                                               \
        if (!HaveDisplay())                                                                                            \
            GTEST_SKIP() << "no X display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"";                       \
    } while (0)
