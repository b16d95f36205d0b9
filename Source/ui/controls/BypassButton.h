#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
// A round power-symbol toggle. It switches as the mouse goes down, which feels immediate.
class BypassButton final : public juce::Component
{
public:
    // The new state, after a press.
    std::function<void (bool)> onToggle;

    bool isOn() const noexcept { return on; }
    // Shows a state that changed elsewhere; nobody is told.
    void setOn (bool shouldBeOn);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    bool on = false;
    bool hovered = false;
};
} // namespace tessival
