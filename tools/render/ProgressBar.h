#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace tessival::render
{
// One line on a terminal for the whole run, redrawn in place whenever it has grown.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : shown (enabled) {}
    ~ProgressBar() { endLine(); }

    void update (double fraction)
    {
        const auto filled = (int) (std::min (fraction, 1.0) * width);
        if (! shown || filled <= drawn)
            return;
        drawn = filled;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), filled * 100 / width);
        std::fflush (stderr);
    }

    // Leaves the bar's line, so that a message or the summary starts on one of its own; the next
    // update draws the bar again below it.
    void endLine()
    {
        if (shown && drawn >= 0)
            std::fputs ("\n", stderr);
        drawn = -1;
    }

private:
    static constexpr int width = 40;
    bool shown;
    int drawn = -1;
};
} // namespace tessival::render
