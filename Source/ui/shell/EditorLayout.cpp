/*
 * Computes every rectangle the editor places, from its size, its UI preset and which controls
 * show. computeEditorLayout places the top bar, a full-height meter on the right and a square
 * curve view beside it. It merges those two into a GL region, snapped to physical pixels and
 * clipped to the editor. When parameters show, it calls layoutPanels, which stacks six panels
 * through PanelPlacer: controls first go to fixed offsets, then each panel is sized around its
 * visible controls. visiblePanelControls produces the visibility flags that the input carries.
 */
#include "ui/shell/EditorLayout.h"

#include <cmath>

namespace tessival
{
namespace
{
using C = PanelControl;

// Indices into EditorLayout::panels; panelOf maps each control to one of them.
constexpr int panelAttack = 0, panelRelease = 1, panelRms = 2, panelOversampling = 3, panelSidechain = 4,
              panelOutput = 5;
constexpr int columnX = 25;
constexpr int secondColumnX = 206;
constexpr int innerWidth = 161;
constexpr int narrowInnerWidth = 151; // first column of the two-column arrangement
constexpr int panelGap = 4;
constexpr int rowStep = 25;

// Relies on PanelControl's order: each panel's controls form one run, and each test compares
// against the last member of a run, so a new control must go inside its panel's run; release2, for
// instance, is past attackShape but not past releaseShape, giving panel 1.
int panelOf (C control)
{
    if (control <= C::attackShape)
        return panelAttack;
    if (control <= C::releaseShape)
        return panelRelease;
    if (control <= C::rmsMix)
        return panelRms;
    if (control <= C::asym)
        return panelOversampling;
    if (control <= C::lfeToSC)
        return panelSidechain;
    return panelOutput;
}

class PanelPlacer
{
public:
    PanelPlacer (const EditorLayoutInput& in, EditorLayout& out) : input (in), layout (out) {}

    void place (C control, int x, int y, int w, int h) { layout.controls[(std::size_t) control] = { x, y, w, h }; }

    // Caption 78 wide, value 8 to its right and 65 wide, so a row spans 151, the narrow column's
    // inner width.
    void row (C caption, C value, int x, int y)
    {
        place (caption, x, y, 78, 20);
        place (value, x + 86, y, 65, 20);
    }

    void picker (C control, int x, int y) { place (control, x, y, 145, 22); }

    bool isVisible (C control) const { return input.visible[(std::size_t) control]; }

    // The panel hugs its visible members, then takes the column's fixed left edge and width.
    int fit (int panel, int x, int slotTop, int columnInnerWidth, int extraHeight = 0)
    {
        juce::Rectangle<int> bounds;
        // Only this panel's visible controls count; hidden ones may still hold placed rectangles
        // but add no height.
        for (int i = 0; i < numPanelControls; ++i)
            if (panelOf ((C) i) == panel && input.visible[(std::size_t) i])
                bounds = bounds.isEmpty() ? layout.controls[(std::size_t) i]
                                          : bounds.getUnion (layout.controls[(std::size_t) i]);

        // The height is the visible span plus 8 above and 8 below, plus extraHeight. The attack
        // panel with everything shown spans top+8 to top+53, which is 45, giving 61. A panel with
        // nothing visible still takes 16 plus extraHeight.
        const auto height = bounds.expanded (10, 8).getHeight() + extraHeight;
        // The panel starts 10 left of the column and is 20 wider than the inner width, giving a
        // 10-pixel inset on each side; the returned bottom plus panelGap is where the next panel
        // starts.
        layout.panels[(std::size_t) panel] = { x - 10, slotTop, columnInnerWidth + 20, height };
        return slotTop + height;
    }

    int attackPanel (int top)
    {
        row (C::attackCaption, C::attack, columnX, top + 8);
        picker (C::attackShape, columnX, top + 31);
        return fit (panelAttack, columnX, top, width (0));
    }

