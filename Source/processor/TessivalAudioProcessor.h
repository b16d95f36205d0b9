#pragma once

#include <atomic>
#include <limits>

#include <juce_audio_processors/juce_audio_processors.h>

#include "FastMath.h"
#include "model/CurveModel.h"
#include "model/PresetManager.h"
#include "model/SettingsCommands.h"
#include "model/StateModel.h"
#include "model/UndoHistory.h"
#include "processor/CachedParameters.h"
#include "processor/CurveFades.h"
#include "processor/DryDelay.h"
#include "processor/DynamicsEngine.h"
#include "processor/GainMatchMeter.h"
#include "processor/GainRamps.h"
#include "processor/ModeCrossfade.h"
#include "processor/OutputStage.h"
#include "processor/OversamplingPath.h"
#include "processor/OversamplingSwitch.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterWatch.h"
#include "processor/TimeCoefficients.h"

namespace tessival
{
/*  One instance per plug-in slot in the host.

    Threads:
    - audio thread: prepareToPlay, processBlock, releaseResources, and parameterChanged for host
      automation. It takes no lock and allocates nothing in the steady state.
    - message thread: construction, destruction, state save/load, createEditor, and
      parameterChanged for editor gestures.
    Hand-offs are atomics read once per block.
*/
class TessivalAudioProcessor final : public juce::AudioProcessor,
                                     public juce::ChangeBroadcaster
{
public:
    TessivalAudioProcessor();
    ~TessivalAudioProcessor() override;

    // Audio thread (or the host's setup thread while not processing).
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // Fixed answers to the host; any thread.
    const juce::String getName() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    // Message thread.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Our own "bypass": a host's bypass button then runs the crossfade to the latency-aligned
    // dry signal instead of the framework's undelayed pass-through, and no second one appears.
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    juce::AudioProcessorValueTreeState parameters;

    // Curves (message thread; getters from any thread).
    std::vector<CurveNode> getCurveNodes (int index) const { return curveModel.getCurveNodes (index); }
    SegmentKinds getCurveSegmentKinds (int index) const { return curveModel.getCurveSegmentKinds (index); }
    // Publishes a curve for the audio thread; false (curve unchanged) for nodes that cannot
    // form a curve. notifyHost is for the end of a gesture: the host then sees one change.
    bool setCurve (int index, std::vector<CurveNode> nodes, SegmentKinds segmentKinds, bool notifyHost);
    void resetCurve (int index, bool notifyHost);
    void resetAllCurves (bool notifyHost);
    // Makes hosts that only watch parameters register a curve change.
    void notifyCurveEdited();
    // Tells the editor that the curves were replaced wholesale.
    void bumpCurveRevision() { stateModel.bumpCurveRevision(); }
    int curveRevision() const noexcept { return stateModel.curveRevision(); }
    const CurveModel& curves() const noexcept { return curveModel; }

    // Persistent state, A/B slots, presets, undo and the settings commands (message thread).
    StateModel& state() noexcept { return stateModel; }
    const StateModel& state() const noexcept { return stateModel; }
    UndoHistory& undoHistory() noexcept { return history; }
    SettingsCommands& commands() noexcept { return settingsCommands; }
    PresetManager& presets() noexcept { return presetManager; }

    // Gain in dB each curve gives at a detector level (empty slots give 0); any thread.
    std::array<float, numCurves> getCurveGainsDb (float inputDb) const noexcept;

    // Written by the editor: bit 0 main, 1 mid, 2 side curve enabled; solo 0 none, 1 mid, 2 side.
    std::atomic<int> curveEnableMask { 7 };
    std::atomic<int> soloMode { 0 };

    const CachedParameters& cachedParameters() const noexcept { return cached; }
    const DynamicsEngine& engine() const noexcept { return dynamics; }
    // What the editor draws and measures (see AnalysisFeed and GainMatchMeter for threads).
    AnalysisFeed& analysisFeed() noexcept { return analysis; }
    GainMatchMeter& gainMatch() noexcept { return gainMatchMeter; }
    float bypassMix() const noexcept { return outputStage.currentBypassMix(); }
    double currentSampleRate() const noexcept { return hostRate.load(); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue);
    void updateEngineFor (const juce::String& parameterID, float newValue);

    bool isOn (const std::atomic<float>* rawValue) const noexcept { return rawValue->load (std::memory_order_relaxed) > 0.5f; }
    float valueOf (const std::atomic<float>* rawValue) const noexcept { return rawValue->load (std::memory_order_relaxed); }
    void recomputeTimeCoefficients() noexcept;
    void reportLatencyIfDirty();
    void growForBlock (int numSamples, int numOutputChannels);
    int activeRateIndex() const noexcept;
    StageSettings readStageSettings (int rateIndex, bool bypassed) noexcept;
    GainRamps::Targets gainTargets() noexcept;
    // Curves, mode and mixes of a block of n host samples, each moving on from where it is.
    void chooseChanges (StageSettings& settings, int numSamples, bool settle) noexcept;
    void runGainStages (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, int numSamples,
                        const StageSettings& settings) noexcept;
    static void runStages (DynamicsEngine& engine, AnalysisFeed& feed, juce::AudioBuffer<float>& main,
                           const juce::AudioBuffer<float>* sidechain, int numSamples, const StageSettings& settings) noexcept;
    void runOversampled (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, int numSamples,
                         const StageSettings& settings) noexcept;
    static void copyInputToOutput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);
    static void silenceNonFinite (juce::AudioBuffer<float>& audio, int numSamples) noexcept;

