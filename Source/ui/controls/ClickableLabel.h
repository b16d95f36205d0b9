#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
// A label that acts as a link: it brightens and underlines under the mouse and reacts to a press.
class ClickableLabel final : public juce::Label
{
public:
    explicit ClickableLabel (const juce::String& text = {});

    std::function<void()> onClick;

    // Text colour at rest and under the mouse.
    void setColours (juce::Colour normal, juce::Colour hover);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void setHovered (bool isHovered);

    juce::Colour normalColour { 0xa6ffffff };
    juce::Colour hoverColour { 0xf2ffffff };
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabel)
};
} // namespace tessival
