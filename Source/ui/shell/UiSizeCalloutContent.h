#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/IOSPicker.h"

namespace tessival
{
/*  What the UI-size call-out shows: a title, a picker of sizes and a toggle, all scaled with
    the window's display so they read the same on every screen. The owner sets the texts,
    items and colours through the accessors and listens through the two callbacks. */
class UiSizeCalloutContent final : public juce::Component
{
public:
    // Draws the toggle's tick box and text at the call-out's scale.
    class ToggleLNF final : public juce::LookAndFeel_V4
    {
    public:
        void setScale (float newScale) noexcept { scale = newScale; }

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    private:
        float scale = 1.0f;
    };

    UiSizeCalloutContent();

    // Limited to 0.75 .. 3 (1 when not finite); resizes and lays out the content.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    juce::Label& getTitle() noexcept { return title; }
    IOSPicker& getPicker() noexcept { return picker; }
    juce::ToggleButton& getToggle() noexcept { return toggle; }

    // From the user only: selections made through the accessors without notification stay quiet.
    std::function<void (int)> onPresetChosen;
    std::function<void (bool)> onShowParamsChanged;

    void resized() override;

private:
    int scaled (float size) const noexcept { return juce::roundToInt (size * scale); }

    float scale = 1.0f;
    ToggleLNF toggleLookAndFeel; // outlives the toggle that draws with it
    juce::Label title;
    IOSPicker picker;
    juce::ToggleButton toggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiSizeCalloutContent)
};
} // namespace tessival
