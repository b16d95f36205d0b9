#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/BypassButton.h"
#include "ui/controls/ClickableLabel.h"
#include "ui/controls/IOSPicker.h"

namespace tessival
{
/*  The strip across the top of the editor: A/B switch, copy between slots, preset name,
    reset and bypass. It only lays out its children and forwards what the user does; the
    editor decides what that means. */
class TopBarComponent final : public juce::Component
{
public:
    TopBarComponent();

    std::function<void()> onReset;
    std::function<void (int)> onSwitchAB;
    std::function<void()> onCopy;
    std::function<void()> onPresets;
    std::function<void (bool)> onBypass;

    // Shows the model's active slot without reporting it back as a switch.
    void setActiveSlot (int slot);
    int getActiveSlot() const { return abPicker.getSelectedIndex(); }
    void updateCopyLabel();
    juce::String getCopyText() const { return copyLabel.getText(); }
    void setPresetText (const juce::String& text);
    juce::String getPresetText() const { return presetLabel.getText(); }

    bool isBypassed() const noexcept { return bypassButton.isOn(); }
    void setBypassed (bool bypassed) { bypassButton.setOn (bypassed); }

    void setMargins (int x, int y);
    int getMarginX() const noexcept { return marginX; }

    // Where the reset menu and the preset browser point from.
    juce::Component& getResetLabel() noexcept { return resetLabel; }
    juce::Component& getPresetLabel() noexcept { return presetLabel; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    ClickableLabel resetLabel { "Reset" };
    IOSPicker abPicker;
    ClickableLabel copyLabel;
    ClickableLabel presetLabel { "Presets" };
    BypassButton bypassButton;
    int marginX = 25, marginY = 7;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarComponent)
};
} // namespace tessival
