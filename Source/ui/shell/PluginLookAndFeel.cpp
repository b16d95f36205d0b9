/*
 * Draws popup menus and call-out boxes as rounded, translucent panels with drop shadows, and
 * scales menu sizes by menuScale. The constructor sets the popup menu colour ids, so framework
 * code that reads those ids matches the custom drawing. Each menu item reserves a tick gutter on
 * the left. The submenu arrow and then the shortcut each take width from the right end of what
 * remains, and the text gets the rest. getIdealPopupMenuItemSize measures with getPopupMenuFont,
 * so the width it computes uses the same scaled font that drawPopupMenuItem draws with.
 */
#include "ui/shell/PluginLookAndFeel.h"

#include "ui/shell/Fonts.h"

namespace tessival
{
namespace
{
constexpr float calloutOutlineWidth = 1.3f;
constexpr float calloutOutlineAlpha = 0.55f;

const juce::Colour panelFill { 0xe6000000 };
const juce::Colour menuText { 0xebffffff };
const juce::Colour inactiveMenuText { 0x8cffffff };
const juce::Colour highlightFill { 0x38ffffff };

// f and k are the inner height and the gutter less 6, clamped at zero so a tiny item collapses the
// path instead of inverting it. Example: gutter 10 and innerHeight 18 give k 4 and f 12, so the
// stroke runs from (left+9, top+9) down to (left+10, top+15) and up to (left+13, top+3).
void drawTick (juce::Graphics& g, float left, float top, float gutter, float innerHeight)
{
    const auto f = std::max (innerHeight - 6.0f, 0.0f);
    const auto k = std::max (gutter - 6.0f, 0.0f);
    juce::Path tick;
    tick.startNewSubPath (left + 9.0f, top + 3.0f + f * 0.5f);
    tick.lineTo (left + 9.0f + k * 0.5f - 1.0f, top + 3.0f + f);
    tick.lineTo (left + 9.0f + k, top + 3.0f);
    g.strokePath (tick, juce::PathStrokeType (2.0f));
}

// A chevron pointing right, 4.5 wide and 8 tall, whose tip sits 2.5 right of centreX; it is
// stroked 1.6 wide.
void drawChevron (juce::Graphics& g, float centreX, float centreY)
{
    juce::Path chevron;
    chevron.startNewSubPath (centreX - 2.0f, centreY - 4.0f);
    chevron.lineTo (centreX + 2.5f, centreY);
    chevron.lineTo (centreX - 2.0f, centreY + 4.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.6f));
}
} // namespace

// highlightFill is also used by drawPopupMenuItem, so the framework's highlight colour and the
// drawn highlight stay the same.
PluginLookAndFeel::PluginLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, panelFill);
    setColour (juce::PopupMenu::textColourId, menuText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, highlightFill);
    setColour (juce::PopupMenu::highlightedTextColourId, menuText);
}

// The shadow is drawn first so the panel covers its inner part; the panel is inset by half a pixel
// on each side and uses a corner radius of 10.
void PluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::DropShadow (juce::Colour (0x99000000), 18, { 0, 5 }).drawForRectangle (g, { 0, 0, width, height });

    const juce::Rectangle<float> panel (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (panelFill);
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0x80ffffff));
    g.drawRoundedRectangle (panel, 10.0f, 1.5f);
}

void PluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable*, const juce::Colour* textColour)
{
    const auto bounds = area.toFloat();
    const auto x = bounds.getX();

    if (isSeparator)
    {
        const auto y = bounds.getCentreY();
        g.setColour (juce::Colour (0xa6ffffff));
        g.drawLine (x + 10.0f, y, bounds.getRight() - 10.0f, y, 1.0f);
        return;
    }

    const auto innerTop = bounds.getY() + 2.0f;
    const auto innerHeight = std::max (bounds.getHeight() - 4.0f, 0.0f);
    const auto innerWidth = std::max (bounds.getWidth() - 12.0f, 0.0f);

    if (isHighlighted)
    {
        const juce::Rectangle<float> highlight (x + 6.0f, innerTop, innerWidth, innerHeight);
        g.setColour (highlightFill);
        g.fillRoundedRectangle (highlight, 6.0f);
        g.setColour (juce::Colour (0x59ffffff));
        g.drawRoundedRectangle (highlight, 6.0f, 1.0f);
    }

    // An inactive item always uses the dim text colour, even when the caller supplies textColour;
    // otherwise a supplied colour takes precedence over the default.
    const auto colour = ! isActive ? inactiveMenuText : textColour != nullptr ? *textColour : menuText;
    g.setColour (colour);
    g.setFont (getPopupMenuFont());

    // The tick lives in a left gutter; arrow, shortcut and text share what is right of it.
    const auto gutter = std::min (innerWidth, 10.0f);
    // Example: a 200-wide item has innerWidth 188 and gutter 10, so content starts at x + 16 with
    // 178 left to share.
    const auto left = x + 6.0f + gutter;
    auto remaining = innerWidth - gutter;

    // The tick is given the item's own x, not left, so it sits inside the gutter.
    if (isTicked)
        drawTick (g, x, innerTop, gutter, innerHeight);

    // The arrow takes up to 12 pixels from the right end of the remaining width, and is centred in
    // that slice.
    if (hasSubMenu)
    {
        const auto arrowWidth = std::min (remaining, 12.0f);
        drawChevron (g, left + remaining - arrowWidth * 0.5f, innerTop + innerHeight * 0.5f);
        remaining -= arrowWidth;
    }

    // The shortcut takes up to 70 pixels to the right of the text and is drawn at alpha 178; the
    // full colour is restored afterwards for the label.
    if (shortcutKeyText.isNotEmpty())
    {
        const auto shortcutWidth = std::min (remaining, 70.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 178));
        g.drawText (shortcutKeyText,
                    juce::Rectangle<float> (left + remaining - shortcutWidth, innerTop, shortcutWidth, innerHeight),
                    juce::Justification::centredRight, true);
        g.setColour (colour);
        remaining -= shortcutWidth;
    }

    // The label is inset 2 on the left and loses 4 from what remains, and is cut with an ellipsis
    // when too long. In the 200-wide example with no arrow or shortcut, it gets a 174-wide box at
    // x + 18.
    g.drawText (text, juce::Rectangle<float> (left + 2.0f, innerTop, std::max (remaining - 4.0f, 0.0f), innerHeight),
                juce::Justification::centredLeft, true);
}

// At a menuScale of 1.5 the font is 21 high.
juce::Font PluginLookAndFeel::getPopupMenuFont() { return makeFont (14.0f * menuScale); }

// A separator is 50 wide (unscaled) and 10 high scaled. An item is at least the framework's
// standard height or 22 scaled, whichever is larger, and its width is the measured text rounded up
// plus 36 scaled; at scale 2 an item is at least 44 high.
void PluginLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = scaled (10.0f);
        return;
    }

    idealHeight = std::max (standardMenuItemHeight, scaled (22.0f));
    idealWidth = (int) std::ceil (juce::GlyphArrangement::getStringWidth (getPopupMenuFont(), text)) + scaled (36.0f);
}

// A 2-pixel border whatever the options.
int PluginLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) { return 2; }

// The shadow, fill and outline all use the path the framework gives; mitered joins keep the
// outline sharp at the arrow's corners.
void PluginLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                  juce::Image&)
{
    juce::DropShadow (juce::Colour (0x73000000), 12, { 0, 3 }).drawForPath (g, path);

    g.setColour (panelFill);
    g.fillPath (path);
    g.setColour (juce::Colours::white.withAlpha (calloutOutlineAlpha));
    g.strokePath (path, juce::PathStrokeType (calloutOutlineWidth, juce::PathStrokeType::mitered));
}

// Every call-out gets a 12-pixel border and, below, a 14-pixel corner size.
int PluginLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&) { return 12; }

float PluginLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&) { return 14.0f; }
} // namespace tessival
