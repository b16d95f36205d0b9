// tessival-render: the real processor over an audio file, as a host would run it.
#include <unistd.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include "DemoSignal.h"
#include "Layouts.h"
#include "RenderOptions.h"
#include "RenderOutputs.h"
#include "RenderSession.h"

using namespace tessival::render;

namespace
{
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

AudioFile readAudio (const juce::File& file, const char* what)
{
    if (! file.existsAsFile())
        throw RenderError (std::string ("cannot read ") + what + " " + file.getFullPathName().toStdString() + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw RenderError (std::string ("cannot read ") + what + " " + file.getFullPathName().toStdString()
                           + ": not a WAV, AIFF, FLAC or Ogg Vorbis file");
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2 || reader->numChannels == 0)
        throw RenderError (std::string (what) + " " + file.getFullPathName().toStdString() + " is empty or too long");

    AudioFile result;
    result.sampleRate = reader->sampleRate;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true))
        throw RenderError (std::string ("cannot read ") + what + " " + file.getFullPathName().toStdString());
    return result;
}

juce::AudioChannelSet chooseLayout (const RenderOptions& options, int channels)
{
    if (options.layout.isEmpty())
    {
        const auto layout = layoutForChannelCount (channels);
        if (layout.isDisabled() || layout.size() != channels)
            throw UsageError ("no layout for " + std::to_string (channels) + " channels; name one with --layout");
        return layout;
    }

    const auto layout = layoutNamed (options.layout);
    if (layout.isDisabled())
        throw UsageError ("unknown layout \"" + options.layout.toStdString() + "\" (known: " + knownLayoutNames().toStdString() + ")");
    if (layout.size() != channels)
        throw UsageError ("layout " + options.layout.toStdString() + " has " + std::to_string (layout.size())
                          + " channels, the input has " + std::to_string (channels));
    return layout;
}

class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : shown (enabled) {}
    ~ProgressBar()
    {
        if (shown && drawn >= 0)
            std::fputs ("\n", stderr);
    }

    void update (double fraction)
    {
        const auto width = 40;
        const auto filled = (int) (fraction * width);
        if (! shown || filled == drawn)
            return;
        drawn = filled;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
        std::fflush (stderr);
    }

private:
    bool shown;
    int drawn = -1;
};

int run (const RenderOptions& options)
{
    if (options.makeDemo != juce::File())
    {
        writeWav (options.makeDemo, makeDemoSignal(), demoSampleRate, 24);
        return 0;
    }

    const auto input = readAudio (options.input, "input");
    const auto layout = chooseLayout (options, input.audio.getNumChannels());

    std::optional<AudioFile> sidechain;
    if (options.sidechain != juce::File())
    {
        sidechain = readAudio (options.sidechain, "sidechain");
        if (std::abs (sidechain->sampleRate - input.sampleRate) > 0.5)
            throw RenderError ("sidechain rate " + std::to_string ((int) sidechain->sampleRate) + " Hz differs from the input's "
                               + std::to_string ((int) input.sampleRate) + " Hz");
        if (sidechain->audio.getNumSamples() < input.audio.getNumSamples())
            std::fprintf (stderr, "tessival-render: the sidechain is shorter than the input; padded with silence\n");
    }
    const auto sidechainLayout = sidechain ? layoutForChannelCount (std::min (sidechain->audio.getNumChannels(), 2))
                                           : juce::AudioChannelSet::disabled();

    RenderSession session (layout, sidechainLayout);
    if (options.stateIn != juce::File())
        session.restoreState (options.stateIn);
    if (options.preset != juce::File())
        session.applyPreset (options.preset);
    for (const auto& [id, value] : options.parameterSettings)
        session.setParameter (id, value);
    for (int index = 0; index < 3; ++index)
    {
        juce::String nodes, segments;
        for (const auto& c : options.curves)
            if (c.curveIndex == index)
                nodes = c.text;
        for (const auto& s : options.segments)
            if (s.curveIndex == index)
                segments = s.text;
        if (nodes.isNotEmpty() || segments.isNotEmpty())
            session.setCurve (index, nodes, segments);
    }

    ProgressBar progress (isatty (STDERR_FILENO) != 0 && input.audio.getNumSamples() > input.sampleRate * 20);
    const auto result = session.render (input.audio, sidechain ? &sidechain->audio : nullptr, input.sampleRate, options.blockSize,
                                        options.latencyCompensation, [&progress] (double f) { progress.update (f); });

    writeWav (options.output, result.output, input.sampleRate, options.bits);
    if (options.stateOut != juce::File())
        session.saveState (options.stateOut);
    if (options.presetOut != juce::File())
        session.savePreset (options.presetOut);
    if (options.analysisCsv != juce::File())
        writeAnalysisCsv (options.analysisCsv, result.frames);
    if (options.plot != juce::File())
        writePlot (options.plot, input.audio, result, session.processor(), input.sampleRate);
    if (options.report)
    {
        const auto json = juce::JSON::toString (makeReport (input.audio, result, session.processor(), input.sampleRate, options.blockSize));
        if (*options.report == juce::File())
            std::printf ("%s\n", json.toRawUTF8());
        else
            writeTextFile (*options.report, json + "\n");
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::printf ("%s", usageText().toRawUTF8());
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return run (parseCommandLine (args));
    }
    catch (const UsageError& e)
    {
        std::fprintf (stderr, "tessival-render: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "tessival-render: %s\n", e.what());
        return 1;
    }
}
