#include <juce_gui_basics/juce_gui_basics.h>

#include "RenderOptions.h"
#include "RenderOutputs.h"
#include "ui/Fonts.h"

namespace tessival::render
{
namespace
{
constexpr float minDb = -90.0f, maxDb = 0.0f;
const juce::Colour background { 0xff16121d }, gridColour { 0xff2e2838 }, textColour { 0xffd8d2e4 },
    curveColours[] { juce::Colour (0xffffa040), juce::Colour (0xff40d0ff), juce::Colour (0xffe060ff) },
    inputColour { 0xff8a8494 }, outputColour { 0xff60e090 }, gainColour { 0xffff5a5a };

float levelDbOf (float amplitude) { return amplitude > 0.0f ? 20.0f * std::log10 (amplitude) : -200.0f; }

// Detector level of a frame: the stereo sides, or the half-wave sides in asymmetric mode.
void collectLevels (const AnalysisFrame& frame, std::vector<float>& levels)
{
    using F = AnalysisFrame;
    for (auto field : { F::stereoLevel0, F::stereoLevel1, F::positiveLevel0, F::positiveLevel1 })
        if (frame.values[(size_t) field] > 0.0f)
            levels.push_back (levelDbOf (frame.values[(size_t) field]));
}

void drawCurvePanel (juce::Graphics& g, juce::Rectangle<float> area, const RenderResult& result, TessivalAudioProcessor& processor)
{
    auto xOf = [&] (float db) { return juce::jmap (db, minDb, maxDb, area.getX(), area.getRight()); };
    auto yOf = [&] (float db) { return juce::jmap (db, minDb, maxDb, area.getBottom(), area.getY()); };

    g.setColour (gridColour);
    for (float db = minDb; db <= maxDb; db += 10.0f)
    {
        g.drawVerticalLine ((int) xOf (db), area.getY(), area.getBottom());
        g.drawHorizontalLine ((int) yOf (db), area.getX(), area.getRight());
    }

    // Where the detector spent its time.
    std::vector<float> levels;
    for (const auto& frame : result.frames)
        collectLevels (frame, levels);
    constexpr int bins = 90;
    std::array<int, bins> histogram {};
    for (auto db : levels)
        if (db >= minDb && db < maxDb)
            ++histogram[(size_t) ((db - minDb) / (maxDb - minDb) * bins)];
    const auto tallest = std::max (1, *std::max_element (histogram.begin(), histogram.end()));
    g.setColour (juce::Colour (0x5560e090));
    for (int b = 0; b < bins; ++b)
    {
        const auto height = area.getHeight() * 0.35f * (float) histogram[(size_t) b] / (float) tallest;
        const auto x0 = xOf (minDb + (float) b), x1 = xOf (minDb + (float) (b + 1));
        g.fillRect (juce::Rectangle<float> (x0, area.getBottom() - height, x1 - x0 - 1.0f, height));
    }

    g.setColour (gridColour.brighter (0.4f));
    g.drawLine (xOf (minDb), yOf (minDb), xOf (maxDb), yOf (maxDb), 1.0f);

    static const char* names[] { "main", "mid", "side" };
    for (int index = 0; index < numCurves; ++index)
    {
        const auto curve = processor.curves().curve (index);
        if (curve == nullptr || (index > 0 && curve->numNodes() <= 2))
            continue;

        juce::Path path;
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
        g.drawText (names[index], juce::Rectangle<float> (area.getX() + 8.0f, area.getY() + 8.0f + 18.0f * (float) index, 80.0f, 16.0f),
                    juce::Justification::left);
    }

    g.setColour (textColour);
    g.drawText ("detector level (dB)", area.withTop (area.getBottom() + 6.0f).withHeight (18.0f), juce::Justification::centred);
    g.drawText ("output level (dB)", juce::Rectangle<float> (area.getX(), area.getY() - 24.0f, area.getWidth(), 18.0f),
                juce::Justification::left);
}

void drawTimePanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::AudioBuffer<float>& input,
                    const RenderResult& result, double sampleRate)
{
    const auto length = input.getNumSamples();
    const auto seconds = (float) (length / sampleRate);
    auto levelArea = area.removeFromTop (area.getHeight() * 0.62f);
    area.removeFromTop (28.0f);
    const auto gainArea = area;

    auto xOf = [&] (float t) { return juce::jmap (t, 0.0f, std::max (seconds, 1e-3f), levelArea.getX(), levelArea.getRight()); };

    g.setColour (gridColour);
    for (float db = -60.0f; db <= 0.0f; db += 12.0f)
        g.drawHorizontalLine ((int) juce::jmap (db, -60.0f, 0.0f, levelArea.getBottom(), levelArea.getY()), levelArea.getX(), levelArea.getRight());
    for (float db = -24.0f; db <= 0.0f; db += 6.0f)
        g.drawHorizontalLine ((int) juce::jmap (db, -24.0f, 0.0f, gainArea.getBottom(), gainArea.getY()), gainArea.getX(), gainArea.getRight());

    // RMS over 20 ms windows, all channels.
    const auto window = std::max (1, (int) (0.02 * sampleRate));
    auto rmsPath = [&] (const juce::AudioBuffer<float>& audio) {
        juce::Path path;
        for (int start = 0; start < length; start += window)
        {
            const auto n = std::min (window, length - start);
            double sum = 0.0;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                sum += (double) audio.getRMSLevel (ch, start, n) * audio.getRMSLevel (ch, start, n);
            const auto db = juce::jlimit (-60.0f, 0.0f, levelDbOf ((float) std::sqrt (sum / std::max (1, audio.getNumChannels()))));
            const juce::Point<float> p (xOf ((float) (start / sampleRate)), juce::jmap (db, -60.0f, 0.0f, levelArea.getBottom(), levelArea.getY()));
            if (start == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        return path;
    };
    g.setColour (inputColour);
    g.strokePath (rmsPath (input), juce::PathStrokeType (1.5f));
    g.setColour (outputColour);
    g.strokePath (rmsPath (result.output), juce::PathStrokeType (1.5f));

    juce::Path gainPath;
    for (size_t f = 0; f < result.frames.size(); ++f)
    {
        const auto& v = result.frames[f].values;
        using F = AnalysisFrame;
        const auto gainDb = std::min ({ v[F::stereoGainDb0], v[F::stereoGainDb1], v[F::positiveGainDb0], v[F::negativeGainDb0],
                                        v[F::midGainDb], v[F::sideGainDb] });
        const juce::Point<float> p (xOf ((float) f / 60.0f), juce::jmap (juce::jlimit (-24.0f, 0.0f, gainDb), -24.0f, 0.0f, gainArea.getBottom(), gainArea.getY()));
        if (f == 0)
            gainPath.startNewSubPath (p);
        else
            gainPath.lineTo (p);
    }
    g.setColour (gainColour);
    g.strokePath (gainPath, juce::PathStrokeType (1.5f));

    g.setColour (textColour);
    g.drawText ("input (grey) and output (green) RMS, -60 .. 0 dB", levelArea.withHeight (18.0f).translated (0.0f, -24.0f), juce::Justification::left);
    g.drawText ("gain change, -24 .. 0 dB", gainArea.withHeight (18.0f).translated (0.0f, -22.0f), juce::Justification::left);
    g.drawText (juce::String (seconds, 1) + " s", gainArea.withTop (gainArea.getBottom() + 4.0f).withHeight (18.0f), juce::Justification::right);
}
} // namespace

void writePlot (const juce::File& file, const RenderedFile& rendered)
{
    juce::Image image (juce::Image::RGB, 1280, 720, true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        g.setFont (makeFont (15.0f));
        g.setColour (textColour);
        g.setFont (makeFont (20.0f, true));
        g.drawText ("Tessival", juce::Rectangle<int> (24, 12, 400, 28), juce::Justification::left);
        g.setFont (makeFont (15.0f));
        drawCurvePanel (g, { 60.0f, 90.0f, 560.0f, 560.0f }, rendered.result, rendered.session->processor());
        drawTimePanel (g, { 680.0f, 90.0f, 560.0f, 578.0f }, rendered.input.audio, rendered.result, rendered.input.sampleRate);
    }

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
