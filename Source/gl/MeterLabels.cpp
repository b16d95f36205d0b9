/*
 * Draws the meter's tick labels in the label column and, for four-bar stereo, the channel letters
 * on the bars. It uses the same logical-to-physical mapping and scale inset as MeterBarRenderer,
 * so each tick lines up with where a bar of that value ends. All tick texts are measured first to
 * size the clip, then drawn under a scissor that keeps them inside the meter and above the bottom
 * strip. The letters get their own scissor over the whole meter.
 */
#include "gl/MeterLabels.h"

#include "gl/GlHelpers.h"

using namespace juce::gl;

namespace tessival
{
namespace
{
constexpr float tickTextSize = 12.5f;
constexpr float letterSize = 12.0f;
constexpr juce::uint32 zeroTickColour = 0xe6ffffff;
constexpr juce::uint32 tickColour = 0x8cffffff;
constexpr juce::uint32 letterColour = 0xbfffffff;

void scissor (juce::Rectangle<int> area, int viewportHeight)
{
    // Flips y for GL's bottom-left origin and keeps the size non-negative, since glScissor rejects
    // negative widths and heights.
    glScissor (area.getX(), viewportHeight - area.getBottom(), std::max (0, area.getWidth()), std::max (0, area.getHeight()));
}

void drawLetters (GlTextDrawer& text, const std::array<juce::Rectangle<float>, 4>& bars, float s)
{
    static const char* const letters[] { "L", "R", "M", "S" };
    for (std::size_t i = 0; i < bars.size(); ++i)
    {
        const auto texture = text.textTexture (letters[i], letterSize);
        if (! texture.isValid())
            continue;
        const auto left = bars[i].getCentreX() - (float) texture.width * 0.5f;
        // Each letter is centred on its bar twice: 2 px (scaled) below the bar's top and 26 px
        // above its bottom. A letter without a valid texture is skipped.
        text.drawText (letters[i], left, bars[i].getY() + (float) juce::roundToInt (2.0f * s), letterSize, letterColour);
        text.drawText (letters[i], left,
                       bars[i].getBottom() - (float) juce::roundToInt (26.0f * s), letterSize, letterColour);
    }
}
} // namespace

void drawMeterLabels (GlTextDrawer& text, juce::Rectangle<int> meter, const MeterInfo& info, int bottomStrip)
{
    if (! text.isReady() || meter.isEmpty() || info.barCount < 1)
        return;

    const auto s = text.scale();
    const auto logicalWidth = (float) std::max (1, info.labelColumn.getRight());
    const auto logicalHeight = (float) std::max (1, info.labelColumn.getBottom());
    const auto toPhysical = juce::AffineTransform::scale ((float) meter.getWidth() / logicalWidth,
                                                         (float) meter.getHeight() / logicalHeight)
                                .translated ((float) meter.getX(), (float) meter.getY());
    std::array<juce::Rectangle<float>, 4> bars {};
    // Seeded with bar 0, so the union starts from a real bar.
    auto tickArea = info.bars[0].toFloat().transformedBy (toPhysical);
    for (int i = 0; i < info.barCount; ++i)
    {
        bars[(std::size_t) i] = info.bars[(std::size_t) i].toFloat().transformedBy (toPhysical);
        tickArea = tickArea.getUnion (bars[(std::size_t) i]);
    }
    const auto inset = (float) meterGeometry::scaleInset (s, info);
    tickArea = tickArea.withTrimmedTop (inset).withTrimmedBottom (inset);

    const auto column = info.labelColumn.toFloat().transformedBy (toPhysical).toNearestInt();
    const auto strip = juce::roundToInt ((float) bottomStrip * s);
    const auto textRight = (float) (column.getRight() - juce::roundToInt (3.0f * s));

    const auto range = std::max (info.range, meterGeometry::minimumRange);
    const auto step = meterGeometry::tickStep (range);
    const auto count = meterGeometry::tickCount (range);
    auto widest = 0;
    for (int k = -count; k <= count; ++k)
        widest = std::max (widest, text.textTexture (meterGeometry::tickText ((float) k * step, step), tickTextSize).width);

    // The widest text may reach a little into the bar area, never out of the meter.
    const auto overhang = std::min (juce::roundToInt (28.0f * s), std::max (0, widest - (column.getWidth() - juce::roundToInt (3.0f * s))));
    const auto clipLeft = std::max (meter.getX(), column.getX() - overhang);
    const auto clip = juce::Rectangle<int>::leftTopRightBottom (clipLeft, meter.getY(), column.getRight(),
                                                                meter.getBottom() - strip);

    glEnable (GL_SCISSOR_TEST);
    useStraightAlphaBlending();
    scissor (clip, text.viewportHeight());
    const auto halfHeight = tickArea.getHeight() * 0.5f;
    for (int k = -count; k <= count; ++k)
    {
        const auto value = (float) k * step;
        const auto label = meterGeometry::tickText (value, step);
        const auto texture = text.textTexture (label, tickTextSize);
        // +range maps to the inset top and -range to the inset bottom: with range 12, the +6 tick
        // sits halfway between the centre and the top.
        const auto y = tickArea.getCentreY() - value / range * halfHeight;
        text.drawText (label, textRight - (float) texture.width, y - (float) texture.height * 0.5f, tickTextSize,
                       k == 0 ? zeroTickColour : tickColour);
    }

    if (meterGeometry::hasLetters (info))
    {
        // The letters lie over the bars, outside the tick clip, so the scissor widens to the whole
        // meter.
        scissor (meter, text.viewportHeight());
        drawLetters (text, bars, s);
    }
    glDisable (GL_SCISSOR_TEST);
}
} // namespace tessival
