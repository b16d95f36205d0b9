#include "RenderSummary.h"

#include "RenderOutputs.h"

namespace tessival::render
{
namespace
{
juce::String figure (double value, const char* unit = "")
{
    const auto number = std::isfinite (value) ? juce::String::formatted ("%.1f", value) : juce::String ("-inf");
    return number + unit;
}

juce::String signedFigure (double value, const char* unit)
{
    return std::isfinite (value) ? juce::String::formatted ("%+.1f", value) + unit : juce::String ("n/a");
}

juce::String padded (const juce::String& text, int width)
{
    return text.paddedLeft (' ', width);
}

juce::String row (const char* name, const juce::String& input, const juce::String& output, const juce::String& change)
{
    return "  " + juce::String (name).paddedRight (' ', 12) + padded (input, 12) + padded (output, 12) + padded (change, 10) + "\n";
}

juce::String matchLine (const LoudnessMatch& match, const LoudnessFigures& input, const LoudnessFigures& output)
{
    const auto passes = juce::String (match.passes) + (match.passes == 1 ? " pass" : " passes");
    const auto gain = signedFigure (match.outGainDb, " dB");
    if (match.clamped)
        return "  outGain " + gain + ", the end of its range: " + signedFigure (output.integratedLufs - input.integratedLufs, " LU")
               + " from the input's loudness (" + passes + ")\n";
    return "  outGain " + gain + " matches the input's loudness (" + passes + ")\n";
}
} // namespace

juce::String describeRender (const RenderedFile& file, const juce::File& input, const juce::File& output)
{
    const auto& in = file.inputLoudness;
    const auto& out = file.outputLoudness;
    const auto gain = gainChangeOf (file.result.frames);

    juce::String text;
    const auto channels = file.input.audio.getNumChannels();
    text << input.getFileName() << " -> " << output.getFileName() << ": " << juce::String (file.input.sampleRate, 0) << " Hz, "
         << channels << (channels == 1 ? " channel, " : " channels, ")
         << juce::String (file.input.audio.getNumSamples() / file.input.sampleRate, 2) << " s\n";
    text << row ("", "input", "output", "change");
    text << row ("loudness", figure (in.integratedLufs, " LUFS"), figure (out.integratedLufs, " LUFS"),
                 signedFigure (out.integratedLufs - in.integratedLufs, " LU"));
    text << row ("range", figure (in.rangeLu, " LU"), figure (out.rangeLu, " LU"), signedFigure (out.rangeLu - in.rangeLu, " LU"));
    text << row ("true peak", figure (in.truePeakDbtp, " dBTP"), figure (out.truePeakDbtp, " dBTP"),
                 signedFigure (out.truePeakDbtp - in.truePeakDbtp, " dB"));
    text << "  gain change " << figure (gain.meanDb, " dB") << " on average, " << figure (gain.lowestDb, " dB") << " at most\n";
    if (file.match)
        text << matchLine (*file.match, in, out);
    return text;
}

void BatchSummary::addRendered (const juce::File& input, const RenderedFile& file)
{
    rows.push_back ({ input.getFileName(), figure (file.inputLoudness.integratedLufs), figure (file.outputLoudness.integratedLufs),
                      figure (file.outputLoudness.truePeakDbtp), figure (gainChangeOf (file.result.frames).meanDb) });
}

void BatchSummary::addFailed (const juce::File& input, const juce::String& message)
{
    rows.push_back ({ input.getFileName(), "failed: " + message });
}

juce::String BatchSummary::table() const
{
    auto nameWidth = 4;
    for (const auto& r : rows)
        nameWidth = std::max (nameWidth, r[0].length());

    auto line = [nameWidth] (const juce::StringArray& cells) {
        auto text = cells[0].paddedRight (' ', nameWidth);
        if (cells.size() == 2)
            return text + "  " + cells[1] + "\n";
        return text + padded (cells[1], 10) + padded (cells[2], 10) + padded (cells[3], 12) + padded (cells[4], 16) + "\n";
    };

    auto text = line ({ "file", "LUFS in", "LUFS out", "dBTP out", "gain change dB" });
    for (const auto& r : rows)
        text << line (r);
    return text;
}
} // namespace tessival::render
