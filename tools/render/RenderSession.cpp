/*
 * Wraps one TessivalAudioProcessor for offline rendering. It sets the processor's buses, loads and
 * saves presets and state chunks, sets parameters and curves from command-line text, and runs a
 * file through processBlock. Text is checked before any value changes: bad input throws UsageError
 * and failing files throw RenderError. render prepares the plugin and feeds the input in blocks
 * read through ReadAhead, followed by silence while latency compensation is on. It passes input,
 * aligned output and drained analysis frames to the caller's taps. Settings made through the other
 * methods act on the same plugin member that render processes with.
 */
#include "RenderSession.h"

#include "RenderOptions.h"

namespace tessival::render
{
namespace
{
// Gives the range as "start .. end", the form used in the parameter table and in range errors.
juce::String describe (const juce::NormalisableRange<float>& range)
{
    return juce::String (range.start) + " .. " + juce::String (range.end);
}

bool parseNumber (const juce::String& text, float& value)
{
    const auto trimmed = text.trim();
    // Only digits, signs, dots and exponent letters pass, so text such as "5ms" or "inf" is
    // refused rather than read as a partial number; "1e3" passes and reads 1000.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    value = trimmed.getFloatValue();
    // A value that is not finite is refused as well.
    return std::isfinite (value);
}

std::vector<CurveNode> parseNodes (const juce::String& text, const juce::String& curveName)
{
    std::vector<CurveNode> nodes;
    // Points are comma-separated x:y pairs: "-60:-60,0:-6" gives nodes (-60, -60) and (0, -6). A
    // third field makes the y part hold a colon, which parseNumber refuses.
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
    // The second input bus carries the sidechain, and the output bus has the main layout; if the
    // processor refuses this pair, a UsageError is thrown.
    buses.inputBuses = { layout, sidechainLayout };
    buses.outputBuses = { layout };
    if (! plugin.setBusesLayout (buses))
        throw UsageError ("layout " + layout.getDescription().toStdString() + " is not supported");
}

void RenderSession::applyPreset (const juce::File& file)
{
    // Checked first, so that a missing file gets its own message instead of the not-a-preset one.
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
    // Any chunk the state object refuses is reported as not being a Tessival state chunk.
    if (! plugin.state().setStateInformation (chunk.getData(), (int) chunk.getSize()))
        throw RenderError ("state " + file.getFullPathName().toStdString() + " is not a Tessival state chunk");
}

void RenderSession::saveState (const juce::File& file)
{
    juce::MemoryBlock chunk;
    plugin.getStateInformation (chunk);
    // Written through a temporary file, so a failed write does not leave a partial chunk at the
    // target.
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
    // The cast also rejects a parameter that is not ranged; such an ID is reported as unknown,
    // together with the list of ranged IDs.
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (plugin.parameters.getParameter (id));
    if (param == nullptr)
    {
        juce::StringArray ids;
        for (auto* each : plugin.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (each))
                ids.add (ranged->getParameterID());
        throw UsageError ("unknown parameter \"" + id.toStdString() + "\" (known: " + ids.joinIntoString (", ").toStdString() + ")");
    }
    return *param;
}

juce::String RenderSession::parameterTable()
{
    // Uses a processor of its own, so the table needs no session and shows each parameter's
    // default.
    TessivalAudioProcessor plugin;
    juce::String table;
    for (auto* each : plugin.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (param == nullptr)
            continue;
        juce::String values;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
            values = choice->choices.joinIntoString (", ");
        else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
            values = "on or off";
        else
            values = describe (param->getNormalisableRange()) + " " + param->getLabel();
        // One row per ranged parameter: its ID padded to 16 columns, its values, and its default
        // as the parameter's text of at most 32 characters.
        table << "  " << param->getParameterID().paddedRight (' ', 16) << " " << values.trimEnd()
              << " (default " << param->getText (param->getDefaultValue(), 32).trim() << ")\n";
    }
    return table;
}

juce::NormalisableRange<float> RenderSession::rangeOf (const juce::String& id)
{
    return parameter (id).getNormalisableRange();
}

float RenderSession::plainValue (const juce::String& id)
{
    auto& param = parameter (id);
    // A parameter holds a normalised 0..1 value, and convertFrom0to1 maps it back to the plain
    // range.
    return param.convertFrom0to1 (param.getValue());
}

void RenderSession::setPlainValue (const juce::String& id, float plain)
{
    auto& param = parameter (id);
    // setValueNotifyingHost takes a normalised value, so the plain value is first converted
    // through the parameter's own range.
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
}

void RenderSession::setParameter (const juce::String& id, const juce::String& text)
{
    auto* param = &parameter (id);
    float plain = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
    {
        // Choice names match ignoring case. Otherwise a whole index is accepted: with choices A,
        // B, C the text "2" picks C, while "3" and "1.5" are refused.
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
        // Only these six words are accepted, in any case; "yes" is refused.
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
        // Both range ends are inclusive, so a value equal to start or end is accepted.
        if (plain < range.start || plain > range.end)
            throw UsageError (id.toStdString() + " = " + text.toStdString() + " is outside its range " + describe (range).toStdString());
    }

    // Every branch reaches here with a plain value: a choice index, 0 or 1, or the checked number.
    setPlainValue (id, plain);
}

void RenderSession::setCurve (int curveIndex, const juce::String& nodesText, const juce::String& segmentsText)
{
    // curveIndex must be 0, 1 or 2, the positions in names.
    static const char* names[] { "main", "mid", "side" };
    const juce::String name (names[curveIndex]);

    // Empty node text keeps the curve's current nodes, so segment text alone changes only the
    // segment kinds of the existing curve.
    auto nodes = nodesText.isNotEmpty() ? parseNodes (nodesText, name) : plugin.getCurveNodes (curveIndex);
    SegmentKinds kinds;
    if (segmentsText.isNotEmpty())
    {
        if (! segmentsText.containsOnly ("01"))
            throw UsageError ("segments of curve " + name.toStdString() + " must be 0s and 1s");
        for (auto c : segmentsText)
            kinds.push_back (c == '1' ? 1 : 0);
        // The number of segments must be one less than the number of nodes, so four nodes need
        // three characters. With fewer than two nodes this check is skipped, and setCurve decides.
        if (nodes.size() >= 2 && kinds.size() + 1 != nodes.size())
            throw UsageError ("curve " + name.toStdString() + " has " + std::to_string (nodes.size() - 1) + " segment"
                              + (nodes.size() == 2 ? "" : "s") + ", --segments gives " + std::to_string (kinds.size()));
    }
    else if (nodesText.isEmpty())
        kinds = plugin.getCurveSegmentKinds (curveIndex);

    // If setCurve returns false, that is reported as a usage error about node count, finiteness
    // and x order.
    if (! plugin.setCurve (curveIndex, std::move (nodes), std::move (kinds), true))
        throw UsageError ("curve " + name.toStdString() + " needs at least two finite nodes with rising x");
}

namespace
{
// A file read ahead in pieces of whole blocks, so that a block never straddles two pieces.
class ReadAhead
{
public:
    // A piece holds the largest whole number of blocks that fits in 16384 samples, and at least
    // one block. blockSize 512 gives 32 blocks (16384 samples), blockSize 3000 gives 5 (15000),
    // and blockSize 20000 gives one.
    ReadAhead (AudioFileReader& file, int blockSize)
        : reader (file), audio (file.channels(), blockSize * std::max (1, (1 << 14) / blockSize))
    {
    }

