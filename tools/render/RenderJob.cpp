/*
 * Renders one input file, in several passes when loudness is matched. renderFile opens the input
 * and sidechain, picks the layout and builds a Job. The Job makes a freshly configured
 * RenderSession per pass and routes the session's input, output and frame taps into measures. Each
 * pass writes into a new OutputPass. matchLoudness replaces that pass with outGain re-aimed until
 * the output meets the input's loudness or the true-peak ceiling. Only after the last pass are its
 * WAV and CSV committed and the plot written.
 */
#include "RenderJob.h"

#include "AnalysisCsv.h"
#include "Layouts.h"
#include "RenderPlot.h"
#include "processor/ParameterIds.h"

namespace tessival::render
{
namespace
{
constexpr double matchToleranceLu = 0.1;
// The loop stops once passes reaches this, so at most three corrections follow the first render.
constexpr int maxMatchPasses = 4;
// The true peak a match aims at lies this far under the ceiling, so that the parameter's float
// rounding cannot carry it over.
constexpr double ceilingMarginDb = 0.01;

// countOf (1, "channel") gives "1 channel", countOf (6, "channel") gives "6 channels".
juce::String countOf (juce::int64 count, const char* thing)
{
    return juce::String (count) + " " + thing + (count == 1 ? "" : "s");
}

juce::AudioChannelSet chooseLayout (const RenderOptions& options, int channels)
{
    // Without --layout the channel count decides; a layout that is disabled or has another size is
    // refused.
    if (options.layout.isEmpty())
    {
        const auto layout = layoutForChannelCount (channels);
        if (layout.isDisabled() || layout.size() != channels)
            throw UsageError (("no layout for " + countOf (channels, "channel") + "; name one with --layout").toStdString());
        return layout;
    }

    const auto layout = layoutNamed (options.layout);
    if (layout.isDisabled())
        throw UsageError ("unknown layout \"" + options.layout.toStdString() + "\" (known: " + knownLayoutNames().toStdString() + ")");
    // A named layout must have exactly the input's channel count.
    if (layout.size() != channels)
        throw UsageError (("layout " + options.layout + " has " + countOf (layout.size(), "channel") + ", the input has "
                           + juce::String (channels)).toStdString());
    return layout;
}

std::unique_ptr<AudioFileReader> openSidechain (const RenderOptions& options, const AudioFileReader& input)
{
    // A default File means no --sidechain was given.
    if (options.sidechain == juce::File())
        return nullptr;

    auto sidechain = std::make_unique<AudioFileReader> (options.sidechain, "sidechain");
    // Rates within half a hertz count as the same; a shorter sidechain is only warned about.
    if (std::abs (sidechain->sampleRate() - input.sampleRate()) > 0.5)
        throw RenderError ("sidechain rate " + std::to_string ((int) sidechain->sampleRate()) + " Hz differs from the input's "
                           + std::to_string ((int) input.sampleRate()) + " Hz");
    if (sidechain->length() < input.length())
        std::fprintf (stderr, "tessival-render: the sidechain is shorter than the input; padded with silence\n");
    return sidechain;
}

// What one pass makes of the output: the file, its levels and loudness, the gain change, and
// the CSV and the plot's columns when asked for. Only the last pass's files replace their targets.
struct OutputPass
{
    // The writer opens on the target here. The CSV and both sets of plot columns exist only when
    // their options name a file, and the columns are sized by the input's length.
    OutputPass (const RenderOptions& options, const juce::File& target, const AudioFileReader& input, const juce::AudioChannelSet& layout)
        : wav (target, input.sampleRate(), input.channels(), options.bits),
          levels (input.channels()),
          loudness (input.channels(), input.sampleRate(), layout)
    {
        if (options.analysisCsv != juce::File())
            csv.emplace (options.analysisCsv);
        if (options.plot != juce::File())
        {
            columns.emplace (input.length());
            frameColumns.emplace (input.length(), input.sampleRate());
        }
    }

    // Every output block goes unchanged to the writer and to each measure.
    void take (const juce::AudioBuffer<float>& audio)
    {
        wav.write (audio, 0, audio.getNumSamples());
        levels.add (audio, 0, audio.getNumSamples());
        loudness.add (audio, 0, audio.getNumSamples());
        if (columns)
            columns->add (audio, 0, audio.getNumSamples());
    }

    void take (const AnalysisFrame& frame)
    {
        gain.add (frame);
        if (csv)
            csv->add (frame);
        if (frameColumns)
            frameColumns->add (frame);
    }