    int releasePanel (int top)
    {
        row (C::releaseCaption, C::release, columnX, top + 8);
        row (C::release2Caption, C::release2, columnX, top + 33);
        row (C::release2MixCaption, C::release2Mix, columnX, top + 58);
        picker (C::releaseShape, columnX, top + 81);
        return fit (panelRelease, columnX, top, width (0));
    }

    int rmsPanel (int top)
    {
        row (C::rmsTimeCaption, C::rmsTime, columnX, top + 8);
        row (C::rmsMixCaption, C::rmsMix, columnX, top + 33);
        return fit (panelRms, columnX, top, width (0));
    }

    int oversamplingPanel (int top)
    {
        place (C::oversamplingCaption, columnX, top + 8, 151, 20);
        picker (C::oversampling, columnX, top + 31);
        place (C::asym, columnX, top + 64, 90, 20);
        return fit (panelOversampling, columnX, top, width (0), 4);
    }

    int sidechainPanel (int x, int top, int column)
    {
        place (C::scSourceCaption, x, top + 8, 78, 20);
        place (C::scSource, x + 86, top + 6, 75, 22);
        row (C::lowCutCaption, C::lowCut, x, top + 33);
        row (C::scTrimCaption, C::scTrim, x, top + 58);

        // Rows below the fixed three start at top+83 and advance by rowStep only for visible
        // entries, so hidden toggles leave no gap.
        auto y = top + 83;
        if (isVisible (C::link))
        {
            row (C::linkCaption, C::link, x, y);
            y += rowStep;
        }
        for (auto toggle : { C::midToSide, C::centerToSC, C::lfeToSC })
        {
            if (! isVisible (toggle))
                continue;
            place (toggle, x, y + 6, 130, 20);
            y += rowStep;
        }
        return fit (panelSidechain, x, top, width (column));
    }

    int outputPanel (int x, int top, int column)
    {
        place (C::autoGain, x, top + 8, 151, 20);
        place (C::gainCompLabel, x + 96, top + 8, 65, 20);
        gainMatchRow (C::peakCaption, C::peakValue, C::peakMatch, x, top + 33);
        gainMatchRow (C::rmsCaption, C::rmsValue, C::rmsMatch, x, top + 58);
        row (C::mixCaption, C::mix, x, top + 83);
        row (C::outGainCaption, C::outGain, x, top + 108);
        return fit (panelOutput, x, top, width (column));
    }

private:
    void gainMatchRow (C caption, C value, C match, int x, int y)
    {
        place (caption, x, y, 52, 20);
        place (value, x + 56, y, 62, 20);
        place (match, x + 122, y, 39, 20);
    }

    // In the two-column arrangement, the first column's panels are 10 narrower than the second's.
    int width (int column) const { return twoColumns() && column == 0 ? narrowInnerWidth : innerWidth; }
    // The same test layoutPanels uses: preset 0 or below means two columns.
    bool twoColumns() const { return input.uiPreset <= 0; }

