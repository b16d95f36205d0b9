#include "RenderJob.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "Layouts.h"
#include "processor/ParameterIds.h"

namespace tessival::render
{
namespace
{
constexpr double matchToleranceLu = 0.1;
constexpr int maxMatchPasses = 4;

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

std::optional<AudioFile> readSidechain (const RenderOptions& options, const AudioFile& input)
{
    if (options.sidechain == juce::File())
        return std::nullopt;

    auto sidechain = readAudio (options.sidechain, "sidechain");
    if (std::abs (sidechain.sampleRate - input.sampleRate) > 0.5)
        throw RenderError ("sidechain rate " + std::to_string ((int) sidechain.sampleRate) + " Hz differs from the input's "
                           + std::to_string ((int) input.sampleRate) + " Hz");
    if (sidechain.audio.getNumSamples() < input.audio.getNumSamples())
        std::fprintf (stderr, "tessival-render: the sidechain is shorter than the input; padded with silence\n");
    return sidechain;
}

// Everything a pass over one input needs; each pass gets a fresh processor, prepared for this
// input's rate and layout, so that nothing of an earlier pass or file lingers in its state.
struct Job
{
    const RenderOptions& options;
    const AudioFile& input;
    const std::optional<AudioFile>& sidechain;
    juce::AudioChannelSet layout;

    std::unique_ptr<RenderSession> configuredSession() const
    {
        const auto sidechainLayout = sidechain ? layoutForChannelCount (std::min (sidechain->audio.getNumChannels(), 2))
                                               : juce::AudioChannelSet::disabled();
        auto session = std::make_unique<RenderSession> (layout, sidechainLayout);
        if (options.stateIn != juce::File())
            session->restoreState (options.stateIn);
        if (options.preset != juce::File())
            session->applyPreset (options.preset);
        for (const auto& [id, value] : options.parameterSettings)
            session->setParameter (id, value);
        for (int index = 0; index < numCurves; ++index)
            applyCurveOptions (*session, index);
        return session;
    }

    void applyCurveOptions (RenderSession& session, int index) const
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

    RenderResult render (RenderSession& session, const std::function<void (double)>& progress) const
    {
        return session.render (input.audio, sidechain ? &sidechain->audio : nullptr, input.sampleRate, options.blockSize,
                               options.latencyCompensation, progress);
    }

    LoudnessFigures loudnessOf (const juce::AudioBuffer<float>& audio) const
    {
        return measureLoudness (audio, input.sampleRate, layout);
    }
};

// outGain scales the output after everything that listens to the level, so the loudness moves by
// exactly the gain's change in dB. Only the meter's absolute gate, letting quiet blocks in or out
// at -70 LUFS, and the parameter's float rounding can leave one step short: hence the loop.
void matchLoudness (const Job& job, RenderedFile& file, const std::function<std::function<void (double)> (int)>& progressOfPass)
{
    const auto target = file.inputLoudness.integratedLufs;
    if (! std::isfinite (target))
        throw RenderError ("cannot match loudness: the input is silent (below the -70 LUFS gate)");

    const auto range = file.session->rangeOf (ParamIds::outGain);
    LoudnessMatch match { file.session->plainValue (ParamIds::outGain), 1, false };
    for (;;)
    {
        const auto error = target - file.outputLoudness.integratedLufs;
        if (! std::isfinite (error))
            throw RenderError ("cannot match loudness: the output is silent (below the -70 LUFS gate)");
        if (std::abs (error) <= matchToleranceLu || match.passes == maxMatchPasses)
            break;

        const auto wanted = match.outGainDb + error;
        const auto gain = juce::jlimit ((double) range.start, (double) range.end, wanted);
        match.clamped = gain != wanted;
        if (gain == match.outGainDb)
            break; // already at the end of the range

        ++match.passes;
        file.session = job.configuredSession();
        file.session->setPlainValue (ParamIds::outGain, (float) gain);
        match.outGainDb = file.session->plainValue (ParamIds::outGain);
        file.result = job.render (*file.session, progressOfPass (match.passes));
        file.outputLoudness = job.loudnessOf (file.result.output);
    }
    file.match = match;
}
} // namespace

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

RenderedFile renderFile (const RenderOptions& options, const juce::File& input, const std::function<void (double)>& progress)
{
    RenderedFile file;
    file.input = readAudio (input, "input");
    file.layout = chooseLayout (options, file.input.audio.getNumChannels());
    const auto sidechain = readSidechain (options, file.input);
    const Job job { options, file.input, sidechain, file.layout };

    // Progress over the passes a match usually takes: the first, and one correction.
    const auto expectedPasses = options.matchLoudness ? 2 : 1;
    auto progressOfPass = [&progress, expectedPasses] (int pass) -> std::function<void (double)> {
        return [&progress, expectedPasses, pass] (double fraction) {
            if (progress)
                progress (std::min (1.0, (pass - 1 + fraction) / expectedPasses));
        };
    };

    file.session = job.configuredSession();
    file.result = job.render (*file.session, progressOfPass (1));
    file.inputLoudness = job.loudnessOf (file.input.audio);
    file.outputLoudness = job.loudnessOf (file.result.output);
    if (options.matchLoudness)
        matchLoudness (job, file, progressOfPass);
    return file;
}
} // namespace tessival::render
