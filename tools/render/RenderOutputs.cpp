#include "RenderOutputs.h"

#include <cfloat>
#include <charconv>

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

juce::var levelsOf (const juce::AudioBuffer<float>& audio, const LoudnessFigures& loudness)
{
    double sumOfSquares = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sumOfSquares += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    const auto count = std::max (1, audio.getNumChannels() * audio.getNumSamples());

    auto levels = new juce::DynamicObject();
    levels->setProperty ("peakDbfs", toDb (audio.getMagnitude (0, audio.getNumSamples())));
    levels->setProperty ("rmsDbfs", toDb (std::sqrt (sumOfSquares / count)));
    levels->setProperty ("integratedLufs", loudness.integratedLufs);
    levels->setProperty ("loudnessRangeLu", loudness.rangeLu);
    levels->setProperty ("truePeakDbtp", loudness.truePeakDbtp);
    return levels;
}

juce::var loudnessChange (const LoudnessFigures& input, const LoudnessFigures& output)
{
    auto change = new juce::DynamicObject();
    change->setProperty ("integratedLu", output.integratedLufs - input.integratedLufs);
    change->setProperty ("loudnessRangeLu", output.rangeLu - input.rangeLu);
    change->setProperty ("truePeakDb", output.truePeakDbtp - input.truePeakDbtp);
    return change;
}

juce::var matchVar (const LoudnessMatch& match)
{
    auto object = new juce::DynamicObject();
    object->setProperty ("outGainDb", match.outGainDb);
    object->setProperty ("passes", match.passes);
    object->setProperty ("clamped", match.clamped);
    return object;
}

juce::var gainChangeVar (const std::vector<AnalysisFrame>& frames)
{
    auto gain = new juce::DynamicObject();
    if (! frames.empty())
    {
        const auto change = gainChangeOf (frames);
        gain->setProperty ("minDb", change.lowestDb);
        gain->setProperty ("meanDb", change.meanDb);
        gain->setProperty ("maxDb", change.highestDb);
    }
    gain->setProperty ("frames", (int) frames.size());
    return gain;
}

// A float parameter holds about FLT_DIG significant digits; past them is the noise of its
// normalised round trip (an RMS time of 5 reads back as 4.9999995). Choices and switches keep
// the texts a host shows.
juce::var settingVar (const juce::RangedAudioParameter& param)
{
    if (dynamic_cast<const juce::AudioParameterFloat*> (&param) == nullptr)
        return param.getCurrentValueAsText();

    char text[32];
    std::snprintf (text, sizeof (text), "%.*g", FLT_DIG, (double) param.convertFrom0to1 (param.getValue()));
    const auto value = std::strtod (text, nullptr);
    if (value == std::floor (value) && std::abs (value) < 1.0e9)
        return (int) value;
    return value;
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

double frameTimeSeconds (size_t frameIndex)
{
    return (double) (frameIndex + 1) / 60.0;
}

void writeAnalysisCsv (const juce::File& file, const std::vector<AnalysisFrame>& frames)
{
    std::string text = "time";
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        text.append (",").append (fieldName (field).toRawUTF8());
    text += "\n";

    // The levels reach down past -84 dB: six digits would round them to other floats.
    char number[32];
    for (size_t index = 0; index < frames.size(); ++index)
    {
        std::snprintf (number, sizeof (number), "%.6f", frameTimeSeconds (index));
        text += number;
        for (auto value : frames[index].values)
        {
            const auto end = std::to_chars (number, number + sizeof (number), value).ptr;
            text += ',';
            text.append (number, end);
        }
        text += '\n';
    }
    writeTextFile (file, juce::String (text));
}

float frameGainDb (const AnalysisFrame& frame)
{
    using F = AnalysisFrame;
    const auto& v = frame.values;
    return std::min ({ v[F::stereoGainDb0], v[F::stereoGainDb1], v[F::positiveGainDb0], v[F::positiveGainDb1],
                       v[F::negativeGainDb0], v[F::negativeGainDb1], v[F::midGainDb], v[F::sideGainDb] });
}

GainChange gainChangeOf (const std::vector<AnalysisFrame>& frames)
{
    GainChange change;
    if (frames.empty())
        return change;

    double sum = 0.0;
    change.lowestDb = 1000.0f;
    change.highestDb = -1000.0f;
    for (const auto& frame : frames)
    {
        const auto g = frameGainDb (frame);
        sum += g;
        change.lowestDb = std::min (change.lowestDb, g);
        change.highestDb = std::max (change.highestDb, g);
    }
    change.meanDb = sum / (double) frames.size();
    return change;
}

juce::var makeReport (const RenderedFile& file, int blockSize)
{
    const auto& input = file.input.audio;
    const auto sampleRate = file.input.sampleRate;
    auto report = new juce::DynamicObject();
    report->setProperty ("sampleRate", sampleRate);
    report->setProperty ("channels", input.getNumChannels());
    report->setProperty ("seconds", input.getNumSamples() / sampleRate);
    report->setProperty ("blockSize", blockSize);
    report->setProperty ("input", levelsOf (input, file.inputLoudness));
    report->setProperty ("output", levelsOf (file.result.output, file.outputLoudness));
    report->setProperty ("outputMinusInput", loudnessChange (file.inputLoudness, file.outputLoudness));
    if (file.match)
        report->setProperty ("loudnessMatch", matchVar (*file.match));
    report->setProperty ("gainChange", gainChangeVar (file.result.frames));
    report->setProperty ("latencySamples", file.result.latencySamples);
    report->setProperty ("droppedFrames", file.result.droppedFrames);

    auto& processor = file.session->processor();
    auto settings = new juce::DynamicObject();
    for (auto* param : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            settings->setProperty (ranged->getParameterID(), settingVar (*ranged));
    auto curves = new juce::DynamicObject();
    curves->setProperty ("main", curveVar (processor, mainCurve));
    curves->setProperty ("mid", curveVar (processor, midCurve));
    curves->setProperty ("side", curveVar (processor, sideCurve));
    settings->setProperty ("curves", curves);
    report->setProperty ("settings", settings);
    return report;
}
} // namespace tessival::render