    // The piece holding [position, position + n), read when the one held ends before it.
    const juce::AudioBuffer<float>& piece (juce::int64 position, int n)
    {
        // A new piece is read from position whenever the requested range is not wholly inside the
        // held one, which includes the first call while start is -1. render asks at multiples of
        // blockSize, and a piece is a multiple of it, so a block never straddles two pieces.
        if (start < 0 || position < start || position + n > start + audio.getNumSamples())
        {
            start = position;
            reader.read (audio, start, audio.getNumSamples());
        }
        return audio;
    }

    // The offset is valid only for a position that the last call to piece covered.
    int offsetOf (juce::int64 position) const noexcept { return (int) (position - start); }

private:
    AudioFileReader& reader;
    juce::AudioBuffer<float> audio;
    juce::int64 start = -1;
};
} // namespace

juce::AudioBuffer<float> RenderSession::mainChannelsOf (juce::AudioBuffer<float>& block, int start, int n) const
{
    // The returned buffer refers to block's own channel data from sample start, over the main
    // output channel count, and copies nothing, so it is only valid while block keeps that data.
    return { block.getArrayOfWritePointers(), plugin.getMainBusNumOutputChannels(), start, n };
}

RenderResult RenderSession::render (AudioFileReader& input, AudioFileReader* sidechain, int blockSize, bool latencyCompensation,
                                    const RenderTaps& taps, const std::function<void (double)>& progress)
{
    const auto mainChannels = plugin.getMainBusNumInputChannels();
    // Any input channels beyond the main bus belong to the sidechain.
    const auto sidechainChannels = plugin.getTotalNumInputChannels() - mainChannels;
    // processBlock works in place, so the buffer is as wide as the larger of the input and output
    // channel counts.
    const auto bufferChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto inputLength = input.length();
    const auto sampleRate = input.sampleRate();

    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    juce::AudioBuffer<float> block (bufferChannels, blockSize);
    juce::MidiBuffer midi;
    // Sized to the ring's capacity, so that one drain per block can take every frame waiting.
    std::vector<AnalysisFrame> drained (AnalysisRing::capacity);
    ReadAhead inputPieces (input, blockSize);
    std::optional<ReadAhead> sidechainPieces;
    if (sidechain != nullptr)
        sidechainPieces.emplace (*sidechain, blockSize);

    // Feed the input, then silence until the latency has been flushed out as well. The last
    // block of each is as long as what is left, as a host plays a file's end.
    juce::int64 fed = 0;
    // wanted reads result.latencySamples, which is updated after each block, so the total grows
    // once the plugin reports latency. With 1000 input samples and 256 of latency, 1256 samples
    // are fed.
    auto wanted = [&] { return inputLength + (latencyCompensation ? result.latencySamples : 0); };
    while (fed < wanted())
    {
        // While input remains, n is the smaller of blockSize and the input left, and after that of
        // the flush left. Input of 1000 at blockSize 512 gives blocks of 512 and 488, then 256 of
        // latency gives one block of 256.
        const auto n = (int) std::min<juce::int64> (blockSize, fed < inputLength ? inputLength - fed : wanted() - fed);
        // Resizing without reallocating lets the shorter last block reuse the same memory.
        // Clearing makes every channel the copies below leave untouched silent, including the main
        // channels during the flush.
        block.setSize (bufferChannels, n, false, false, true);
        block.clear();
        // available drops to 0 once the input is used up, so flush blocks carry only silence on
        // the main channels.
        const auto available = (int) juce::jlimit<juce::int64> (0, n, inputLength - fed);
        if (available > 0)
        {
            const auto& piece = inputPieces.piece (fed, available);
            const auto offset = inputPieces.offsetOf (fed);
            for (int ch = 0; ch < mainChannels; ++ch)
                block.copyFrom (ch, 0, piece, ch, offset, available);
            if (taps.input)
                taps.input (mainChannelsOf (block, 0, available));
        }
        if (sidechainPieces)
        {
            // The sidechain is read over the whole block, flush included. A sidechain file with
            // fewer channels than the bus repeats its last channel into the rest.
            const auto& piece = sidechainPieces->piece (fed, n);
            for (int ch = 0; ch < sidechainChannels; ++ch)
                block.copyFrom (mainChannels + ch, 0, piece, std::min (ch, piece.getNumChannels() - 1), sidechainPieces->offsetOf (fed), n);
        }

        plugin.processBlock (block, midi);
        // Latency is read after every block, so a change the plugin reports while processing moves
        // both the flush length and the skip below.
        result.latencySamples = plugin.getLatencySamples();

        // The output is the processed stream from the latency on, when aligned.
        const auto skip = latencyCompensation ? (juce::int64) result.latencySamples : 0;
        // Output is kept from skip to skip + inputLength in stream time, the stretch that lines up
        // with the input. With latency 256, the first 512-sample block hands on samples 256 to
        // 511, and the total kept equals the input length.
        const auto first = std::max (fed, skip), last = std::min (fed + n, skip + inputLength);
        if (first < last && taps.output)
            taps.output (mainChannelsOf (block, (int) (first - fed), (int) (last - first)));

        // Frames of the latency flush describe the silence after the input's end: not kept.
        const auto count = plugin.analysisFeed().ring().drain (drained.data(), (int) drained.size());
        if (fed < inputLength && taps.frame)
            for (int f = 0; f < count; ++f)
                taps.frame (drained[(size_t) f]);

        fed += n;
        if (progress)
            progress (std::min (1.0, (double) fed / (double) std::max<juce::int64> (wanted(), 1)));
    }

    // The ring keeps count of the frames it could not hold, and that count is reported as it is.
    result.droppedFrames = plugin.analysisFeed().ring().droppedFrames();
    return result;
}
} // namespace tessival::render
