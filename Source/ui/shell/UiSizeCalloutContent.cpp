/*
 * Lays the title, size picker and toggle out in a column and forwards user changes from the picker
 * and toggle to onPresetChosen and onShowParamsChanged when they are set. setScale clamps the
 * scale, rescales the fonts and the toggle's look and feel, then resizes and lays out again.
 * ToggleLNF draws the toggle as a tick box followed by its text.
 */
#include "ui/shell/UiSizeCalloutContent.h"

#include <cmath>

#include "ui/shell/Fonts.h"

namespace tessival
{
void UiSizeCalloutContent::ToggleLNF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The box follows the button's height but never falls below 12 scaled units: h = 26 at scale 1
    // gives 16.9.
    const auto box = std::max (0.65f * h, 12.0f * scale);
    drawTickBox (g, button, 0.0f, h * 0.5f - box * 0.5f, box, box, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto textX = box + 8.0f * scale;
    const auto colour = button.findColour (juce::ToggleButton::textColourId);
    g.setColour (button.isEnabled() ? colour : colour.withAlpha (0.5f));
    g.setFont (makeFont (13.0f * scale));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (textX, 0.0f, std::max (w - textX, 0.0f), h),
                juce::Justification::centredLeft);
}

UiSizeCalloutContent::UiSizeCalloutContent()
{
    toggle.setLookAndFeel (&toggleLookAndFeel);
    addAndMakeVisible (title);
    addAndMakeVisible (picker);
    addAndMakeVisible (toggle);

    picker.onChange = [this] (int index) { juce::NullCheckedInvocation::invoke (onPresetChosen, index); };
    toggle.onClick = [this] { juce::NullCheckedInvocation::invoke (onShowParamsChanged, toggle.getToggleState()); };

    setScale (1.0f);
}

void UiSizeCalloutContent::setScale (float newScale)
{
    // For example, 5 becomes 3, and NaN or infinity becomes 1.
    scale = std::isfinite (newScale) ? juce::jlimit (0.75f, 3.0f, newScale) : 1.0f;

    title.setFont (makeFont (14.5f * scale));
    picker.setFont (makeFont (13.0f * scale));
    toggleLookAndFeel.setScale (scale);

    setSize (scaled (220.0f), scaled (120.0f));
    // The size may come out the same while the spacing inside does not.
    resized();
    repaint();
}

void UiSizeCalloutContent::resized()
{
    // At scale 1 the 120-high content leaves 80 inside the margins. Title 22, gap 6, picker 22 and
    // gap 8 leave 22 of the toggle's 26, so the last row is cut rather than pushed outside.
    const auto margin = scaled (20.0f);
    const auto width = std::max (getWidth() - 2 * margin, 0);
    auto remaining = std::max (getHeight() - 2 * margin, 0);
    auto y = margin;

    // Each row takes its share from the top while there is room; a gap never exceeds what is left.
    const auto takeRow = [&] (juce::Component& row, float height)
    {
        const auto h = std::min (remaining, scaled (height));
        row.setBounds (margin, y, width, h);
        y += h;
        remaining -= h;
    };
    const auto takeGap = [&] (float height)
    {
        const auto gap = std::min (scaled (height), remaining);
        y += gap;
        remaining -= gap;
    };

    takeRow (title, 22.0f);
    takeGap (6.0f);
    takeRow (picker, 22.0f);
    takeGap (8.0f);
    takeRow (toggle, 26.0f);
}
} // namespace tessival
