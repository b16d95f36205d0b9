/*
 * Runs the plug-in's audio path: the main bus is copied to the output, processed by the dynamics
 * stages at the host rate or oversampled, high-passed, crossfaded against a latency-aligned dry
 * copy when bypass moves, and faded when the oversampling rate changes. prepareToPlay sizes every
 * stage and reports latency before any block, and growForBlock enlarges them when a host sends a
 * bigger block. Each block reads the parameter atomics once into a StageSettings, lets the fade
 * and ramp helpers move it on, and hands it to the engines. Message-thread methods publish curves
 * and restore state, mark the preset modified, and flip a hidden parameter so hosts see curve
 * edits. Atomic flags such as latencyDirty, bypassSettleRequested and processedSincePrepare pass
 * requests from other calls to the next block.
 */
#include "processor/TessivalAudioProcessor.h"

#include "FastMath.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/RaisedFlag.h"
#include "processor/SampleKernels.h"
#include "processor/ScopedFlushDenormals.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"

namespace tessival
{
// The sidechain bus is declared disabled by default, so hosts show it only when the user enables
// it; processBlock treats it as optional.
TessivalAudioProcessor::TessivalAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    namespace id = ParamIds;
    auto rawOf = [this] (const char* parameterId) { return parameters.getRawParameterValue (parameterId); };
    // The braces fill RawValues in the order its fields are declared, so a new field must be
    // inserted at the same position in both places.
    raw = { rawOf (id::mix),           rawOf (id::release2Mix),   rawOf (id::outGain),    rawOf (id::chLink),
            rawOf (id::scTrim),        rawOf (id::attackDomain),  rawOf (id::releaseDomain), rawOf (id::centerToSC),
            rawOf (id::lfeToSC),       rawOf (id::gainCompEnable), rawOf (id::bypass),    rawOf (id::scSource),
            rawOf (id::midToSide),     rawOf (id::asymMode) };
    bypassParameter = parameters.getParameter (id::bypass);
    jassert (bypassParameter != nullptr);

    // Coefficients are worked out at the default host rate so they are defined before the first
    // prepareToPlay.
    recomputeTimeCoefficients();
    stateModel.ensureSlots();
}

TessivalAudioProcessor::~TessivalAudioProcessor() = default;

const juce::String TessivalAudioProcessor::getName() const { return "Tessival"; }

// Only the main bus is checked: for example, 5.1 in with 5.1 out is accepted, while stereo in with
// mono out is refused because in must equal out.
bool TessivalAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    // An empty (disabled) set counts as discrete and is refused with it.
    return ! in.isDiscreteLayout() && ! out.isDiscreteLayout() && in == out && in.size() > 0;
}

void TessivalAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    hostRate = newSampleRate;
    // A host that announces 0 samples still gets buffers of one sample.
    maxBlockSize = std::max (maximumExpectedSamplesPerBlock, 1);

    const auto mainLayout = getChannelLayoutOfBus (false, 0);
    const auto numOutputs = mainLayout.size();
    // With no second input bus the engines are prepared for zero sidechain channels.
    const auto sidechainChannels = getBusCount (true) > 1 ? getChannelCountOfBus (true, 1) : 0;

    analysis.prepare (newSampleRate, maxBlockSize);
    outputStage.prepare (newSampleRate, maxBlockSize, numOutputs, isOn (raw.bypass));

    // Re-read the parameters whose changes feed derived engine state, without marking the
    // preset as modified: the values did not change, the engine did.
    for (auto* parameterId : { ParamIds::attack, ParamIds::release, ParamIds::release2, ParamIds::oversampling,
                               ParamIds::rmsTime, ParamIds::rmsBlend })
        updateEngineFor (parameterId, parameters.getRawParameterValue (parameterId)->load());
    // Called whatever the loop's consequences were, so the coefficients follow the new host rate
    // even when no time parameter asked for a recompute.
    recomputeTimeCoefficients();

    dynamics.prepare (newSampleRate, maxBlockSize, mainLayout, sidechainChannels);
    silentSidechain.setSize (1, maxBlockSize);
    silentSidechain.clear();

    oversampling.prepare (numOutputs, sidechainChannels, maxBlockSize);
    // The rate switch starts at the rate that will run, so the first block has no rate change to
    // fade.
    runningRateIndex = activeRateIndex();
    rateSwitch.prepare (newSampleRate, maxBlockSize, runningRateIndex);
    maxLatency = oversampling.maxLatency();
    // maxLatency is the largest latency any rate gives; the dry line is sized for it, so a later
    // rate switch needs no resize.
    latencySamples = oversampling.latencyFor (runningRateIndex);

    // Every rate the block may run at: eight samples per host sample at most.
    const auto maxProcessingSamples = maxBlockSize * 8;
    gainRamps.prepare (newSampleRate, maxProcessingSamples);
    curveFades.prepare (newSampleRate, maxProcessingSamples);
    // The current curves take effect at once, without a fade from older ones.
    curveFades.settle (curveModel);
    modeCrossfade.prepare (newSampleRate, maxBlockSize, numOutputs, dynamics);
    dryDelay.resize (numOutputs, maxBlockSize, maxLatency);
    dryBuffer.setSize (std::max (numOutputs, 1), maxBlockSize);
    dryBuffer.clear();
    latencyDirty = true;

    gainMatchMeter.prepare (newSampleRate);
    // The flag is lowered before the cutoff is applied here, so the first block does not apply it
    // a second time.
    cached.lowCutDirty = false;
    dynamics.setLowCut (cached.lowCutHz.load());

    // Hosts read the latency after preparing, before any block: one that starts bypassed must
    // already see it.
    reportLatencyIfDirty();
    // The first block then settles every change instead of fading it.
    processedSincePrepare = false;
}

void TessivalAudioProcessor::releaseResources()
{
    dryDelay.clear();
    // AudioBuffer::clear zeroes the samples and keeps the allocation for the next prepare.
    dryBuffer.clear();
}

int TessivalAudioProcessor::activeRateIndex() const noexcept
{
    // A requested rate the oversampler cannot provide falls back to index 0, the host rate.
    const auto index = cached.oversamplingIndex.load (std::memory_order_relaxed);
    return oversampling.isAvailable (index) ? index : 0;
}

void TessivalAudioProcessor::growForBlock (int numSamples, int numOutputChannels)
{
    // Hosts may exceed the size they announced; these are the only allocations the audio thread makes.
    if (oversampling.growFor (numSamples))
        latencyDirty = true; // grown filters may change the latency: reported at the next block

    // The line must hold the latency, the block and eight spare samples: a latency of 40 with
    // 512-sample blocks needs at least 560.
    const auto lineTooShort = dryDelay.length() < latencySamples + numSamples + 8;
    // Only when every size already fits does the block skip the allocations below.
    if (numSamples <= maxBlockSize && numOutputChannels <= dryDelay.numChannels() && ! lineTooShort
        && latencySamples <= maxLatency)
        return;

    // Everything below is sized for blocks of maxBlockSize, at up to eight times the host rate.
    dynamics.growFor (numSamples * 8); // the copy a mode switch takes must fit where it goes
    gainRamps.growFor (numSamples * 8);
    curveFades.growFor (numSamples * 8);
    modeCrossfade.growFor (numSamples * 8);
    // These two work at the host rate, so they need no factor of eight.
    rateSwitch.growFor (numSamples);
    outputStage.growFor (numSamples);
    // Sizes only grow; a smaller block later keeps the larger buffers.
    maxBlockSize = std::max (maxBlockSize, numSamples);
    maxLatency = std::max (maxLatency, latencySamples);
    // The channel count also only grows, and the dry buffer copies the line's count so a crossfade
    // finds a dry channel for each output.
    dryDelay.resize (std::max (numOutputChannels, dryDelay.numChannels()), maxBlockSize, maxLatency);
    dryBuffer.setSize (dryDelay.numChannels(), maxBlockSize);
    silentSidechain.setSize (1, maxBlockSize);
}

