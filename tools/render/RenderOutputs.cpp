#include "RenderOutputs.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "RenderOptions.h"

namespace tessival::render
{
namespace
{
juce::String fieldName (int field)
{
    static const char* names[] { "stereoLevel0",   "stereoLevel1",   "positiveLevel0",  "positiveLevel1",
                                 "negativeLevel0", "negativeLevel1", "midLevel",        "sideLevel",
                                 "stereoGainDb0",  "stereoGainDb1",  "positiveGainDb0", "positiveGainDb1",
                                 "negativeGainDb0", "negativeGainDb1", "midGainDb",     "sideGainDb" };
    return names[field];
}

double toDb (double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -200.0; }

juce::var levelsOf (const juce::AudioBuffer<float>& audio)
{
    double sumOfSquares = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sumOfSquares += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    const auto count = std::max (1, audio.getNumChannels() * audio.getNumSamples());

    auto levels = new juce::DynamicObject();
    levels->setProperty ("peakDbfs", toDb (audio.getMagnitude (0, audio.getNumSamples())));
    levels->setProperty ("rmsDbfs", toDb (std::sqrt (sumOfSquares / count)));
    return levels;
}

// The gain change each frame shows: the lower side's gain of the active mode.
float frameGainDb (const AnalysisFrame& frame)
{
    using F = AnalysisFrame;
    const auto& v = frame.values;
    return std::min ({ v[F::stereoGainDb0], v[F::stereoGainDb1], v[F::positiveGainDb0], v[F::positiveGainDb1],
                       v[F::negativeGainDb0], v[F::negativeGainDb1], v[F::midGainDb], v[F::sideGainDb] });
}

juce::var curveVar (TessivalAudioProcessor& processor, int index)
{
    juce::Array<juce::var> nodes;
    for (const auto& node : processor.getCurveNodes (index))
        nodes.add (juce::Array<juce::var> { node.x, node.y });
    juce::String segments;
    for (auto kind : processor.getCurveSegmentKinds (index))
        segments << (kind != 0 ? "1" : "0");

    auto curve = new juce::DynamicObject();
    curve->setProperty ("nodes", nodes);
    curve->setProperty ("segLinear", segments);
    return curve;
}
} // namespace

void writeTextFile (const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithText (text) || ! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot write " + file.getFullPathName().toStdString());
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            throw RenderError ("cannot write " + file.getFullPathName().toStdString());

        // JUCE's WAV writer stores 32 bits per sample as IEEE float.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            throw RenderError ("cannot write WAV " + file.getFullPathName().toStdString());
        stream.release(); // now owned by the writer
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            throw RenderError ("cannot write WAV " + file.getFullPathName().toStdString());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + file.getFullPathName().toStdString());
}

void writeAnalysisCsv (const juce::File& file, const std::vector<AnalysisFrame>& frames)
{
    juce::MemoryOutputStream text;
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        text << (field > 0 ? "," : "") << fieldName (field);
    text << "\n";
    for (const auto& frame : frames)
    {
        for (int field = 0; field < AnalysisFrame::numFields; ++field)
            text << (field > 0 ? "," : "") << juce::String (frame.values[(size_t) field], 6);
        text << "\n";
    }
    writeTextFile (file, text.toString());
}

juce::var makeReport (const juce::AudioBuffer<float>& input, const RenderResult& result, TessivalAudioProcessor& processor,
                      double sampleRate, int blockSize)
{
    auto report = new juce::DynamicObject();
    report->setProperty ("sampleRate", sampleRate);
    report->setProperty ("channels", input.getNumChannels());
    report->setProperty ("seconds", input.getNumSamples() / sampleRate);
    report->setProperty ("blockSize", blockSize);
    report->setProperty ("input", levelsOf (input));
    report->setProperty ("output", levelsOf (result.output));

    auto gain = new juce::DynamicObject();
    if (! result.frames.empty())
    {
        double sum = 0.0;
        auto lowest = 0.0f, highest = -1000.0f;
        for (const auto& frame : result.frames)
        {
            const auto g = frameGainDb (frame);
            sum += g;
            lowest = std::min (lowest, g);
            highest = std::max (highest, g);
        }
        gain->setProperty ("minDb", lowest);
        gain->setProperty ("meanDb", sum / (double) result.frames.size());
        gain->setProperty ("maxDb", highest);
    }
    gain->setProperty ("frames", (int) result.frames.size());
    report->setProperty ("gainChange", gain);
    report->setProperty ("latencySamples", result.latencySamples);
    report->setProperty ("droppedFrames", result.droppedFrames);

    auto settings = new juce::DynamicObject();
    for (auto* param : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            settings->setProperty (ranged->getParameterID(), ranged->getCurrentValueAsText());
    auto curves = new juce::DynamicObject();
    curves->setProperty ("main", curveVar (processor, mainCurve));
    curves->setProperty ("mid", curveVar (processor, midCurve));
    curves->setProperty ("side", curveVar (processor, sideCurve));
    settings->setProperty ("curves", curves);
    report->setProperty ("settings", settings);
    return report;
}
} // namespace tessival::render
