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
    suppressChangeTracking = true;
    for (auto* id : { ParamIds::attack, ParamIds::release, ParamIds::release2, ParamIds::oversampling,
                      ParamIds::rmsTime, ParamIds::rmsBlend })
        parameterChanged (id, parameters.getRawParameterValue (id)->load());
    suppressChangeTracking = false;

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
    if (cached.apply (parameterID, newValue) == CachedParameters::Consequence::switchOversampling)
        latencyDirty = true;
}

juce::AudioProcessorEditor* TessivalAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void TessivalAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TessivalAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
} // namespace tessival

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tessival::TessivalAudioProcessor();
}