    SideFigures figures() const { return { levels.peakDbfs(), levels.rmsDbfs(), loudness.figures() }; }

    WavFileWriter wav;
    std::optional<AnalysisCsvWriter> csv;
    SignalLevels levels;
    LoudnessMeter loudness;
    GainChangeStats gain;
    std::optional<LevelColumns> columns;
    std::optional<FrameColumns> frameColumns;
};

// The input's side of the first pass.
struct InputMeasures
{
    // Fed only by the first pass; later passes pass no input measures, so the input's figures come
    // from one render.
    InputMeasures (const RenderOptions& options, const AudioFileReader& input, const juce::AudioChannelSet& layout)
        : levels (input.channels()), loudness (input.channels(), input.sampleRate(), layout)
    {
        if (options.plot != juce::File())
            columns.emplace (input.length());
    }

    void take (const juce::AudioBuffer<float>& audio)
    {
        levels.add (audio, 0, audio.getNumSamples());
        loudness.add (audio, 0, audio.getNumSamples());
        if (columns)
            columns->add (audio, 0, audio.getNumSamples());
    }

    SignalLevels levels;
    LoudnessMeter loudness;
    std::optional<LevelColumns> columns;
};

// Everything a pass over one input needs; each pass gets a fresh processor, prepared for this
// input's rate and layout, so that nothing of an earlier pass or file lingers in its state.
struct Job
{
    const RenderOptions& options;
    AudioFileReader& input;
    AudioFileReader* sidechain;
    juce::File output;
    juce::AudioChannelSet layout;