StageSettings TessivalAudioProcessor::readStageSettings (int rateIndex, bool bypassed) noexcept
{
    StageSettings s;
    s.rateIndex = rateIndex;
    s.bypassed = bypassed;

    s.external = isOn (raw.scSource);
    s.centreFeeds = isOn (raw.centerToSC);
    s.lfeFeeds = isOn (raw.lfeToSC);
    s.midToSide = isOn (raw.midToSide);
    s.asymmetric = isOn (raw.asymMode);
    // Both ranges stay within +-48 dB, where the fast power of ten is exact to 1e-10.
    s.detectorGain = detectorTrim (valueOf (raw.scTrim));
    // A cutoff of 9.01 Hz or below counts as the low cut being off.
    s.lowCutOn = cached.lowCutHz.load (std::memory_order_relaxed) > 9.01f;
    // Channel link arrives in percent: 100 becomes 1.0 and 50 becomes 0.5.
    s.link = valueOf (raw.chLink) / 100.0;

    const auto rates = timeCoefficients.forRate (rateIndex);
    s.rmsBlend = cached.rmsBlendAmount.load (std::memory_order_relaxed);
    s.rmsCoeff = rates.rms;
    // The RMS detector runs only when it has both a blend above zero and a time above zero.
    s.rmsActive = s.rmsBlend > 0.0 && cached.rmsTimeMs.load (std::memory_order_relaxed) > 0.0f;

    // The value is truncated before the test, so only values of 1 or more select the dB domain.
    s.timing.attackInDb = (int) valueOf (raw.attackDomain) != 0;
    s.timing.releaseInDb = (int) valueOf (raw.releaseDomain) != 0;
    s.timing.attack = rates.attack;
    // A linear release runs three times as fast: the cube of the coefficient.
    s.timing.release = s.timing.releaseInDb ? rates.release : rates.release * rates.release * rates.release;
    s.timing.release2 = s.timing.releaseInDb ? rates.release2 : rates.release2 * rates.release2 * rates.release2;

    // The editor's value is clamped, so anything above 2 acts as side solo and anything below 0 as
    // none.
    s.soloMode = juce::jlimit (0, 2, soloMode.load (std::memory_order_relaxed));
    return s;
}

GainRamps::Targets TessivalAudioProcessor::gainTargets() noexcept
{
    // With gain compensation off the factor is 1, so the output gain alone applies.
    const auto compensation = isOn (raw.gainCompEnable) ? curveModel.gainCompensation() : 1.0f;
    return { valueOf (raw.mix) / 100.0f, compensation, (float) outputGain (valueOf (raw.outGain)), valueOf (raw.release2Mix) / 100.0f };
}

void TessivalAudioProcessor::chooseChanges (StageSettings& s, int numSamples, bool settle) noexcept
{
    const auto factor = rateFactor (s.rateIndex);
    // Ramps and fades count in samples at the running rate: 512 host samples at rate index 2 are
    // 2048.
    const auto processingSamples = numSamples * factor;

    // Curves are chosen first: apply sets midCurve and sideCurve in s, which decide whether the
    // mid/side stage runs, and modeCrossfade.begin needs that answer.
    curveFades.apply (curveModel, curveEnableMask.load (std::memory_order_relaxed), processingSamples, factor, settle, s);
    s.midSideStage = s.midCurve != nullptr || s.sideCurve != nullptr || s.soloMode != 0;
    modeCrossfade.begin (s, dynamics, numSamples, factor, settle);

    const auto targets = gainTargets();
    // Settling snaps the ramps to their targets, so the advance that follows has nothing left to
    // ramp.
    if (settle)
        gainRamps.settle (targets);
    gainRamps.advance (targets, processingSamples, factor);
    gainRamps.assignTo (s);
}

void TessivalAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The guard lives until the block returns and restores the register only if it changed it.
    const ScopedFlushDenormals flushDenormals;
    const auto numSamples = buffer.getNumSamples();
    // Until a block has played, every change lands at once: there is nothing to fade from.
    auto settle = ! processedSincePrepare.load (std::memory_order_relaxed);

    if (takeRaisedFlag (cached.lowCutDirty))
        dynamics.setLowCut (cached.lowCutHz.load());
    auto switched = false;
    // A change of requested rate first fades the output out; switched becomes true only once the
    // new rate takes over.
    runningRateIndex = rateSwitch.rateFor (activeRateIndex(), settle, switched);
    if (switched)
    {
        // The output has faded out: no block is using the oversamplers, and nothing of what
        // restarts is heard.
        oversampling.reset();
        latencyDirty = true;
        settle = true;
    }
    // The latency is reported before dryDelay.push below reads latencySamples, so the dry copy
    // aligns with the rate that runs in this block.
    reportLatencyIfDirty();

    auto mainInput = getBusBuffer (buffer, true, 0);
    auto mainOutput = getBusBuffer (buffer, false, 0);
    // Without a sidechain bus the buffer has no channels, so the silencing and detector checks
    // below skip it.
    auto sidechain = getBusCount (true) > 1 ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    // The input is measured before non-finite samples are silenced.
    gainMatchMeter.measureInput (mainInput, numSamples);
    // A NaN or Inf from the host would live on in the oversampling and output filters and
    // silence the plug-in for good; it is played as silence instead.
    silenceNonFinite (mainInput, numSamples);
    silenceNonFinite (sidechain, numSamples);
    const auto settleBypass = takeRaisedFlag (bypassSettleRequested); // before bypass is read
    const auto bypassed = isOn (raw.bypass);
    if (settleBypass)
        outputStage.settle (bypassed);

    // Growing comes before the dry line is pushed and the stages run, since both depend on the
    // sizes it sets.
    growForBlock (numSamples, mainOutput.getNumChannels());
    const auto crossfade = outputStage.crossfadeNeeded (bypassed);
    // The dry signal is copied into dryBuffer only when bypass is fading; otherwise it only enters
    // the delay line.
    dryDelay.push (mainInput, numSamples, crossfade ? &dryBuffer : nullptr, latencySamples);

    copyInputToOutput (mainInput, mainOutput);

    auto settings = readStageSettings (runningRateIndex, bypassed);
    chooseChanges (settings, numSamples, settle);
    analysis.beginBlock (numSamples, hostRate.load(), rateFactor (settings.rateIndex), bypassed, settings.midSideStageRuns());

    const juce::AudioBuffer<float>* detectorSidechain = nullptr;
    // When the detector needs a sidechain but the bus is disabled, it hears silence of the block's
    // length instead of the main signal.
    if (modeCrossfade.usesSidechain (settings))
    {
        if (sidechain.getNumChannels() > 0)
            detectorSidechain = &sidechain;
        else
        {
            silentSidechain.clear (0, numSamples);
            detectorSidechain = &silentSidechain;
        }
    }

    if (settings.rateIndex > 0)
        runOversampled (mainOutput, detectorSidechain, numSamples, settings);
    else
        runGainStages (mainOutput, detectorSidechain, numSamples, settings);

    // The high-pass follows the gain stages and runs at the host rate on the downsampled output.
    outputStage.highPass (mainOutput, numSamples, settings.asymmetric, settle);

    if (crossfade)
        outputStage.crossfade (mainOutput, numSamples, dryBuffer, bypassed);
    else
        outputStage.advance (numSamples, bypassed);
    rateSwitch.fade (mainOutput, numSamples);

    gainMatchMeter.measureOutput (mainOutput, numSamples, bypassed);
    // Set last, so a state restore that lands before the end of the first block still asks for a
    // settled bypass.
    processedSincePrepare.store (true, std::memory_order_relaxed);
}

void TessivalAudioProcessor::runStages (DynamicsEngine& engine, AnalysisFeed& feed, juce::AudioBuffer<float>& main,
                                        const juce::AudioBuffer<float>* sidechain, int numSamples,
                                        const StageSettings& settings) noexcept
{
    // The internal source is the main signal: before the stereo stage for it, after it for the mid/side stage.
    const auto& detector = settings.external && sidechain != nullptr ? *sidechain : main;
    engine.processStereoStage (detector, main, numSamples, settings, feed);
    if (settings.midSideStageRuns())
        engine.processMidSideStage (detector, main, numSamples, settings, feed);
}

