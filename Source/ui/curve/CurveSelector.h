#pragma once

#include <atomic>
#include <functional>

#include "ui/controls/GlSegmentedControl.h"
#include "ui/curve/CurveSelectorDots.h"

namespace tessival
{
/*  The Stereo / Mid / Side selector over the curve view, drawn by the GL pass and pressed
    through the editor, with a dot per curve that switches it on or off. It is there only for
    input of more than one channel. The dots show while the pointer is over the selector or a
    curve is off, and fade when it leaves. Positions are the editor's. Message thread.
*/
class CurveSelector
{
public:
    explicit CurveSelector (std::atomic<int>& curveEnableMask);

    std::function<void (int index)> onSelect; // the user chose a curve
    std::function<void()> onChanged;          // what it shows changed

    GlSegmentedControl& control() noexcept { return selector; }
    const GlSegmentedControl& control() const noexcept { return selector; }

    void setMultiChannelInput (bool multi) noexcept { multiChannelInput = multi; }
    // The area it is laid out in; a new one is hovered again where the pointer was.
    void setBounds (juce::Rectangle<int> area);
    // On the selector or one of its dots: such a point is the selector's, not the curve view's.
    bool contains (juce::Point<float> position) const;

    void pointerMoved (juce::Point<float> position);
    void pointerLeft (juce::Point<float> position);
    // A press on a dot switches its curve; on the selector it chooses and starts a drag. True when taken.
    bool pressDot (juce::Point<float> position);
    void pressSelector (juce::Point<float> position);
    void drag (juce::Point<float> position);
    void release() noexcept { dragging = false; }
    // After a choice: the dots stay while the pointer is still over the selector.
    void keepDotsVisible (juce::Point<float> pointer);
    void tick (double nowMs);

private:
    bool allCurvesEnabled() const noexcept { return (enableMask.load() & 7) == 7; }
    void showDots();

    std::atomic<int>& enableMask;
    GlSegmentedControl selector;
    CurveSelectorDots dots;
    juce::Rectangle<int> area;
    juce::Point<float> lastPointer;
    bool multiChannelInput = false, dragging = false;
};
} // namespace tessival