    // A mono or stereo sidechain bus from up to two of its channels, or a disabled one. Settings
    // then apply in this order: host chunk, preset, each --set in command-line order, the curves.
    std::unique_ptr<RenderSession> configuredSession() const
    {
        const auto sidechainLayout = sidechain != nullptr ? layoutForChannelCount (std::min (sidechain->channels(), 2))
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
        // The loops overwrite, so the last --curve and the last --segments for an index are the
        // ones used. setCurve runs when either is given, with an empty string for the other.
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

    // The taps capture `pass` by reference; they only run inside session.render, before the pass
    // is returned. `result` is overwritten with this pass's outcome.
    std::unique_ptr<OutputPass> render (RenderSession& session, RenderResult& result, InputMeasures* inputMeasures,
                                        const std::function<void (double)>& progress) const
    {
        auto pass = std::make_unique<OutputPass> (options, output, input, layout);
        RenderTaps taps;
        if (inputMeasures != nullptr)
            taps.input = [inputMeasures] (const juce::AudioBuffer<float>& audio) { inputMeasures->take (audio); };
        taps.output = [&pass] (const juce::AudioBuffer<float>& audio) { pass->take (audio); };
        taps.frame = [&pass] (const AnalysisFrame& frame) { pass->take (frame); };
        result = session.render (input, sidechain, options.blockSize, options.latencyCompensation, taps, progress);
        return pass;
    }
};

// outGain scales the output after everything that listens to the level, so the loudness and the
// true peak move by exactly the gain's change in dB. Only the meter's absolute gate, letting
// quiet blocks in or out at -70 LUFS, and the parameter's float rounding can leave one step
// short: hence the loop. The true-peak ceiling wins over the loudness.
void matchLoudness (const Job& job, RenderedFile& file, std::unique_ptr<OutputPass>& pass,
                    const std::function<std::function<void (double)> (int)>& progressOfPass)
{
    // Both a too-short input and a silent one (non-finite integrated loudness) leave no target to
    // match.
    if (file.input.loudness.tooShort)
        throw RenderError (std::string ("cannot match loudness: the input is ") + tooShortForLoudness);
    const auto target = file.input.loudness.integratedLufs;
    if (! std::isfinite (target))
        throw RenderError ("cannot match loudness: the input is silent (below the -70 LUFS gate)");

    const auto ceiling = job.options.truePeakMaxDbtp;
    const auto range = file.session->rangeOf (ParamIds::outGain);
    // Starts from the outGain the options left, counting the first render as pass 1.
    LoudnessMatch match { file.session->plainValue (ParamIds::outGain), 1, false, ceiling, 0.0 };
    for (;;)
    {
        const auto& out = file.output.loudness;
        // Input at -16 LUFS and output at -19 LUFS give an error of 3, so wanted is the current
        // outGain plus 3 dB.
        const auto error = target - out.integratedLufs;
        if (! std::isfinite (error))
            throw RenderError ("cannot match loudness: the output is silent (below the -70 LUFS gate)");

        const auto wanted = match.outGainDb + error;
        // The outGain putting the true peak just under the ceiling. With ceiling -1 dBTP, peak
        // -0.5 dBTP and outGain 0: 0 + (-1 - 0.01 + 0.5) = -0.51 dB.
        const auto underCeiling = match.outGainDb + (ceiling - ceilingMarginDb - out.truePeakDbtp);
        const auto aim = std::min (wanted, underCeiling);
        // Clamped to the parameter's range; match.clamped records whether that moved the aim.
        const auto gain = juce::jlimit ((double) range.start, (double) range.end, aim);
        const auto peakHolds = out.truePeakDbtp <= ceiling;
        const auto limited = underCeiling < wanted;
        match.clamped = gain != aim;
        // How many LU the ceiling held the output under the input, counted only while the peak
        // holds and the loudness is still short.
        match.limitedByTruePeakLu = limited && peakHolds ? std::max (0.0, error) : 0.0;

        // Done when the peak holds and either the loudness is within 0.1 LU, or the ceiling limits
        // and the gain would move by 0.1 dB or less. A gain equal to the current one, as at a
        // range end, also ends the loop.
        const auto settled = peakHolds && (std::abs (error) <= matchToleranceLu || (limited && std::abs (gain - match.outGainDb) <= matchToleranceLu));
        if (settled || match.passes == maxMatchPasses || gain == match.outGainDb)
            break;

        ++match.passes;
        // Drops the previous pass before the next one opens the same target.
        pass.reset();
        // A fresh session reapplies every setting; only outGain is then overridden.
        file.session = job.configuredSession();
        file.session->setPlainValue (ParamIds::outGain, (float) gain);
        // Reads back what the parameter holds after its float rounding, so the next error is
        // measured against the gain really used.
        match.outGainDb = file.session->plainValue (ParamIds::outGain);
        // No input measures: the input's figures stay those of the first pass.
        pass = job.render (*file.session, file.result, nullptr, progressOfPass (match.passes));
        file.output = pass->figures();
    }
    file.match = match;
}
} // namespace

RenderedFile renderFile (const RenderOptions& options, const juce::File& inputFile, const juce::File& outputFile,
                         const std::function<void (double)>& progress)
{
    AudioFileReader input (inputFile, "input");
    // Checked before any rendering, so an unwritable output fails without spending a render.
    checkWritable (outputFile);
    const auto sidechain = openSidechain (options, input);

    RenderedFile file;
    file.sampleRate = input.sampleRate();
    file.channels = input.channels();
    file.length = input.length();
    file.bits = options.bits;
    file.layout = chooseLayout (options, input.channels());
    const Job job { options, input, sidechain.get(), outputFile, file.layout };

    // Progress over the passes a match usually takes: the first, and one correction.
    const auto expectedPasses = options.matchLoudness ? 2 : 1;
    // Maps a pass's own 0..1 onto the whole job. With matching, half of pass 1 shows 0.25 and the
    // end of pass 2 shows 1. A third or fourth pass stays at 1.
    auto progressOfPass = [&progress, expectedPasses] (int pass) -> std::function<void (double)> {
        return [&progress, expectedPasses, pass] (double fraction) {
            if (progress)
                progress (std::min (1.0, (pass - 1 + fraction) / expectedPasses));
        };
    };

    // Built before the first render so the input tap can fill it.
    InputMeasures inputMeasures (options, input, file.layout);
    file.session = job.configuredSession();
    auto pass = job.render (*file.session, file.result, &inputMeasures, progressOfPass (1));
    file.input = { inputMeasures.levels.peakDbfs(), inputMeasures.levels.rmsDbfs(), inputMeasures.loudness.figures() };
    file.output = pass->figures();
    if (options.matchLoudness)
        matchLoudness (job, file, pass, progressOfPass);

    // Clipping, frames and gain change come from the last pass, the one whose files are kept.
    file.clippedSamples = pass->wav.clippedSamples();
    file.frames = pass->gain.frames();
    file.gainChange = pass->gain.change();
    // Commits happen only here, after every pass succeeded; a throw earlier leaves the targets
    // untouched.
    pass->wav.commit();
    if (pass->csv)
        pass->csv->commit();
    if (options.plot != juce::File())
        writePlot (options.plot, PlotSummary { std::move (*inputMeasures.columns), std::move (*pass->columns), std::move (*pass->frameColumns) }, file);
    return file;
}
} // namespace tessival::render
