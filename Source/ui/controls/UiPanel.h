#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
// A translucent rounded backdrop behind a group of controls; clicks pass through to whatever is below.
class UiPanel final : public juce::Component
{
public:
    UiPanel();

    void setColours (juce::Colour fill, juce::Colour outline);
    void setCornerRadius (float radius);

    void paint (juce::Graphics&) override;

private:
    juce::Colour fillColour { 0x4c000000 };
    juce::Colour outlineColour { 0x4cffffff };
    float cornerRadius = 10.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiPanel)
};
} // namespace tessival
