/*
 * Tests for the plug-in's small UI pieces: the bypass button, the hover-underlined label, the
 * mouse-transparent backdrops, the UI-size callout content, the top bar, and the look-and-feel
 * used for menus and callouts. Each component is built on its own and driven with
 * test::SyntheticMouse, which calls its mouse handlers directly, so no window is needed. Drawing
 * is checked by reading alpha from component snapshots or from images the look-and-feel drew into.
 * Table-driven tests apply every row to one object in turn, so they also show that each setter
 * lays the object out again from its current state. Where a notification goes through the message
 * loop, test::pumpMessages runs before the callbacks are checked.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "MessagePump.h"
#include "SyntheticMouse.h"
#include "ui/controls/BypassButton.h"
#include "ui/controls/ClickableLabel.h"
#include "ui/controls/UiPanel.h"
#include "ui/shell/GLRegion.h"
#include "ui/shell/PluginLookAndFeel.h"
#include "ui/shell/TopBarComponent.h"
#include "ui/shell/UiSizeCalloutContent.h"

namespace tessival
{
namespace
{
// Highest alpha in a block of an image: 0 when nothing was drawn there.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting at 0 means an empty area, or one the drawing never touched, reports 0, and any
    // drawn pixel raises the result.
    int alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());
    return alpha;
}

// The press alone flips the state and reports it, and the release adds nothing, so the reported
// list is compared after each step. setOn changes the state without firing onToggle, which lets an
// owner mirror outside state without echoes.
TEST (SmallComponentsTest, BypassButtonFlipsOnPressAndReportsOnce)
{
    BypassButton button;
    button.setBounds (0, 0, 24, 24);
    std::vector<bool> reported;
    button.onToggle = [&] (bool on) { reported.push_back (on); };
    test::SyntheticMouse mouse (button);

    mouse.press (12.0f, 12.0f);
    EXPECT_TRUE (button.isOn()) << "before the release";
    EXPECT_EQ (reported, (std::vector<bool> { true }));
    mouse.release();
    EXPECT_EQ (reported, (std::vector<bool> { true }));

    mouse.click (12.0f, 12.0f);
    EXPECT_FALSE (button.isOn());
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));

    button.setOn (true);
    EXPECT_TRUE (button.isOn());
    EXPECT_EQ (reported.size(), 2u) << "a state set from outside is not reported";
}

TEST (SmallComponentsTest, ClickableLabelIsUnderlinedOnlyWhileHovered)
{
    ClickableLabel link;
    link.setBounds (0, 0, 80, 20);
    // The first colour is for the resting state and the second for hover; the findColour checks
    // below show which one the label applies.
    link.setColours (juce::Colour (0xb2ffffff), juce::Colour (0xf2ffffff));
    int clicks = 0;
    link.onClick = [&] { ++clicks; };
    test::SyntheticMouse mouse (link);
    // Rows 16 to 19 of the 20 px label hold the underline; this band must be empty while
    // unhovered, so text must never reach into it.
    const juce::Rectangle<int> underline (0, 16, 80, 4);

    EXPECT_EQ (maxAlpha (link.createComponentSnapshot (link.getLocalBounds()), underline), 0);

    mouse.enter();
    EXPECT_EQ (link.findColour (juce::Label::textColourId), juce::Colour (0xf2ffffff));
    EXPECT_GT (maxAlpha (link.createComponentSnapshot (link.getLocalBounds()), underline), 0);

    mouse.exit();
    EXPECT_EQ (link.findColour (juce::Label::textColourId), juce::Colour (0xb2ffffff));
    EXPECT_EQ (maxAlpha (link.createComponentSnapshot (link.getLocalBounds()), underline), 0);

    // onClick fires on the press, so the release that follows must not count a second click.
    mouse.press (10.0f, 10.0f);
    EXPECT_EQ (clicks, 1) << "on the press";
    mouse.release();
    EXPECT_EQ (clicks, 1);
}

TEST (SmallComponentsTest, BackdropsLetTheMouseThrough)
{
    GLRegion region;
    UiPanel panel;
    for (const juce::Component* c : std::initializer_list<const juce::Component*> { &region, &panel })
    {
        // Both flags start true so that the test fails if getInterceptsMouseClicks leaves either
        // one unset.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
    // GLRegion declares itself opaque, so the framework need not paint what lies behind it, while
    // UiPanel leaves its background to its parent.
    EXPECT_TRUE (region.isOpaque());
    EXPECT_FALSE (panel.isOpaque());
}

TEST (SmallComponentsTest, UiSizeCalloutScaleIsClampedAndSizesTheContent)
{
    // The kept scale is clamped to 0.75..3, and a NaN or infinite request falls back to 1. Size is
    // 220 x 120 times the kept scale: 0.5 clamps to 0.75 and gives 165 x 90, and 4 clamps to 3 and
    // gives 660 x 360. The title's font height follows as 14.5 x scale.
    const struct
    {
        float requested, scale;
        int width, height;
    } cases[] = { { 0.5f, 0.75f, 165, 90 },
                  { 4.0f, 3.0f, 660, 360 },
                  { 1.0f, 1.0f, 220, 120 },
                  { 1.5f, 1.5f, 330, 180 },
                  { std::numeric_limits<float>::quiet_NaN(), 1.0f, 220, 120 },
                  { std::numeric_limits<float>::infinity(), 1.0f, 220, 120 } };

    UiSizeCalloutContent content;
    for (const auto& c : cases)
    {
        content.setScale (c.requested);
        EXPECT_FLOAT_EQ (content.getScale(), c.scale) << c.requested;
        EXPECT_EQ (content.getWidth(), c.width) << c.requested;
        EXPECT_EQ (content.getHeight(), c.height) << c.requested;
        EXPECT_FLOAT_EQ (content.getTitle().getFont().getHeight(), 14.5f * c.scale) << c.requested;
    }
}

TEST (SmallComponentsTest, UiSizeCalloutLaysOutTitlePickerAndToggle)
{
    // At scale 1 the rows sit in a 20 px margin, 180 wide (220 - 2 x 20) and 22 tall: the title is
    // at y 20, the picker at 48 (20 + 22 + 6) and the toggle at 78 (48 + 22 + 8). Scale 2 doubles
    // every number.
    const struct
    {
        float scale;
        juce::Rectangle<int> title, picker, toggle;
    } cases[] = { { 1.0f, { 20, 20, 180, 22 }, { 20, 48, 180, 22 }, { 20, 78, 180, 22 } },
                  { 2.0f, { 40, 40, 360, 44 }, { 40, 96, 360, 44 }, { 40, 156, 360, 44 } } };

    UiSizeCalloutContent content;
    for (const auto& c : cases)
    {
        content.setScale (c.scale);
        EXPECT_EQ (content.getTitle().getBounds(), c.title) << c.scale;
        EXPECT_EQ (content.getPicker().getBounds(), c.picker) << c.scale;
        EXPECT_EQ (content.getToggle().getBounds(), c.toggle) << c.scale;
    }

    // A squeezed content gives the rows what is left, top first.
    content.setScale (1.0f);
    // With height 80 the rows end at 60, which is 80 less the 20 px margin. The title keeps
    // 20..42, the picker at 48 gets only 12 px, and the toggle starts at 60 with height 0.
    content.setSize (220, 80);
    EXPECT_EQ (content.getTitle().getBounds(), juce::Rectangle<int> (20, 20, 180, 22));
    EXPECT_EQ (content.getPicker().getBounds(), juce::Rectangle<int> (20, 48, 180, 12));
    EXPECT_EQ (content.getToggle().getBounds(), juce::Rectangle<int> (20, 60, 180, 0));
}

TEST (SmallComponentsTest, UiSizeCalloutReportsOnlyUserChoices)
{
    UiSizeCalloutContent content;
    content.getPicker().setItems ({ "S", "M", "L", "XL" });
    std::vector<int> presets;
    std::vector<bool> shows;
    content.onPresetChosen = [&] (int i) { presets.push_back (i); };
    content.onShowParamsChanged = [&] (bool on) { shows.push_back (on); };

    // Selecting with false and setting the toggle with dontSendNotification stand for updates made
    // by code, so neither callback may fire.
    content.getPicker().select (3, false);
    content.getToggle().setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (presets.empty());
    EXPECT_TRUE (shows.empty());

    // triggerClick flips the toggle from the true set above to false, so false is what gets
    // reported.
    content.getPicker().select (2, true);
    content.getToggle().triggerClick();
    // Flushes any notification posted to the message loop, so the callbacks have run before they
    // are checked.
    test::pumpMessages();
    EXPECT_EQ (presets, (std::vector<int> { 2 }));
    EXPECT_EQ (shows, (std::vector<bool> { false }));
}

//==============================================================================
class TopBarTest : public ::testing::Test
{
protected:
    // Each test gets a fresh bar from the fixture, and its children are reached only by index.
    TopBarComponent bar;

    // Children in the order the bar adds them.
    juce::Component& child (int index) { return *bar.getChildComponent (index); }
    // The reset label is child 0 even though it is laid out fourth from the left.
    juce::Component& resetLabel() { return child (0); }
    // A reference dynamic_cast throws std::bad_cast if a child has another type, so a change in
    // child order fails loudly.
    IOSPicker& abPicker() { return dynamic_cast<IOSPicker&> (child (1)); }
    juce::Label& copyLabel() { return dynamic_cast<juce::Label&> (child (2)); }
    juce::Label& presetLabel() { return dynamic_cast<juce::Label&> (child (3)); }
    juce::Component& bypassButton() { return child (4); }
};

TEST_F (TopBarTest, LaysOutLeftToRightWithinItsMargins)
{
    // Items run left to right with 12 px between them and the margin at both ends, and the preset
    // label takes what is left. With margin 12 and width 1025: the picker spans 12..177, copy
    // starts at 189, preset at 306 with 601 px, reset at 919, and bypass at 989, ending at 1013 =
    // 1025 - 12. Height is 38 - 2 x 7 = 24. Margin 25 shifts every start and shrinks only the
    // preset label, to 575.
    const struct
    {
        int marginX, marginY, width;
        juce::Rectangle<int> picker, copy, preset, reset, bypass;
    } cases[] = {
        { 12,
          7,
          1025,
          { 12, 7, 165, 24 },
          { 189, 7, 105, 24 },
          { 306, 7, 601, 24 },
          { 919, 7, 58, 24 },
          { 989, 7, 24, 24 } },
        { 25,
          7,
          1025,
          { 25, 7, 165, 24 },
          { 202, 7, 105, 24 },
          { 319, 7, 575, 24 },
          { 906, 7, 58, 24 },
          { 976, 7, 24, 24 } },
        // Too narrow for more than the picker: the rest collapses at its right end.
        { 12, 7, 100, { 12, 7, 76, 24 }, { 88, 7, 0, 24 }, { 88, 7, 0, 24 }, { 88, 7, 0, 24 }, { 88, 7, 0, 24 } },
    };

    // In the narrow row the right edge is 100 - 12 = 88. The picker, placed first, is cut to 76 px
    // and ends there, and every later item gets width 0 at x 88.
    for (const auto& c : cases)
    {
        bar.setSize (c.width, 38);
        // setMargins comes after setSize, so it must lay the bar out again by itself.
        bar.setMargins (c.marginX, c.marginY);
        EXPECT_EQ (abPicker().getBounds(), c.picker) << c.marginX << " " << c.width;
        EXPECT_EQ (copyLabel().getBounds(), c.copy) << c.marginX << " " << c.width;
        EXPECT_EQ (presetLabel().getBounds(), c.preset) << c.marginX << " " << c.width;
        EXPECT_EQ (resetLabel().getBounds(), c.reset) << c.marginX << " " << c.width;
        EXPECT_EQ (bypassButton().getBounds(), c.bypass) << c.marginX << " " << c.width;
    }
    EXPECT_FALSE (bar.isOpaque());
}

TEST_F (TopBarTest, StartsWithItsTextsAndSlotA)
{
    EXPECT_EQ (dynamic_cast<juce::Label&> (resetLabel()).getText(), "Reset");
    EXPECT_EQ (abPicker().getItems(), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (abPicker().getSelectedIndex(), 0);
    EXPECT_EQ (copyLabel().getText(), "Copy from B");
    EXPECT_EQ (presetLabel().getText(), "Presets");

    // The text is shown unchanged, with the trailing marker kept.
    bar.setPresetText ("Vocal Leveller *");
    EXPECT_EQ (presetLabel().getText(), "Vocal Leveller *");
}

TEST_F (TopBarTest, SetActiveSlotClampsWithoutNotifying)
{
    std::vector<int> switches;
    bar.onSwitchAB = [&] (int slot) { switches.push_back (slot); };

    // setActiveSlot clamps to 0..1, so 5 shows B (1) and -3 shows A (0). The copy label names the
    // other slot once updateCopyLabel refreshes it. These calls come from the owner, so onSwitchAB
    // must stay silent.
    const struct
    {
        int slot, shown;
        const char* copyText;
    } cases[] = { { 1, 1, "Copy from A" }, { 5, 1, "Copy from A" }, { -3, 0, "Copy from B" }, { 0, 0, "Copy from B" } };

    for (const auto& c : cases)
    {
        bar.setActiveSlot (c.slot);
        EXPECT_EQ (abPicker().getSelectedIndex(), c.shown) << c.slot;
        bar.updateCopyLabel();
        EXPECT_EQ (copyLabel().getText(), c.copyText) << c.slot;
    }
    EXPECT_TRUE (switches.empty());
}

TEST_F (TopBarTest, ForwardsWhatTheUserDoes)
{
    // These give the same layout as the first layout row, so the picker spans x 12..177.
    bar.setSize (1025, 38);
    bar.setMargins (12, 7);
    std::vector<std::string> calls;
    bar.onReset = [&] { calls.push_back ("reset"); };
    bar.onSwitchAB = [&] (int slot) { calls.push_back ("switch " + std::to_string (slot)); };
    bar.onCopy = [&] { calls.push_back ("copy"); };
    bar.onPresets = [&] { calls.push_back ("presets"); };
    bar.onBypass = [&] (bool on) { calls.push_back (on ? "bypass on" : "bypass off"); };

    // x 150 lies in the right part of the 165 px picker, and the test expects it to pick slot B,
    // reported as switch 1.
    test::SyntheticMouse (abPicker()).click (150.0f, 12.0f);
    EXPECT_EQ (copyLabel().getText(), "Copy from A") << "updated before the owner hears of the switch";
    test::SyntheticMouse (copyLabel()).click (5.0f, 5.0f);
    test::SyntheticMouse (presetLabel()).click (5.0f, 5.0f);
    test::SyntheticMouse (resetLabel()).click (5.0f, 5.0f);
    test::SyntheticMouse (bypassButton()).click (5.0f, 5.0f);

    // The order of entries shows that each click reached its own callback at once and in sequence.
    EXPECT_EQ (calls, (std::vector<std::string> { "switch 1", "copy", "presets", "reset", "bypass on" }));
    EXPECT_TRUE (bar.isBypassed());
    // Besides reporting, the bypass click keeps the new state, and the button shows a
    // pointing-hand cursor.
    EXPECT_EQ (bypassButton().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // setBypassed is the owner's path and does not fire onBypass.
    bar.setBypassed (false);
    EXPECT_FALSE (bar.isBypassed());
    EXPECT_EQ (calls.size(), 5u) << "the editor's own updates are not reported back";

    // Nothing is set: every child still works without its callback.
    TopBarComponent bare;
    // bare has no callbacks assigned. Clicking reset must simply do nothing, and clicking bypass
    // must still toggle its state.
    test::SyntheticMouse (bare.getResetLabel()).click (1.0f, 1.0f);
    // Index 4 is the bypass button, as in the fixture's order.
    test::SyntheticMouse (*bare.getChildComponent (4)).click (1.0f, 1.0f);
    EXPECT_TRUE (bare.isBypassed());
}

//==============================================================================
TEST (PluginLookAndFeelTest, IdealMenuItemSizesFollowTheMenuScale)
{
    const struct
    {
        // A separator is 50 wide and 10 x scale tall, whatever the standard height. An item with
        // empty text is 36 x scale wide, rounded, so 0.8 gives 28.8 and then 29. Its height is the
        // larger of the standard height and 22 x scale rounded: 1.5 gives 33, 0.8 gives 17.6 and
        // then 18, and a standard height of 30 beats 22.
        float scale;
        bool separator;
        int standardHeight, width, height;
    } cases[] = { { 1.0f, true, 17, 50, 10 },  { 2.0f, true, 17, 50, 20 },  { 1.0f, false, 17, 36, 22 },
                  { 1.0f, false, 30, 36, 30 }, { 1.5f, false, 17, 54, 33 }, { 0.8f, false, 0, 29, 18 } };

    PluginLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        lookAndFeel.setMenuScale (c.scale);
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize ({}, c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width) << c.scale << (c.separator ? " separator" : " item");
        EXPECT_EQ (height, c.height) << c.scale << (c.separator ? " separator" : " item");
    }

    lookAndFeel.setMenuScale (1.0f);
    int shortWidth = 0, longWidth = 0, height = 0;
    // Text widens an item beyond the 36 px of empty text, and longer text widens it further.
    lookAndFeel.getIdealPopupMenuItemSize ("Reset", false, 0, shortWidth, height);
    lookAndFeel.getIdealPopupMenuItemSize ("Reset all curves", false, 0, longWidth, height);
    EXPECT_GT (shortWidth, 36);
    EXPECT_GT (longWidth, shortWidth);

    lookAndFeel.setMenuScale (2.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getMenuScale(), 2.0f);
    // The menu font height is 14 x scale.
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 28.0f);
}

TEST (PluginLookAndFeelTest, PanelsAndTheirFixedSizes)
{
    PluginLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xe6000000));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId), juce::Colour (0xebffffff));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x38ffffff));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xebffffff));
    // The popup border is 2 px; the callout border of 12 and corner of 14 below are fixed and do
    // not follow the menu scale.
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 2);

    juce::Component parent, content;
    content.setSize (10, 10);
    // A CallOutBox is built from content and a parent only so the look-and-feel can be asked about
    // it; its own layout is not checked.
    juce::CallOutBox box (content, {}, &parent);
    EXPECT_EQ (lookAndFeel.getCallOutBoxBorderSize (box), 12);
    EXPECT_FLOAT_EQ (lookAndFeel.getCallOutBoxCornerSize (box), 14.0f);
}

// Item text drawn on transparent pixels: the strongest alpha shows the colour used.
int menuItemAlpha (PluginLookAndFeel& lookAndFeel, int width, bool active)
{
    // A cleared ARGB image 22 px tall, so only the item's own drawing leaves any alpha.
    juce::Image image (juce::Image::ARGB, width, 22, true);
    juce::Graphics g (image);
    // The flags mean not a separator, active as given, not highlighted, not ticked and no submenu;
    // there is no shortcut text, no icon and no text colour override.
    lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, 22 }, false, active, false, false, false, "MMMM WWWW", {}, nullptr,
                                   nullptr);
    return maxAlpha (image, image.getBounds());
}

TEST (PluginLookAndFeelTest, MenuItemTextColourAndNarrowItems)
{
    PluginLookAndFeel lookAndFeel;
    // Active text is drawn with alpha 0xeb, matching the menu text colour, and inactive text with
    // 0x8c. An item 11 px wide draws nothing at all.
    EXPECT_EQ (menuItemAlpha (lookAndFeel, 200, true), 0xeb);
    EXPECT_EQ (menuItemAlpha (lookAndFeel, 200, false), 0x8c);
    EXPECT_EQ (menuItemAlpha (lookAndFeel, 11, true), 0) << "narrower than 12 px: no room for text";
}
} // namespace
} // namespace tessival
