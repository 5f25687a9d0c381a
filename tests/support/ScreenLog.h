#pragma once

// The lines a game writes about what it shows (VORNHAL_SCREEN_LOG), read
// as they come, from a byte of the file on.
#include "support/TestSupport.h"

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ScreenLog {
public:
    explicit ScreenLog(std::string path, size_t from = 0) : path_(std::move(path)), from_(from) {}

    std::string Text() const { return TestSupport::ReadText(path_).substr(from_); }
    std::vector<std::string> Lines() const
    {
        std::istringstream in(Text());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // A line beginning with prefix after the one the last wait found; the
    // line, or empty when none came.
    std::string WaitFor(const std::string& prefix, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            const std::vector<std::string> lines = Lines();
            for (size_t i = next_; i < lines.size(); ++i)
                if (lines[i].compare(0, prefix.size(), prefix) == 0) {
                    next_ = i + 1;
                    return lines[i];
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return "";
    }

    // A key held (press(true)) until the game shows the line, then let go;
    // pressed again while it does not (a key acts only once the keys before
    // it were seen up, a frame later). False when the game never answers.
    bool Hold(const std::function<void(bool)>& press, const std::string& prefix)
    {
        bool seen = false;
        for (int i = 0; i < 20 && !seen; ++i) {
            press(true);
            seen = !WaitFor(prefix, 1000).empty();
            press(false);
            // The next press must not come in the frame of this release:
            // the game would never see the keys all up.
            seen = seen || !WaitFor(prefix, 200).empty();
        }
        return seen;
    }

private:
    std::string path_;
    size_t from_;
    size_t next_ = 0;
};
