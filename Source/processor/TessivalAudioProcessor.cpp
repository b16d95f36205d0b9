#include "processor/TessivalAudioProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"

namespace tessival
{
TessivalAudioProcessor::TessivalAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    bypassValue = parameters.getRawParameterValue (ParamIds::bypass);

    for (auto* id : ParamIds::listened)
        parameters.addParameterListener (id, this);

    stateModel.ensureSlots();
}

TessivalAudioProcessor::~TessivalAudioProcessor()
{
    for (auto* id : ParamIds::listened)
        parameters.removeParameterListener (id, this);
}

const juce::String TessivalAudioProcessor::getName() const { return "Tessival"; }

bool TessivalAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    // An empty (disabled) set counts as discrete and is refused with it.
    return ! in.isDiscreteLayout() && ! out.isDiscreteLayout() && in == out && in.size() > 0;
}

void TessivalAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    bypassMix = isOn (bypassValue) ? 0.0f : 1.0f;

    // Re-read the parameters whose changes feed derived engine state, without marking the
    // preset as modified: the values did not change, the engine did.
    for (auto* id : { ParamIds::attack, ParamIds::release, ParamIds::release2, ParamIds::oversampling,
                      ParamIds::rmsTime, ParamIds::rmsBlend })
        updateEngineFor (id, parameters.getRawParameterValue (id)->load());

    latencyDirty = true;
}

void TessivalAudioProcessor::releaseResources() {}

void TessivalAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    reportLatencyIfDirty();

    const auto mainInput = getBusBuffer (buffer, true, 0);
    auto mainOutput = getBusBuffer (buffer, false, 0);
    copyInputToOutput (mainInput, mainOutput);
}

void TessivalAudioProcessor::reportLatencyIfDirty()
{
    if (! latencyDirty.exchange (false))
        return;

    setLatencySamples (latencySamples);
    updateHostDisplay (ChangeDetails().withLatencyChanged (true).withParameterInfoChanged (true).withProgramChanged (true));
}

void TessivalAudioProcessor::copyInputToOutput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    const auto numSamples = output.getNumSamples();
    const auto common = juce::jmin (input.getNumChannels(), output.getNumChannels());

    for (int ch = 0; ch < common; ++ch)
        if (input.getReadPointer (ch) != output.getReadPointer (ch))
            output.copyFrom (ch, 0, input, ch, 0, numSamples);

    for (int ch = common; ch < output.getNumChannels(); ++ch)
        output.clear (ch, 0, numSamples);
}

void TessivalAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    updateEngineFor (parameterID, newValue);
    stateModel.markPresetModified();
}

void TessivalAudioProcessor::updateEngineFor (const juce::String& parameterID, float newValue)
{
    if (cached.apply (parameterID, newValue) == CachedParameters::Consequence::switchOversampling)
        latencyDirty = true;
}

bool TessivalAudioProcessor::setCurve (int index, std::vector<CurveNode> nodes, SegmentKinds segmentKinds, bool notifyHost)
{
    if (! curveModel.publish (index, std::move (nodes), std::move (segmentKinds)))
        return false;

    if (notifyHost)
        notifyCurveEdited();
    stateModel.markPresetModified();
    return true;
}

void TessivalAudioProcessor::resetCurve (int index, bool notifyHost)
{
    setCurve (index, TransferCurve::makeDefault().nodes(), TransferCurve::makeDefault().segmentKinds(), notifyHost);
}

void TessivalAudioProcessor::resetAllCurves (bool notifyHost)
{
    for (int index = 0; index < numCurves; ++index)
        resetCurve (index, notifyHost);
}

void TessivalAudioProcessor::notifyCurveEdited()
{
    if (stateModel.suppressChangeTracking())
        return;

    auto* dirty = parameters.getParameter (ParamIds::curveDirty);
    if (dirty == nullptr)
        return;

    dirty->beginChangeGesture();
    dirty->setValueNotifyingHost (dirty->getValue() < 0.5f ? 1.0f : 0.0f);
    dirty->endChangeGesture();
    updateHostDisplay();
}

void TessivalAudioProcessor::bumpCurveRevision()
{
    if (stateModel.suppressChangeTracking())
        return;

    parameters.state.setProperty ("curveRev", ++revision, nullptr);
    notifyCurveEdited();
}

juce::AudioProcessorEditor* TessivalAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void TessivalAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateModel.getStateInformation (destData);
}

void TessivalAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateModel.setStateInformation (data, sizeInBytes);
}
} // namespace tessival

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tessival::TessivalAudioProcessor();
}
