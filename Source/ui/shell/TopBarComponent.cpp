/*
 * Builds the top bar's five children, styles them and forwards each one's click or change to the
 * matching public callback, which is skipped while unset. The A/B picker relabels the copy link
 * before reporting the new slot. setActiveSlot selects without notification, so a slot set from
 * the model is not reported back as a switch. resized packs the row from the margins inward, and
 * setMargins re-runs it at once.
 */
#include "ui/shell/TopBarComponent.h"

#include "ui/shell/Fonts.h"

namespace tessival
{
namespace
{
// Gives the three clickable labels one font and one colour pair; only their alignment differs.
void styleLink (ClickableLabel& label, juce::Justification justification)
{
    label.setJustificationType (justification);
    label.setFont (makeFont (13.5f));
    label.setColours (juce::Colour (0xb2ffffff), juce::Colour (0xf2ffffff));
}
} // namespace

TopBarComponent::TopBarComponent()
{
    addAndMakeVisible (resetLabel);
    addAndMakeVisible (abPicker);
    addAndMakeVisible (copyLabel);
    addAndMakeVisible (presetLabel);
    addAndMakeVisible (bypassButton);

    styleLink (resetLabel, juce::Justification::centredRight);
    styleLink (copyLabel, juce::Justification::centredLeft);
    styleLink (presetLabel, juce::Justification::centred);

    abPicker.setItems ({ "A", "B" });
    abPicker.setFont (makeFont (13.0f));
    abPicker.setColours (juce::Colour (0x33000000), juce::Colour (0x80ffffff));
    abPicker.setTextColours (juce::Colour (0xd9ffffff), juce::Colour (0xe6000000));
    abPicker.setCornerRadius (10.0f);
    abPicker.setBorder (1.0f, juce::Colour (0x40ffffff));
    abPicker.setDivider (0.0f, juce::Colour (0x33000000));
    // Starts on A without notification, so onChange does not run and the copy link is labelled by
    // the call at the end of the constructor instead.
    abPicker.select (0, false);

    bypassButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    resetLabel.onClick = [this] { juce::NullCheckedInvocation::invoke (onReset); };
    abPicker.onChange = [this] (int index)
    {
        updateCopyLabel();
        juce::NullCheckedInvocation::invoke (onSwitchAB, index);
    };
    copyLabel.onClick = [this] { juce::NullCheckedInvocation::invoke (onCopy); };
    presetLabel.onClick = [this] { juce::NullCheckedInvocation::invoke (onPresets); };
    bypassButton.onToggle = [this] (bool on) { juce::NullCheckedInvocation::invoke (onBypass, on); };

    updateCopyLabel();
}

void TopBarComponent::setActiveSlot (int slot)
{
    // Clamped to 0..1 and to the items present: slot 5 selects 1, and with no items the index is
    // 0.
    const auto lastItem = std::max (abPicker.getNumItems() - 1, 0);
    abPicker.select (std::min (juce::jlimit (0, 1, slot), lastItem), false);
}

void TopBarComponent::updateCopyLabel()
{
    // Names the slot that is not selected: with A selected the link reads "Copy from B".
    copyLabel.setText (abPicker.getSelectedIndex() != 0 ? "Copy from A" : "Copy from B", juce::dontSendNotification);
}

void TopBarComponent::setPresetText (const juce::String& text)
{
    presetLabel.setText (text, juce::dontSendNotification);
}

void TopBarComponent::setMargins (int x, int y)
{
    marginX = x;
    marginY = y;
    // Called directly because a margin change alone leaves the size as it is, so resized would not
    // otherwise run.
    resized();
}

// Worked example with width 600, height 40 and margins 25 and 7: inner is 550 and height 26. The
// picker spans 25..190, copy 202..307, the preset label 319..467, reset 479..537 and bypass
// 549..575, with 12 between each.
void TopBarComponent::resized()
{
    // Left to right: A/B picker, copy label, preset label taking the rest, reset label and the
    // square bypass button flush right. When the bar is narrow, later items and gaps shrink first.
    constexpr int gap = 12;
    const auto inner = std::max (0, getWidth() - 2 * marginX);
    const auto height = std::max (0, getHeight() - 2 * marginY);
    const auto placeAt = [this, height] (juce::Component& c, int x, int width)
    { c.setBounds (x, marginY, width, height); };

    const auto pickerWidth = std::min (inner, 165);
    placeAt (abPicker, marginX, pickerWidth);
    const auto gap1 = std::min (inner - pickerWidth, gap);
    auto rest = inner - pickerWidth - gap1;

    const auto copyWidth = std::min (rest, 105);
    placeAt (copyLabel, marginX + pickerWidth + gap1, copyWidth);
    const auto gap2 = std::min (rest - copyWidth, gap);
    rest -= copyWidth + gap2;

    const auto bypassSize = std::min (rest, height);
    placeAt (bypassButton, marginX + inner - bypassSize, bypassSize);

    const auto middleLeft = marginX + pickerWidth + gap1 + copyWidth + gap2;
    // Takes the bypass button and its gap off what is left, the gap shrinking to fit when rest is
    // small.
    rest -= bypassSize + std::min (rest - bypassSize, gap);

    const auto resetWidth = std::min (rest, 58);
    placeAt (resetLabel, middleLeft + rest - resetWidth, resetWidth);
    placeAt (presetLabel, middleLeft, rest - resetWidth - std::min (rest - resetWidth, gap));
}

void TopBarComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0x66000000));
    // The fill is inset 6 by 5, and the outline sits half a pixel further in and one pixel
    // narrower, so the 1.5-wide stroke lies on the fill's edge. The max with 0 keeps a tiny bar
    // from negative sizes.
    g.fillRoundedRectangle (6.0f, 5.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, h - 10.0f), 10.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawRoundedRectangle (6.5f, 5.5f, std::max (0.0f, w - 13.0f), std::max (0.0f, h - 11.0f), 10.0f, 1.5f);
}
} // namespace tessival