    const EditorLayoutInput& input;
    EditorLayout& layout;
};

void layoutPanels (const EditorLayoutInput& input, EditorLayout& layout)
{
    PanelPlacer placer (input, layout);
    auto bottom = placer.attackPanel (EditorLayout::contentTop);
    bottom = placer.releasePanel (bottom + panelGap);
    bottom = placer.rmsPanel (bottom + panelGap);

    // Two columns: attack, release, RMS and oversampling on the left, then sidechain from
    // contentTop with output under it at x 206. Any other preset stacks all six in one column,
    // with sidechain before oversampling.
    if (input.uiPreset <= 0)
    {
        placer.oversamplingPanel (bottom + panelGap);
        const auto sidechainBottom = placer.sidechainPanel (secondColumnX, EditorLayout::contentTop, 1);
        placer.outputPanel (secondColumnX, sidechainBottom + panelGap, 1);
    }
    else
    {
        bottom = placer.sidechainPanel (columnX, bottom + panelGap, 0);
        bottom = placer.oversamplingPanel (bottom + panelGap);
        placer.outputPanel (columnX, bottom + panelGap, 0);
    }
    // Stays false when showParams is off, since this function is only called when it is on.
    layout.panelsLaidOut = true;
}
} // namespace

PerPanelControl<bool> visiblePanelControls (const ControlVisibilityInput& in)
{
    // Every control starts at showParams, then the conditional ones are overridden; with
    // showParams off, all are false.
    PerPanelControl<bool> visible {};
    visible.fill (in.showParams);
    auto set = [&visible] (C control, bool shown) { visible[(std::size_t) control] = shown; };

    set (C::gainCompLabel, in.showParams && in.autoGainOn);
    // The link and mid-to-side rows need a multi-channel input; the centre and LFE toggles also
    // need the output to have that channel.
    const auto stereoRows = in.showParams && in.multiChannelInput;
    set (C::linkCaption, stereoRows);
    set (C::link, stereoRows);
    set (C::midToSide, stereoRows);
    set (C::centerToSC, stereoRows && in.outputHasCentre);
    set (C::lfeToSC, stereoRows && in.outputHasLfe);
    return visible;
}

juce::Rectangle<int> snapToPhysicalPixels (juce::Rectangle<int> area, float k)
{
    if (k <= 0.0f)
        return area;
    // Rounds outward in physical pixels: at k = 1.5, a left edge of 5 gives floor(7.5) = 7, and 7
    // / 1.5 = 4.67 floors to 4, while a right edge of 5 gives ceil(7.5) = 8, and 8 / 1.5 = 5.33
    // ceils to 6.
    const auto down = [k] (int v) { return (int) std::floor (std::floor ((float) v * k) / k); };
    const auto up = [k] (int v) { return (int) std::ceil (std::ceil ((float) v * k) / k); };
    return juce::Rectangle<int>::leftTopRightBottom (down (area.getX()), down (area.getY()), up (area.getRight()),
                                                     up (area.getBottom()));
}

EditorLayout computeEditorLayout (const EditorLayoutInput& input)
{
    EditorLayout layout;
    const auto w = input.width, h = input.height;
    const auto m = std::max (0, h - EditorLayout::contentTop);

    layout.topBar = { 0, 0, w, EditorLayout::topBarHeight };
    layout.meter = { w - EditorLayout::meterWidth, EditorLayout::contentTop, EditorLayout::meterWidth, m };
    layout.uiSizeButton = { w - 32, EditorLayout::contentTop + m - 32, EditorLayout::uiSizeButtonSide,
                            EditorLayout::uiSizeButtonSide };

    // The view side is the smaller of the width left of the meter and the content height, never
    // negative; left places the view flush against the meter. At 985 by 490, m = 448, side = 448
    // and left = 387.
    const auto side = std::min (std::max (0, w - EditorLayout::meterWidth), m);
    const auto left = std::max (0, w - EditorLayout::meterWidth - side);
    layout.curveView = { left, EditorLayout::contentTop, side, side };

    // When one of the two rectangles is empty, the other is taken alone.
    auto region = layout.curveView.isEmpty() ? layout.meter
                  : layout.meter.isEmpty()   ? layout.curveView
                                             : layout.curveView.getUnion (layout.meter);
    region = snapToPhysicalPixels (region, input.physicalPixelScale);
    const auto clipped =
        juce::Rectangle<int>::leftTopRightBottom (std::max (region.getX(), 0), std::max (region.getY(), 0),
                                                  std::min (region.getRight(), w), std::min (region.getBottom(), h));
    // A region that falls entirely outside the editor after clipping becomes an empty rectangle.
    layout.glRegion = clipped.getWidth() < 0 || clipped.getHeight() < 0 ? juce::Rectangle<int>() : clipped;

    // Centred horizontally on the curve view, with its top 56 above the view's bottom edge.
    layout.curveSelector = { left + (side - EditorLayout::curveSelectorWidth) / 2, EditorLayout::contentTop + side - 56,
                             EditorLayout::curveSelectorWidth, EditorLayout::curveSelectorHeight };

    if (input.showParams)
        layoutPanels (input, layout);

    // Pinned 28 up from the bottom, at the same x as the panel column.
    layout.aboutLink = { 25, h - 28, 60, 18 };
    return layout;
}
} // namespace tessival
