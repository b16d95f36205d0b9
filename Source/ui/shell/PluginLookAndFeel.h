#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/Fonts.h"

namespace tessival
{
/*  What pops up over the editor (menus and call-outs) as dark, translucent, rounded panels
    with a soft shadow. Everything else keeps the base look. */
class PluginLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PluginLookAndFeel();

    juce::TypefaceMetricsKind getDefaultMetricsKind() const override { return fontMetricsKind; }

    // Sizes menus and their font for the window's display scale.
    void setMenuScale (float scale) noexcept { menuScale = scale; }
    float getMenuScale() const noexcept { return menuScale; }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

private:
    int scaled (float size) const noexcept { return juce::roundToInt (size * menuScale); }

    float menuScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};
} // namespace tessival
