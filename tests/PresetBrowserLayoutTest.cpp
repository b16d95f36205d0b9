// The preset browser's geometry and its reading of what the user types, without a window: the
// numbers a panel of any size and scale gets, and which presets a search shows.
#include <gtest/gtest.h>

#include "ui/presets/PresetBrowserLayout.h"
#include "ui/presets/PresetSearch.h"
#include "ui/presets/ResetMenu.h"

namespace tessival
{
namespace
{
using R = juce::Rectangle<int>;

// At scale 1 the panel keeps a 12 px margin, so each row is 460 - 24 = 436 wide. The title and
// current line sit 2 px apart (34 + 2 = 36). The list, name field and buttons then follow with 8
// px gaps: 56 + 8 = 64, 284 + 8 = 292, 318 + 8 = 326.
TEST (PresetBrowserLayoutTest, DefaultPanelAtScaleOne)
{
    const auto layout = layoutPresetBrowser (460, 410, 1.0f);
    EXPECT_EQ (layout.title, R (12, 12, 436, 22));
    EXPECT_EQ (layout.current, R (12, 36, 436, 20));
    EXPECT_EQ (layout.list, R (12, 64, 436, 220));
    EXPECT_EQ (layout.nameField, R (12, 292, 436, 26));
    // Four 86 px buttons, each starting 94 px right of the last: 86 wide plus an 8 px gap.
    const R buttons[] { { 12, 326, 86, 26 }, { 106, 326, 86, 26 }, { 200, 326, 86, 26 }, { 294, 326, 86, 26 } };
    for (std::size_t i = 0; i < layout.buttons.size(); ++i)
        EXPECT_EQ (layout.buttons[i], buttons[i]) << i;
}

// Margins, gaps and the header heights scale too. The layout of a 920 x 820 panel at scale 2 is
// the 460 x 410 layout with every coordinate doubled.
TEST (PresetBrowserLayoutTest, ScaleTwoDoublesEverythingIncludingTheHeader)
{
    const auto one = layoutPresetBrowser (460, 410, 1.0f);
    const auto two = layoutPresetBrowser (920, 820, 2.0f);
    const auto doubled = [] (R r) { return R (r.getX() * 2, r.getY() * 2, r.getWidth() * 2, r.getHeight() * 2); };
    EXPECT_EQ (two.title, doubled (one.title));
    EXPECT_EQ (two.current, doubled (one.current));
    EXPECT_EQ (two.list, doubled (one.list));
    EXPECT_EQ (two.nameField, doubled (one.nameField));
    for (std::size_t i = 0; i < two.buttons.size(); ++i)
        EXPECT_EQ (two.buttons[i], doubled (one.buttons[i])) << i;
}

// Elements are cut at the inner edge, 12 px in from each side. At 300 high the list keeps its 220
// px, and the name field and buttons collapse to zero height at 300 - 12 = 288. At 200 wide the
// last button moves to 200 - 12 = 188 with zero width. At 10 x 10 everything sits at the margin
// with zero size.
TEST (PresetBrowserLayoutTest, SmallPanelsShrinkLaterElementsFirstAndNeverGoNegative)
{
    const struct
    {
        int width, height;
        R list, nameField, lastButton;
    } cases[] = {
        { 460, 300, { 12, 64, 436, 220 }, { 12, 288, 436, 0 }, { 294, 288, 86, 0 } },
        { 200, 410, { 12, 64, 176, 220 }, { 12, 292, 176, 26 }, { 188, 326, 0, 26 } },
        { 10, 10, { 12, 12, 0, 0 }, { 12, 12, 0, 0 }, { 12, 12, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto layout = layoutPresetBrowser (c.width, c.height, 1.0f);
        EXPECT_EQ (layout.list, c.list) << c.width << " x " << c.height;
        EXPECT_EQ (layout.nameField, c.nameField) << c.width << " x " << c.height;
        EXPECT_EQ (layout.buttons[3], c.lastButton) << c.width << " x " << c.height;
    }
}

// Finite scales are clamped to 0.75..3, while NaN and infinity both give 1 rather than a bound.
TEST (PresetBrowserLayoutTest, ScaleIsHeldToItsRange)
{
    const struct
    {
        float requested, safe;
    } cases[] = { { 2.0f, 2.0f },
                  { 5.0f, 3.0f },
                  { 0.1f, 0.75f },
                  { std::numeric_limits<float>::quiet_NaN(), 1.0f },
                  { std::numeric_limits<float>::infinity(), 1.0f } };
    for (const auto& c : cases)
        EXPECT_EQ (safePresetBrowserScale (c.requested), c.safe) << c.requested;
}

// cleanText trims both ends and reduces runs of spaces to one space; whitespace alone becomes
// empty, and punctuation such as the dot stays.
TEST (PresetSearchTest, TypedTextIsTrimmedAndItsSpaceRunsCollapsed)
{
    EXPECT_EQ (presetSearch::cleanText ("  Drum   Bus  "), "Drum Bus");
    EXPECT_EQ (presetSearch::cleanText (" \t "), "");
    EXPECT_EQ (presetSearch::cleanText ("Vocal 1.5"), "Vocal 1.5");
}

// matchingRows returns entry indices, in entry order, for names that contain the query anywhere,
// ignoring case, so "ba" also finds "ABBA Vox". An empty query keeps every row.
TEST (PresetSearchTest, RowsContainTheQueryInAnyCase)
{
    const std::vector<PresetEntry> entries { { "ABBA Vox", "/p/ABBA Vox.tvpreset" },
                                             { "Bass", "/p/Bass.tvpreset" },
                                             { "Drums", "/p/Drums.tvpreset" },
                                             { "bass lead", "/p/bass lead.tvpreset" } };
    EXPECT_EQ (presetSearch::matchingRows (entries, ""), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (presetSearch::matchingRows (entries, "ba"), (std::vector<int> { 0, 1, 3 }));
    EXPECT_EQ (presetSearch::matchingRows (entries, "BASS"), (std::vector<int> { 1, 3 }));
    EXPECT_EQ (presetSearch::matchingRows (entries, "xyz"), (std::vector<int> {}));

    // rowNamed searches only the shown indices and returns a position within shown, not an entry
    // index. "bass" is entry 1 but shown position 0; "Drums", entry 2, is not shown, so it gives
    // -1.
    const std::vector<int> shown { 1, 3 };
    EXPECT_EQ (presetSearch::rowNamed (entries, shown, "bass"), 0);
    EXPECT_EQ (presetSearch::rowNamed (entries, shown, "BASS LEAD"), 1);
    EXPECT_EQ (presetSearch::rowNamed (entries, shown, "Drums"), -1) << "not among the shown rows";
}

// Each item becomes its id and text, or "---" for a separator, so one comparison fixes ids,
// labels, order and group breaks. Every real item must also be enabled and unticked.
TEST (ResetMenuTest, SixItemsInTwoSeparatedGroupsAndWindowSize)
{
    const auto menu = resetMenu::build();
    std::vector<juce::String> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE (item.isSeparator || (item.isEnabled && ! item.isTicked)) << item.text;
        lines.push_back (item.isSeparator ? juce::String ("---") : juce::String (item.itemID) + " " + item.text);
    }
    EXPECT_EQ (lines,
               (std::vector<juce::String> { "1 Reset this curve", "2 Reset all curves", "---", "3 Reset parameters",
                                            "4 Reset active A/B", "5 Reset plugin", "---", "6 Reset window size" }));
}

// Unknown ids and the window-size item are not model resets: runModelReset returns false for each,
// and the undo history stays empty.
TEST (ResetMenuTest, OnlyModelResetsRunAsUndoSteps)
{
    TessivalAudioProcessor processor;
    for (auto item : { 0, (int) resetMenu::windowSize, 99, -1 })
        EXPECT_FALSE (resetMenu::runModelReset (processor, item, 0)) << item;
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 0);
}
} // namespace
} // namespace tessival
