/*
 * Draws a 1280 by 720 PNG summary of one render and writes it through a temporary file. writePlot
 * paints a header of loudness figures and then two panels. The left panel is square and plots the
 * processor's curves over a histogram of detector levels from -90 to 0 dB. The right panel draws
 * input and output RMS and the gain change per plot column across the file's duration. Both panels
 * share the scale, tick and label helpers, and both read the processor held by the rendered file's
 * session, so that session must still exist when writePlot runs.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "RenderOptions.h"
#include "RenderPlot.h"
#include "ui/shell/Fonts.h"

namespace tessival::render
{
namespace
{
// Both axes of the curve panel span these limits, and histogram bin b covers minDb + b to minDb +
// b + 1 dB.
constexpr float minDb = -90.0f, maxDb = 0.0f;
const juce::Colour background { 0xff16121d }, gridColour { 0xff2e2838 }, textColour { 0xffd8d2e4 },
    curveColours[] { juce::Colour (0xffffa040), juce::Colour (0xff40d0ff), juce::Colour (0xffe060ff) },
    inputColour { 0xff8a8494 }, outputColour { 0xff60e090 }, gainColour { 0xffff5a5a };

template <typename Draw>
void forEachTick (float low, float high, float step, Draw&& draw)
{
    // The small allowance past high keeps the last tick when float steps add up to slightly more
    // than high: 0.1 added ten times from 0 exceeds 1.0 in float.
    for (auto value = low; value <= high + step * 0.001f; value += step)
        draw (value);
}

juce::String tickText (float value, float step)
{
    // A step below one gets one decimal, so 0.5 s reads "0.5"; a step of one or more is rounded to
    // a whole number.
    return step < 1.0f ? juce::String (value, 1) : juce::String (juce::roundToInt (value));
}

// A vertical scale of dB from `low` to `high`: grid lines across the panel, labels on its left.
void drawDbScale (juce::Graphics& g, juce::Rectangle<float> area, float low, float high, float step)
{
    forEachTick (low, high, step, [&] (float db) {
        // low maps to the bottom and high to the top, because screen y grows downwards.
        const auto y = juce::jmap (db, low, high, area.getBottom(), area.getY());
        g.setColour (gridColour);
        g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
        g.setColour (textColour);
        // The label box is 34 pixels wide and ends 6 pixels left of the panel, with the text
        // right-aligned against it.
        g.drawText (tickText (db, step), juce::Rectangle<float> (area.getX() - 40.0f, y - 8.0f, 34.0f, 16.0f), juce::Justification::right);
    });
}

// A grid line through each of `areas` at x, and the tick's label under the last of them.
void drawVerticalTick (juce::Graphics& g, std::initializer_list<juce::Rectangle<float>> areas, float x, const juce::String& label)
{
    g.setColour (gridColour);
    for (const auto& area : areas)
        g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
    g.setColour (textColour);
    // areas must hold at least one rectangle, because the label goes 4 pixels below the bottom of
    // the last one.
    const auto below = (areas.end() - 1)->getBottom() + 4.0f;
    g.drawText (label, juce::Rectangle<float> (x - 30.0f, below, 60.0f, 16.0f), juce::Justification::centred);
}

// A step of 1, 2 or 5 times a power of ten that puts about `count` ticks on `span`.
float niceStep (float span, int count)
{
    // The span is floored at 0.001 so that log10 stays finite. E.g. a span of 37 over 8 ticks
    // gives raw 4.625 and power 1; 5 is the first multiple at or above it, so ticks fall every 5.
    const auto raw = std::max (span, 1.0e-3f) / (float) count;
    const auto power = std::pow (10.0f, std::floor (std::log10 (raw)));
    for (auto multiple : { 1.0f, 2.0f, 5.0f })
        if (raw <= multiple * power)
            return multiple * power;
    // Reached only if float rounding leaves raw above five times power.
    return 10.0f * power;
}

void drawCurvePanel (juce::Graphics& g, juce::Rectangle<float> area, const FrameColumns& frames, TessivalAudioProcessor& processor)
{
    // Both axes use the same range, so detector level x maps to output level y and the diagonal
    // below marks unity gain.
    auto xOf = [&] (float db) { return juce::jmap (db, minDb, maxDb, area.getX(), area.getRight()); };
    auto yOf = [&] (float db) { return juce::jmap (db, minDb, maxDb, area.getBottom(), area.getY()); };

    drawDbScale (g, area, minDb, maxDb, 10.0f);
    forEachTick (minDb, maxDb, 10.0f, [&] (float db) { drawVerticalTick (g, { area }, xOf (db), tickText (db, 10.0f)); });

    // Where the detector spent its time.
    const auto& histogram = frames.histogram();
    constexpr auto bins = FrameColumns::histogramBins;
    // At least 1, so an all-zero histogram divides by 1 and draws bars of no height.
    const auto tallest = std::max<juce::int64> (1, *std::max_element (histogram.begin(), histogram.end()));
    g.setColour (juce::Colour (0x5560e090));
    for (int b = 0; b < bins; ++b)
    {
        // The tallest bin is 35 percent of the panel height and the others scale to it: a bin with
        // half the tallest count is 17.5 percent high.
        const auto height = area.getHeight() * 0.35f * (float) histogram[(size_t) b] / (float) tallest;
        const auto x0 = xOf (minDb + (float) b), x1 = xOf (minDb + (float) (b + 1));
        // One pixel is taken off each bar's width to leave a gap between neighbours.
        g.fillRect (juce::Rectangle<float> (x0, area.getBottom() - height, x1 - x0 - 1.0f, height));
    }

    g.setColour (gridColour.brighter (0.4f));
    // The diagonal from (-90, -90) to (0, 0) marks output equal to input.
    g.drawLine (xOf (minDb), yOf (minDb), xOf (maxDb), yOf (maxDb), 1.0f);

    static const char* names[] { "main", "mid", "side" };
    for (int index = 0; index < numCurves; ++index)
    {
        const auto curve = processor.curves().curve (index);
        // A missing curve is skipped; curve 0 is drawn with any node count, while curves 1 and 2
        // are drawn only with more than two nodes.
        if (curve == nullptr || (index > 0 && curve->numNodes() <= 2))
            continue;

        juce::Path path;
        // The curve is sampled at 361 points, every 0.25 dB from -90 to 0, with outputs clamped to
        // the panel's range so the line stays inside it.
        for (int i = 0; i <= 360; ++i)
        {
            const auto x = minDb + (maxDb - minDb) * (float) i / 360.0f;
            const auto point = juce::Point<float> (xOf (x), yOf (juce::jlimit (minDb, maxDb, curve->evaluate (x))));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (curveColours[index]);
        g.strokePath (path, juce::PathStrokeType (2.5f));
        for (const auto& node : curve->nodes())
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ xOf (node.x), yOf (juce::jlimit (minDb, maxDb, node.y)) }));
        // Each drawn curve's name is written in its colour at the panel's top left, one 18-pixel
        // row per curve index.
        g.drawText (names[index], juce::Rectangle<float> (area.getX() + 8.0f, area.getY() + 8.0f + 18.0f * (float) index, 80.0f, 16.0f),
                    juce::Justification::left);
    }

    g.setColour (textColour);
    g.drawText ("detector level (dB)", area.withTop (area.getBottom() + 22.0f).withHeight (18.0f), juce::Justification::centred);
    g.drawText ("output level (dB)", juce::Rectangle<float> (area.getX(), area.getY() - 24.0f, area.getWidth(), 18.0f),
                juce::Justification::left);
}

// A line through the columns that hold a value; a gap where none does.
template <typename ValueOf, typename XOf, typename YOf>
juce::Path columnPath (ValueOf&& valueOf, XOf&& xOfColumn, YOf&& yOfDb)
{
    juce::Path path;
    auto drawing = false;
    for (int column = 0; column < plotColumns; ++column)
    {
        // An empty value ends the current sub-path, so the next value starts a new one instead of
        // joining across the gap.
        const std::optional<float> value = valueOf (column);
        if (! value)
        {
            drawing = false;
            continue;
        }
        const juce::Point<float> p (xOfColumn (column), yOfDb (*value));
        if (drawing)
            path.lineTo (p);
        else
            path.startNewSubPath (p);
        drawing = true;
    }
    return path;
}

void drawTimePanel (juce::Graphics& g, juce::Rectangle<float> area, const PlotSummary& summary, const RenderedFile& rendered)
{
    constexpr float levelFloor = -60.0f, gainFloor = -24.0f;
    // The gain scale reaches +12 dB only when some frame lifts the gain; with cuts alone it tops
    // out at 0 dB.
    const auto gainTop = summary.frames.liftsAnywhere() ? 12.0f : 0.0f;
    // The 1 ms floor keeps an empty file from mapping time onto a zero span.
    const auto seconds = std::max ((float) rendered.seconds(), 1.0e-3f);
    // The upper 62 percent holds the level plot and a 28-pixel gap follows; removeFromTop shrinks
    // area, so gainArea is whatever is left.
    auto levelArea = area.removeFromTop (area.getHeight() * 0.62f);
    area.removeFromTop (28.0f);
    const auto gainArea = area;

    auto xOf = [&] (float t) { return juce::jmap (t, 0.0f, seconds, levelArea.getX(), levelArea.getRight()); };
    // Column c is drawn at its centre, c + 0.5 out of plotColumns across the width. Both x
    // mappings use levelArea, whose x range is the same as gainArea's.
    auto xOfColumn = [&] (int column) { return juce::jmap ((float) column + 0.5f, 0.0f, (float) plotColumns, levelArea.getX(), levelArea.getRight()); };
    // Values are clamped before mapping, so a level below -60 dB sits on the panel's bottom edge
    // rather than outside it.
    auto levelY = [&] (float db) { return juce::jmap (juce::jlimit (levelFloor, 0.0f, db), levelFloor, 0.0f, levelArea.getBottom(), levelArea.getY()); };
    auto gainY = [&] (float db) { return juce::jmap (juce::jlimit (gainFloor, gainTop, db), gainFloor, gainTop, gainArea.getBottom(), gainArea.getY()); };

    drawDbScale (g, levelArea, levelFloor, 0.0f, 12.0f);
    drawDbScale (g, gainArea, gainFloor, gainTop, 6.0f);
    // Aims at about eight time ticks: a 30-second file gives raw 3.75 and a step of 5 s.
    const auto step = niceStep (seconds, 8);
    // Each time tick runs through both plots, and its label goes under the gain plot.
    forEachTick (0.0f, seconds, step, [&] (float t) { drawVerticalTick (g, { levelArea, gainArea }, xOf (t), tickText (t, step) + " s"); });

    g.setColour (inputColour);
    g.strokePath (columnPath ([&] (int c) { return summary.input.levelDb (c); }, xOfColumn, levelY), juce::PathStrokeType (1.5f));
    g.setColour (outputColour);
    g.strokePath (columnPath ([&] (int c) { return summary.output.levelDb (c); }, xOfColumn, levelY), juce::PathStrokeType (1.5f));
    g.setColour (gainColour);
    g.strokePath (columnPath ([&] (int c) { return summary.frames.gainDb (c); }, xOfColumn, gainY), juce::PathStrokeType (1.5f));

    g.setColour (textColour);
    g.drawText ("input (grey) and output (green) RMS (dB)", levelArea.withHeight (18.0f).translated (0.0f, -24.0f), juce::Justification::left);
    g.drawText ("gain change (dB)", gainArea.withHeight (18.0f).translated (0.0f, -22.0f), juce::Justification::left);
}

juce::String loudnessText (const char* name, const LoudnessFigures& figures)
{
    // A NaN figure shows as n/a, any other non-finite figure as -inf, and a finite figure with one
    // decimal.
    auto dB = [] (double value) { return std::isfinite (value) ? juce::String (value, 1) : juce::String (std::isnan (value) ? "n/a" : "-inf"); };
    return juce::String (name) + " " + dB (figures.integratedLufs) + " LUFS, LRA " + dB (figures.rangeLu) + " LU, "
           + dB (figures.truePeakDbtp) + " dBTP";
}

// The loudness figures of both sides beside the title, and the gain a loudness match chose.
void drawHeader (juce::Graphics& g, const RenderedFile& rendered)
{
    g.setColour (textColour);
    g.setFont (makeFont (20.0f, true));
    g.drawText ("Tessival", juce::Rectangle<int> (24, 12, 140, 28), juce::Justification::left);
    g.setFont (makeFont (15.0f));

    // The change is finite only when both integrated figures are; otherwise it is left out of the
    // header.
    const auto change = rendered.output.loudness.integratedLufs - rendered.input.loudness.integratedLufs;
    auto text = loudnessText ("input", rendered.input.loudness) + "    " + loudnessText ("output", rendered.output.loudness);
    if (std::isfinite (change))
        text << "    change " << juce::String::formatted ("%+.1f", change) << " LU";
    if (rendered.match)
        text << "    outGain " << juce::String::formatted ("%+.1f", rendered.match->outGainDb) << " dB to match";
    g.drawText (text, juce::Rectangle<int> (170, 15, 1090, 24), juce::Justification::left);
}
} // namespace

void writePlot (const juce::File& file, const PlotSummary& summary, const RenderedFile& rendered)
{
    // The image is created cleared, and the inner block ends the Graphics context before the image
    // is encoded.
    juce::Image image (juce::Image::RGB, 1280, 720, true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        drawHeader (g, rendered);
        // Panel rectangles are fixed pixel positions within the 1280 by 720 image, and the time
        // panel is plotColumns pixels wide.
        drawCurvePanel (g, { 60.0f, 90.0f, 560.0f, 560.0f }, summary.frames, rendered.session->processor());
        drawTimePanel (g, { 690.0f, 90.0f, (float) plotColumns, 572.0f }, summary, rendered);
    }

    // The PNG goes to a temporary file first, and its stream's scope closes it before the
    // temporary replaces the target.
    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        juce::PNGImageFormat png;
        if (stream == nullptr || ! png.writeImageToStream (image, *stream))
            throw RenderError ("cannot write " + file.getFullPathName().toStdString());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + file.getFullPathName().toStdString());
}
} // namespace tessival::render
