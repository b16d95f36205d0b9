#pragma once

#include <array>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/ClickableLabel.h"

namespace tessival
{
class TessivalAudioProcessor;

/*  The output panel's "Δ Peak" and "Δ RMS" rows: how much louder the output is than the input,
    and a "Match" link that moves the output gain by that much in one undo step. The labels are
    children of the given parent, which places them. Message thread. */
class GainMatchRows
{
public:
    enum Row
    {
        peak,
        energy
    };

    GainMatchRows (TessivalAudioProcessor&, juce::Component& parent);

    // After a match changed the output gain (the owner refreshes what shows the preset state).
    std::function<void()> onMatched;

    // Shows the processor's differences; the links work only while parameters are shown.
    void update (bool showParams);
    void show (float deltaPeakDb, float deltaEnergyDb, bool showParams);
    void applyGainMatch (float deltaDb, const juce::String& undoName);

    // "+3.0 dB", "0.0 dB", "-0.1 dB": one decimal, and no sign on a difference that rounds to 0.
    static juce::String deltaText (float deltaDb);

    juce::Label& caption (Row row) noexcept { return rows[(std::size_t) row].caption; }
    juce::Label& value (Row row) noexcept { return rows[(std::size_t) row].value; }
    ClickableLabel& match (Row row) noexcept { return rows[(std::size_t) row].match; }
    float lastDeltaDb (Row row) const noexcept { return rows[(std::size_t) row].lastDeltaDb; }

private:
    struct Entry
    {
        juce::Label caption, value;
        ClickableLabel match;
        float lastDeltaDb = 0.0f;
    };

    TessivalAudioProcessor& processor;
    std::array<Entry, 2> rows;
    bool linksEnabled = true;

    JUCE_DECLARE_NON_COPYABLE (GainMatchRows)
};
} // namespace tessival