// While the mode crossfades, both engines run: the current one on main, the previous one on a copy
// of the same input, and crossOver blends the two into main.
void TessivalAudioProcessor::runGainStages (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                                            int numSamples, const StageSettings& settings) noexcept
{
    if (! modeCrossfade.crossing())
    {
        runStages (dynamics, analysis, main, sidechain, numSamples, settings);
        return;
    }

    // The copy must be taken before the current engine rewrites main in place.
    auto& before = modeCrossfade.copyOf (main, numSamples);
    runStages (dynamics, analysis, main, sidechain, numSamples, settings);
    auto previous = modeCrossfade.previous (settings);
    // The previous settings get the same gain ramp values, so the mix and gains agree on both
    // sides of the blend.
    gainRamps.assignTo (previous);
    runStages (modeCrossfade.previousEngine(), modeCrossfade.discardedFrames(), before, sidechain, numSamples, previous);
    modeCrossfade.crossOver (main, numSamples);
}

namespace
{
// A non-owning buffer over an oversampled block (no allocation for up to 32 channels).
juce::AudioBuffer<float> viewOf (juce::dsp::AudioBlock<float> block, std::array<float*, 64>& pointers)
{
    // Channels beyond the pointer array's size are left out of the view.
    const auto channels = std::min ((int) block.getNumChannels(), (int) pointers.size());
    for (int ch = 0; ch < channels; ++ch)
        pointers[(std::size_t) ch] = block.getChannelPointer ((size_t) ch);
    // This AudioBuffer constructor refers to the given channel pointers without copying or owning
    // the samples.
    return juce::AudioBuffer<float> (pointers.data(), channels, (int) block.getNumSamples());
}
} // namespace

// The main block is upsampled into the oversampler's storage, the stages run on numSamples times
// the rate factor, and the result is downsampled back into main's own memory.
void TessivalAudioProcessor::runOversampled (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                                             int numSamples, const StageSettings& settings) noexcept
{
    const auto rateIndex = settings.rateIndex;
    juce::dsp::AudioBlock<float> mainBlock (main.getArrayOfWritePointers(), (size_t) main.getNumChannels(), (size_t) numSamples);

    // The pointer arrays must live until the stages return, since the views refer to them.
    std::array<float*, 64> mainPointers {}, detectorPointers {};
    auto upsampledMain = viewOf (oversampling.upsampleMain (rateIndex, mainBlock), mainPointers);

    if (sidechain != nullptr)
    {
        const juce::dsp::AudioBlock<const float> detectorBlock (sidechain->getArrayOfReadPointers(),
                                                                 (size_t) sidechain->getNumChannels(), (size_t) numSamples);
        const auto upsampledDetector = viewOf (oversampling.upsampleSidechain (rateIndex, detectorBlock), detectorPointers);
        runGainStages (upsampledMain, &upsampledDetector, upsampledMain.getNumSamples(), settings);
    }
    else
        runGainStages (upsampledMain, nullptr, upsampledMain.getNumSamples(), settings);

    oversampling.downsampleMain (rateIndex, mainBlock);
}

void TessivalAudioProcessor::reportLatencyIfDirty()
{
    // Reading the flag also lowers it, so each raised flag causes at most one report.
    if (! takeRaisedFlag (latencyDirty))
        return;

    latencySamples = oversampling.latencyFor (runningRateIndex);
    setLatencySamples (latencySamples);
    // The latency alone: with parameter-info or program flags the VST3 wrapper rebuilds every
    // parameter's name strings, allocating on the audio thread, though nothing of them changed.
    updateHostDisplay (ChangeDetails().withLatencyChanged (true));
}

void TessivalAudioProcessor::silenceNonFinite (juce::AudioBuffer<float>& audio, int numSamples) noexcept
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        samples::silenceNonFinite (audio.getWritePointer (ch), numSamples);
}

