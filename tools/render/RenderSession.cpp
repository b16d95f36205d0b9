#include "RenderSession.h"

#include "RenderOptions.h"

namespace tessival::render
{
namespace
{
juce::String describe (const juce::NormalisableRange<float>& range)
{
    return juce::String (range.start) + " .. " + juce::String (range.end);
}

bool parseNumber (const juce::String& text, float& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    value = trimmed.getFloatValue();
    return std::isfinite (value);
}

std::vector<CurveNode> parseNodes (const juce::String& text, const juce::String& curveName)
{
    std::vector<CurveNode> nodes;
    for (const auto& point : juce::StringArray::fromTokens (text, ",", ""))
    {
        float x = 0.0f, y = 0.0f;
        if (! point.containsChar (':') || ! parseNumber (point.upToFirstOccurrenceOf (":", false, false), x)
            || ! parseNumber (point.fromFirstOccurrenceOf (":", false, false), y))
            throw UsageError ("curve " + curveName.toStdString() + ": \"" + point.toStdString() + "\" is not x:y");
        nodes.push_back ({ x, y });
    }
    return nodes;
}
} // namespace

RenderSession::RenderSession (const juce::AudioChannelSet& layout, const juce::AudioChannelSet& sidechainLayout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses = { layout, sidechainLayout };
    buses.outputBuses = { layout };
    if (! plugin.setBusesLayout (buses))
        throw UsageError ("layout " + layout.getDescription().toStdString() + " is not supported");
}

void RenderSession::applyPreset (const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError ("cannot read preset " + file.getFullPathName().toStdString() + ": no such file");

    if (! plugin.state().applyState (PresetLibrary::readPresetFile (file)))
        throw RenderError ("preset " + file.getFullPathName().toStdString() + " is not a Tessival preset");
}

void RenderSession::restoreState (const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (! file.loadFileAsData (chunk))
        throw RenderError ("cannot read state " + file.getFullPathName().toStdString());
    if (! plugin.state().setStateInformation (chunk.getData(), (int) chunk.getSize()))
        throw RenderError ("state " + file.getFullPathName().toStdString() + " is not a Tessival state chunk");
}

void RenderSession::saveState (const juce::File& file)
{
    juce::MemoryBlock chunk;
    plugin.getStateInformation (chunk);
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (chunk.getData(), chunk.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot write state " + file.getFullPathName().toStdString());
}

void RenderSession::savePreset (const juce::File& file)
{
    if (! plugin.presets().savePresetFile (file.getFullPathName()))
        throw RenderError ("cannot write preset " + file.getFullPathName().toStdString());
}

juce::RangedAudioParameter& RenderSession::parameter (const juce::String& id)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (plugin.parameters.getParameter (id));
    if (param == nullptr)
        throw UsageError ("unknown parameter \"" + id.toStdString() + "\"");
    return *param;
}

juce::NormalisableRange<float> RenderSession::rangeOf (const juce::String& id)
{
    return parameter (id).getNormalisableRange();
}

float RenderSession::plainValue (const juce::String& id)
{
    auto& param = parameter (id);
    return param.convertFrom0to1 (param.getValue());
}

void RenderSession::setPlainValue (const juce::String& id, float plain)
{
    auto& param = parameter (id);
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
}

void RenderSession::setParameter (const juce::String& id, const juce::String& text)
{
    auto* param = &parameter (id);
    float plain = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
    {
        const auto index = choice->choices.indexOf (text, true);
        if (index >= 0)
            plain = (float) index;
        else if (! parseNumber (text, plain) || plain != std::floor (plain) || plain < 0 || plain >= (float) choice->choices.size())
            throw UsageError (id.toStdString() + " takes " + choice->choices.joinIntoString (", ").toStdString()
                              + " or their index 0 .. " + std::to_string (choice->choices.size() - 1));
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
    {
        const auto lower = text.toLowerCase();
        if (lower == "on" || lower == "true" || lower == "1")
            plain = 1.0f;
        else if (lower == "off" || lower == "false" || lower == "0")
            plain = 0.0f;
        else
            throw UsageError (id.toStdString() + " takes on or off");
    }
    else
    {
        const auto& range = param->getNormalisableRange();
        if (! parseNumber (text, plain))
            throw UsageError (id.toStdString() + ": \"" + text.toStdString() + "\" is not a number");
        if (plain < range.start || plain > range.end)
            throw UsageError (id.toStdString() + " = " + text.toStdString() + " is outside its range " + describe (range).toStdString());
    }

    setPlainValue (id, plain);
}

void RenderSession::setCurve (int curveIndex, const juce::String& nodesText, const juce::String& segmentsText)
{
    static const char* names[] { "main", "mid", "side" };
    const juce::String name (names[curveIndex]);

    auto nodes = nodesText.isNotEmpty() ? parseNodes (nodesText, name) : plugin.getCurveNodes (curveIndex);
    SegmentKinds kinds;
    if (segmentsText.isNotEmpty())
    {
        if (! segmentsText.containsOnly ("01"))
            throw UsageError ("segments of curve " + name.toStdString() + " must be 0s and 1s");
        for (auto c : segmentsText)
            kinds.push_back (c == '1' ? 1 : 0);
    }
    else if (nodesText.isEmpty())
        kinds = plugin.getCurveSegmentKinds (curveIndex);

    if (! plugin.setCurve (curveIndex, std::move (nodes), std::move (kinds), true))
        throw UsageError ("curve " + name.toStdString() + " needs at least two finite nodes with rising x");
}

RenderResult RenderSession::render (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sidechain,
                                    double sampleRate, int blockSize, bool latencyCompensation,
                                    const std::function<void (double)>& progress)
{
    const auto mainChannels = plugin.getMainBusNumInputChannels();
    const auto sidechainChannels = plugin.getTotalNumInputChannels() - mainChannels;
    const auto bufferChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto inputLength = input.getNumSamples();

    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    juce::AudioBuffer<float> block (bufferChannels, blockSize);
    juce::AudioBuffer<float> processed (mainChannels, inputLength + blockSize);
    juce::MidiBuffer midi;
    std::vector<AnalysisFrame> drained (AnalysisRing::capacity);

    // Feed the input, then silence until the latency has been flushed out as well. The last
    // block of each is as long as what is left, as a host plays a file's end.
    int produced = 0;
    auto wanted = [&] { return inputLength + (latencyCompensation ? result.latencySamples : 0); };
    while (produced < wanted())
    {
        const auto n = std::min (blockSize, produced < inputLength ? inputLength - produced : wanted() - produced);
        block.setSize (bufferChannels, n, false, false, true);
        block.clear();
        const auto available = juce::jlimit (0, n, inputLength - produced);
        for (int ch = 0; ch < mainChannels; ++ch)
            if (available > 0)
                block.copyFrom (ch, 0, input, ch, produced, available);
        if (sidechain != nullptr)
            for (int ch = 0; ch < sidechainChannels; ++ch)
            {
                const auto scAvailable = juce::jlimit (0, n, sidechain->getNumSamples() - produced);
                if (scAvailable > 0)
                    block.copyFrom (mainChannels + ch, 0, *sidechain, std::min (ch, sidechain->getNumChannels() - 1), produced, scAvailable);
            }

        plugin.processBlock (block, midi);
        result.latencySamples = plugin.getLatencySamples();

        if (processed.getNumSamples() < produced + n)
            processed.setSize (mainChannels, produced + n + blockSize, true, true);
        for (int ch = 0; ch < mainChannels; ++ch)
            processed.copyFrom (ch, produced, block, ch, 0, n);

        // Frames of the latency flush describe the silence after the input's end: not kept.
        const auto count = plugin.analysisFeed().ring().drain (drained.data(), (int) drained.size());
        if (produced < inputLength)
            result.frames.insert (result.frames.end(), drained.begin(), drained.begin() + count);

        produced += n;
        if (progress)
            progress (std::min (1.0, (double) produced / std::max (wanted(), 1)));
    }

    const auto offset = latencyCompensation ? result.latencySamples : 0;
    result.output.setSize (mainChannels, inputLength);
    for (int ch = 0; ch < mainChannels; ++ch)
        result.output.copyFrom (ch, 0, processed, ch, offset, inputLength);
    result.droppedFrames = plugin.analysisFeed().ring().droppedFrames();
    return result;
}
} // namespace tessival::render
