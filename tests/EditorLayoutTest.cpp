/*
 * Checks the layout that is worked out from numbers alone, with no editor or window behind it.
 * `layoutFor` asks `editorSizeFor` for the window size of a preset, fills an `EditorLayoutInput`
 * with it and with the visibility from `visiblePanelControls`, then hands that to
 * `computeEditorLayout`. The tests compare the resulting rectangles to fixed pixel values. They
 * also check the size table, the rounding of the drawing region to physical pixels, which controls
 * each channel setup shows, and how the panel texts format values.
 */
#include <gtest/gtest.h>

#include "ui/controls/PanelValueTexts.h"
#include "ui/shell/EditorLayout.h"
#include "ui/shell/EditorSizes.h"

namespace tessival
{
namespace
{
using R = juce::Rectangle<int>;

// Channel flags that `layoutFor` passes as the last three of the five flags `visiblePanelControls`
// takes.
struct Channels
{
    bool multi, centre, lfe;
};

// A mono input has no flag set, so it shows none of the rows that need several channels.
constexpr Channels stereo { true, false, false }, mono { false, false, false }, surround51 { true, true, true };

// Sizing the input with `editorSizeFor` lays out the same window the editor would open at. The
// defaults, two outputs and scale 1, match the stereo setup most tests use.
EditorLayout layoutFor (int preset, bool showParams, Channels channels, int outputChannels = 2, float scale = 1.0f)
{
    const auto size = editorSizeFor (preset, showParams, outputChannels);
    EditorLayoutInput input;
    input.width = size.width;
    input.height = size.height;
    input.uiPreset = preset;
    input.showParams = showParams;
    // The second flag is always false here, so only `showParams` and the channel flags vary
    // between calls.
    input.visible = visiblePanelControls ({ showParams, false, channels.multi, channels.centre, channels.lfe });
    input.physicalPixelScale = scale;
    return computeEditorLayout (input);
}

// Sizes "M" and up stack the panels in one column; "S" puts sidechain and output beside the rest.
TEST (EditorLayout, StereoPanelsInOneAndTwoColumns)
{
    struct Case
    {
        int preset;
        std::array<R, 6> panels;
    };
    // In preset 1 every panel has x 15 and width 181. Panel 3 lies below panel 4 (y 435 against
    // 287). In preset 0, panels 4 and 5 move into a second column at x 196, so the first four
    // close up and end with panel 3 at y 287.
    const Case cases[] {
        { 1,
          { R (15, 42, 181, 61), R (15, 107, 181, 111), R (15, 222, 181, 61), R (15, 435, 181, 96),
            R (15, 287, 181, 144), R (15, 535, 181, 136) } },
        { 0,
          { R (15, 42, 171, 61), R (15, 107, 171, 111), R (15, 222, 171, 61), R (15, 287, 171, 96),
            R (196, 42, 181, 144), R (196, 190, 181, 136) } },
    };
    for (const auto& c : cases)
    {
        const auto layout = layoutFor (c.preset, true, stereo);
        for (std::size_t i = 0; i < c.panels.size(); ++i)
            EXPECT_EQ (layout.panels[i], c.panels[i]) << "preset " << c.preset << ", panel " << i;
    }
}

TEST (EditorLayout, SidechainPanelGrowsWithTheChannelRows)
{
    // Panel 4 is 88 pixels high for mono, 56 more for stereo (144) and 50 more again for 5.1
    // (194).
    EXPECT_EQ (layoutFor (1, true, mono, 1).panels[4].getHeight(), 88);
    EXPECT_EQ (layoutFor (1, true, stereo).panels[4].getHeight(), 144);
    EXPECT_EQ (layoutFor (1, true, surround51, 6).panels[4].getHeight(), 194);

    // The toggles stack in their fixed order, skipping hidden ones.
    const auto layout = layoutFor (1, true, surround51, 6);
    // The toggle positions are taken relative to the panel's top, so they stay right wherever the
    // panel sits.
    const auto top = layout.panels[4].getY();
    EXPECT_EQ (layout.controls[(std::size_t) PanelControl::link], R (111, top + 83, 65, 20));
    // These toggles step down by 25 pixels (114, 139, 164), and each is 20 high.
    EXPECT_EQ (layout.controls[(std::size_t) PanelControl::midToSide], R (25, top + 114, 130, 20));
    EXPECT_EQ (layout.controls[(std::size_t) PanelControl::centerToSC], R (25, top + 139, 130, 20));
    EXPECT_EQ (layout.controls[(std::size_t) PanelControl::lfeToSC], R (25, top + 164, 130, 20));
}

TEST (EditorLayout, CurveViewMeterSelectorAndSizeButton)
{
    {
        // Without parameters the curve view starts at x 0, and the meter follows at 448. The GL
        // region spans both, 598 wide, which is the whole window for preset 0 without parameters.
        const auto layout = layoutFor (0, false, stereo);
        EXPECT_EQ (layout.curveView, R (0, 42, 448, 448));
        EXPECT_EQ (layout.meter, R (448, 42, 150, 448));
        EXPECT_EQ (layout.glRegion, R (0, 42, 598, 448));
        EXPECT_FALSE (layout.panelsLaidOut);
    }
    {
        const auto layout = layoutFor (0, true, stereo);
        // With parameters the window is 985 wide, and the curve view moves right to 985 − 150 −
        // 448 = 387.
        EXPECT_EQ (layout.topBar, R (0, 0, 985, 38));
        EXPECT_EQ (layout.curveView, R (387, 42, 448, 448));
        EXPECT_EQ (layout.meter, R (835, 42, 150, 448));
        EXPECT_EQ (layout.curveSelector, R (501, 434, 220, 26));
        EXPECT_EQ (layout.uiSizeButton, R (953, 458, 22, 22));
        EXPECT_EQ (layout.aboutLink, R (25, 462, 60, 18));
    }
}

TEST (EditorLayout, TinyWindowStillLaysOut)
{
    // Only the size is set, so every other field keeps its default. In a window too small to fit,
    // the layout must end up with zero or empty rectangles.
    EditorLayoutInput input;
    input.width = 100;
    input.height = 30;
    const auto layout = computeEditorLayout (input);
    EXPECT_EQ (layout.meter.getHeight(), 0);
    EXPECT_TRUE (layout.curveView.isEmpty());
}

TEST (EditorLayout, GlRegionCoversWholePhysicalPixels)
{
    struct Case
    {
        R area;
        float scale;
        R expected;
    };
    // A zero scale leaves the area as it is. At 1.25 the left edge 1 becomes 1.25, which falls to
    // physical pixel 1, that is 0.8 logical, so 0. The right edge 4 becomes exactly 5, that is 4
    // logical, so the width is 4.
    const Case cases[] {
        { R (387, 42, 598, 448), 1.0f, R (387, 42, 598, 448) },
        { R (387, 42, 598, 448), 0.0f, R (387, 42, 598, 448) },
        // 387 × 1.5 = 580.5 → pixel 580 → 386.67 logical → 386; 985 × 1.5 = 1477.5 → 1478 → 986.
        { R (387, 42, 598, 448), 1.5f, R (386, 42, 600, 448) },
        { R (1, 1, 3, 3), 1.25f, R (0, 0, 4, 4) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapToPhysicalPixels (c.area, c.scale), c.expected) << c.scale;

    // Snapped outwards, then clipped to the window.
    EXPECT_EQ (layoutFor (0, true, stereo, 2, 1.5f).glRegion, R (386, 42, 599, 448));
}

TEST (EditorSizes, TableRows)
{
    struct Case
    {
        int preset;
        bool params;
        int outputs;
        EditorSize expected;
    };
    // At preset 1, one output gives the same size as two, and six outputs add 48 to both width and
    // height. Preset −1 gets the size of preset 0 with parameters.
    const Case cases[] {
        { 0, true, 2, { 985, 490 } },    { 0, false, 2, { 598, 490 } },   { 1, true, 2, { 1025, 705 } },
        { 1, false, 2, { 813, 705 } },   { 1, true, 1, { 1025, 705 } },   { 1, true, 6, { 1073, 753 } },
        { 1, false, 6, { 861, 753 } },   { 2, true, 2, { 1168, 850 } },   { 2, false, 2, { 958, 850 } },
        { 3, true, 2, { 1375, 1060 } },  { 3, false, 6, { 1168, 1060 } }, { -1, true, 2, { 985, 490 } },
        { 9, false, 2, { 1168, 1060 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editorSizeFor (c.preset, c.params, c.outputs), c.expected)
            << c.preset << " " << c.params << " " << c.outputs;
}

TEST (EditorLayout, VisibilityFollowsChannelsAndShowParameter)
{
    using C = PanelControl;
    // The control enum indexes the per-control array directly.
    const auto at = [] (const PerPanelControl<bool>& v, C c) { return v[(std::size_t) c]; };

    // With `showParams` false, every control is hidden, even with every channel flag set.
    const auto hidden = visiblePanelControls ({ false, true, true, true, true });
    for (auto v : hidden)
        EXPECT_FALSE (v);

    // A mono input hides the stereo rows even when the output has centre and LFE.
    const auto monoInput = visiblePanelControls ({ true, false, false, true, true });
    for (auto c : { C::linkCaption, C::link, C::midToSide, C::centerToSC, C::lfeToSC, C::gainCompLabel })
        EXPECT_FALSE (at (monoInput, c));
    EXPECT_TRUE (at (monoInput, C::scTrim));

    // Clearing the last flag hides only the LFE toggle. The centre toggle and the gain
    // compensation label stay.
    const auto surround = visiblePanelControls ({ true, true, true, true, false });
    EXPECT_TRUE (at (surround, C::centerToSC));
    EXPECT_FALSE (at (surround, C::lfeToSC));
    EXPECT_TRUE (at (surround, C::gainCompLabel));
}

TEST (PanelValueTexts, Formats)
{
    struct Case
    {
        // Each row carries its own formatter as a function pointer, so one loop covers all three.
        juce::String (*format) (float);
        float value;
        const char* expected;
    };
    // `lowCut` shows "Off" for 9 and 9.5 and cuts 10.9 down to "10". `time` and `rmsTime` round to
    // one decimal (0.05 gives "0.1", 5.26 gives "5.3") or to whole numbers (30.4 gives "30"),
    // depending on the value.
    const Case cases[] {
        { panelTexts::lowCut, 9.0f, "Off" },   { panelTexts::lowCut, 9.5f, "Off" },
        { panelTexts::lowCut, 120.0f, "120" }, { panelTexts::lowCut, 10.9f, "10" },
        { panelTexts::time, 10.0f, "10.0" },   { panelTexts::time, 10.4f, "10" },
        { panelTexts::time, 0.05f, "0.1" },    { panelTexts::time, 250.0f, "250" },
        { panelTexts::rmsTime, 0.0f, "0" },    { panelTexts::rmsTime, 5.26f, "5.3" },
        { panelTexts::rmsTime, 30.4f, "30" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.expected)) << c.value;
}
} // namespace
} // namespace tessival
