#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include <juce_core/juce_core.h>

namespace tessival::render
{
// One line on a terminal for the whole run, redrawn in place as it grows: a bar, then what the
// caller says of it (the percentage when it says nothing).
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : shown (enabled) {}
    ~ProgressBar() { endLine(); }

    bool isShown() const noexcept { return shown; }

    void update (double fraction, const juce::String& text = {})
    {
        const auto filled = (int) (std::clamp (fraction, 0.0, 1.0) * width);
        const auto line = text.isNotEmpty() ? text : juce::String (filled * 100 / width).paddedLeft (' ', 3) + "%";
        if (! shown || (filled == drawn && line == drawnText))
            return;
        drawn = filled;
        drawnText = line;
        std::fprintf (stderr, "\r[%s%s] %s\033[K", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), line.toRawUTF8());
        std::fflush (stderr);
    }

    // Leaves the bar's line, so that a message or the summary starts on one of its own; the next
    // update draws the bar again below it.
    void endLine()
    {
        if (shown && drawn >= 0)
            std::fputs ("\n", stderr);
        drawn = -1;
        drawnText.clear();
    }

private:
    static constexpr int width = 40;
    bool shown;
    int drawn = -1;
    juce::String drawnText;
};
} // namespace tessival::render