    struct RawValues
    {
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* release2Mix = nullptr;
        std::atomic<float>* outGain = nullptr;
        std::atomic<float>* chLink = nullptr;
        std::atomic<float>* scTrim = nullptr;
        std::atomic<float>* attackDomain = nullptr;
        std::atomic<float>* releaseDomain = nullptr;
        std::atomic<float>* centerToSC = nullptr;
        std::atomic<float>* lfeToSC = nullptr;
        std::atomic<float>* gainCompEnable = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* scSource = nullptr;
        std::atomic<float>* midToSide = nullptr;
        std::atomic<float>* asymMode = nullptr;
    };

    // A gain in dB as a factor, worked out again only when the value moves: parameters sit still
    // for thousands of blocks. Audio thread.
    class DecibelGain
    {
    public:
        double operator() (float db) noexcept
        {
            if (db != lastDb)
            {
                lastDb = db;
                factor = fastmath::dbToGain (db);
            }
            return factor;
        }

    private:
        float lastDb = std::numeric_limits<float>::quiet_NaN(); // the first call works it out
        double factor = 1.0;
    };

    CachedParameters cached;
    RawValues raw;
    DecibelGain detectorTrim, outputGain;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    TimeCoefficients timeCoefficients;
    std::atomic<double> hostRate { 44100.0 };
    DynamicsEngine dynamics;
    OversamplingPath oversampling;
    AnalysisFeed analysis;
    GainMatchMeter gainMatchMeter;
    OutputStage outputStage;
    // What keeps every change while audio plays from putting a step into the output.
    GainRamps gainRamps;
    CurveFades curveFades;
    ModeCrossfade modeCrossfade;
    OversamplingSwitch rateSwitch;
    int runningRateIndex = 0;
    DryDelay dryDelay;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> silentSidechain;
    int maxBlockSize = 0;
    int maxLatency = 0;
    CurveModel curveModel;
    StateModel stateModel { parameters, curveModel, *this, [this] { notifyCurveEdited(); } };
    UndoHistory history { stateModel, *this, [this] { notifyCurveEdited(); } };
    SettingsCommands settingsCommands { parameters, curveModel, stateModel, history, *this };
    PresetManager presetManager { stateModel, *this };
    ParameterWatch parameterWatch { parameters, ParamIds::listened,
                                    [this] (const juce::String& parameterId, float value) { parameterChanged (parameterId, value); } };

    int latencySamples = 0;
    std::atomic<bool> latencyDirty { true };
    // A state restored between preparing and the first block switches bypass without a
    // crossfade, as preparing does: some hosts (JUCE's LV2 client among them) prepare the
    // processor before they restore the state. Later restores fade like any other switch.
    std::atomic<bool> bypassSettleRequested { false };
    std::atomic<bool> processedSincePrepare { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivalAudioProcessor)
};
} // namespace tessival