void TessivalAudioProcessor::copyInputToOutput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    const auto numSamples = output.getNumSamples();
    const auto common = juce::jmin (input.getNumChannels(), output.getNumChannels());

    // Hosts often pass the same memory for input and output; such channels need no copy.
    for (int ch = 0; ch < common; ++ch)
        if (input.getReadPointer (ch) != output.getReadPointer (ch))
            output.copyFrom (ch, 0, input, ch, 0, numSamples);

    // Output channels without a matching input are zeroed so they carry no leftover data.
    for (int ch = common; ch < output.getNumChannels(); ++ch)
        output.clear (ch, 0, numSamples);
}

std::array<float, numCurves> TessivalAudioProcessor::getCurveGainsDb (float inputDb) const noexcept
{
    std::array<float, numCurves> gains {};
    for (int index = 0; index < numCurves; ++index)
        if (const auto curve = curveModel.curve (index))
            gains[(std::size_t) index] = curve->evaluate (inputDb) - inputDb;
    return gains;
}

// Host and editor changes mark the preset as modified; prepareToPlay calls updateEngineFor
// directly so that it does not.
void TessivalAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    updateEngineFor (parameterID, newValue);
    stateModel.markPresetModified();
}

void TessivalAudioProcessor::updateEngineFor (const juce::String& parameterID, float newValue)
{
    switch (cached.apply (parameterID, newValue))
    {
        case CachedParameters::Consequence::recomputeTimeCoefficients: recomputeTimeCoefficients(); break;
        // Nothing is done here for rebuildLowCut: processBlock applies the cutoff when
        // cached.lowCutDirty is raised.
        case CachedParameters::Consequence::rebuildLowCut:
        case CachedParameters::Consequence::none: break;
    }
}

void TessivalAudioProcessor::recomputeTimeCoefficients() noexcept
{
    timeCoefficients.recompute (hostRate.load(), cached.attackMs.load(), cached.releaseMs.load(), cached.release2Ms.load(),
                                cached.rmsTimeMs.load());
}

bool TessivalAudioProcessor::setCurve (int index, std::vector<CurveNode> nodes, SegmentKinds segmentKinds, bool notifyHost)
{
    // A refused curve neither notifies the host nor marks the preset as modified.
    if (! curveModel.publish (index, std::move (nodes), std::move (segmentKinds)))
        return false;

    if (notifyHost)
        notifyCurveEdited();
    stateModel.markPresetModified();
    return true;
}

void TessivalAudioProcessor::resetCurve (int index, bool notifyHost)
{
    curveModel.publishDefault (index);
    if (notifyHost)
        notifyCurveEdited();
    stateModel.markPresetModified();
}

// With notifyHost set, each curve flips the dirty parameter once, one host change per curve.
void TessivalAudioProcessor::resetAllCurves (bool notifyHost)
{
    for (int index = 0; index < numCurves; ++index)
        resetCurve (index, notifyHost);
}

void TessivalAudioProcessor::notifyCurveEdited()
{
    // While change tracking is suppressed, no change reaches the host.
    if (stateModel.suppressChangeTracking())
        return;

    auto* dirty = parameters.getParameter (ParamIds::curveDirty);
    if (dirty == nullptr)
        return;

    dirty->beginChangeGesture();
    // The value flips on each edit, 0.3 becoming 1 and 0.8 becoming 0, so every edit is a real
    // parameter change; the gesture brackets let hosts record it as one step.
    dirty->setValueNotifyingHost (dirty->getValue() < 0.5f ? 1.0f : 0.0f);
    dirty->endChangeGesture();
    updateHostDisplay();
}

juce::AudioProcessorEditor* TessivalAudioProcessor::createEditor()
{
    return new TessivalAudioProcessorEditor (*this);
}

void TessivalAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateModel.getStateInformation (destData);
}

void TessivalAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! stateModel.setStateInformation (data, sizeInBytes))
        return;
    // A load that fails returns above and leaves the undo history as it was.
    history.clearUndoHistory(); // steps from before a host load would apply to another session
    // Only a restore before the first block snaps bypass to the restored value; later ones fade.
    if (! processedSincePrepare.load())
        bypassSettleRequested = true;
}
} // namespace tessival

// The plug-in wrappers call this to create each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tessival::TessivalAudioProcessor();
}
