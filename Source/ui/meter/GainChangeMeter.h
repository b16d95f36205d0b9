#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gl/MeterGeometry.h"

namespace tessival
{
class TessivalAudioProcessor;

/*  The meter strip right of the curve view: how much gain the engine applies right now. It
    reads the processor's latest gains at each of the editor's ticks (update) and zooms its dB
    range when dragged; the editor's GL pass draws it from the snapshot `info()`. Presses inside
    the excluded area (the UI-size button in its corner) fall through to the editor. Message thread. */
class GainChangeMeter final : public juce::Component
{
public:
    explicit GainChangeMeter (TessivalAudioProcessor&);

    // Called whenever the snapshot changed, so the owner can hand it to the render thread.
    std::function<void()> onChange;

    // The gains the meter shows, picked from the processor's latest values (indexed by
    // AnalysisFrame::Field) for the input's channel count and mode.
    static std::array<float, numMeterValues> valuesFrom (const float* latest, int inputChannels, bool asymmetric) noexcept;

    const MeterInfo& info() const noexcept { return snapshot; }
    void setExcludedArea (juce::Rectangle<int> area) { excludedArea = area; }
    // Reads the processor's latest gains and mode.
    void update();

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

private:
    void setRange (float newRange);
    void changed();

    TessivalAudioProcessor& processor;
    MeterInfo snapshot;
    juce::Rectangle<int> excludedArea;
    float dragStartY = 0.0f, rangeAtDragStart = meterGeometry::defaultRange;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainChangeMeter)
};
} // namespace tessival
