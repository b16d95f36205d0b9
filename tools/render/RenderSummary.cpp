/*
 * Turns a finished render's figures into text for people. describeRender builds one file's block
 * of aligned rows from the in-memory RenderedFile. BatchSummary builds its rows from JSON report
 * entries and lays them out as one table. Both use the same number helpers, so NaN prints as
 * "n/a", and any value that rounds to zero prints as "0.0". Each call to add appends one row, and
 * table() prints the rows in the order they were added.
 */
#include "RenderSummary.h"

namespace tessival::render
{
namespace
{
// One decimal, where a value that rounds to zero reads 0.0, never -0.0 or +0.0.
juce::String oneDecimal (double value, bool withSign)
{
    // Rounding to tenths happens before the zero test, so the test sees what will be printed. For
    // example, -0.04 rounds to -0.0, which equals 0.0 and so prints "0.0" rather than "-0.0",
    // while 0.26 prints "0.3".
    const auto rounded = std::round (value * 10.0) / 10.0;
    if (rounded == 0.0)
        return "0.0";
    // "%+.1f" puts a sign on both sides of zero: 1.3 prints "+1.3" and -2.0 prints "-2.0".
    return juce::String::formatted (withSign ? "%+.1f" : "%.1f", rounded);
}

juce::String figure (double value, const char* unit = "")
{
    // NaN is tested first because isfinite is also false for NaN, which would otherwise print
    // "-inf". numberOf returns NaN for a missing or non-numeric field.
    if (std::isnan (value))
        return "n/a";
    // Any infinity prints "-inf" whatever its sign, and the unit follows in both cases, as in
    // "-inf LUFS".
    return (std::isfinite (value) ? oneDecimal (value, false) : juce::String ("-inf")) + unit;
}

juce::String signedFigure (double value, const char* unit)
{
    // Unlike figure, this prints "n/a" for every non-finite value. A difference taken from an
    // infinite figure is NaN or infinite, so it has no number to print.
    return std::isfinite (value) ? oneDecimal (value, true) + unit : juce::String ("n/a");
}

juce::String padded (const juce::String& text, int width)
{
    return text.paddedLeft (' ', width);
}

juce::String row (const char* name, const juce::String& input, const juce::String& output, const juce::String& change)
{
    // The name is left-aligned in 12 columns, input and output are right-aligned in 12 each, and
    // change in 10. Text longer than its width is not cut, so it pushes the rest of the row to the
    // right.
    return "  " + juce::String (name).paddedRight (' ', 12) + padded (input, 12) + padded (output, 12) + padded (change, 10) + "\n";
}

juce::String passesText (int passes)
{
    return juce::String (passes) + (passes == 1 ? " pass" : " passes");
}

juce::String matchLine (const LoudnessMatch& match, const LoudnessFigures& input, const LoudnessFigures& output)
{
    const auto gain = signedFigure (match.outGainDb, " dB");
    // The cases are tested in order, so a match that was both limited by true peak and clamped
    // reports only the limit. For example, a limitedByTruePeakLu of 1.5 prints "holds the output
    // 1.5 LU below".
    if (match.limitedByTruePeakLu > 0.0)
        return "  outGain " + gain + ": the true-peak ceiling of " + signedFigure (match.truePeakMaxDbtp, " dBTP") + " holds the output "
               + oneDecimal (match.limitedByTruePeakLu, false) + " LU below the input's loudness (" + passesText (match.passes) + ")\n";
    if (match.clamped)
        return "  outGain " + gain + ", the end of its range: " + signedFigure (output.integratedLufs - input.integratedLufs, " LU")
               + " from the input's loudness (" + passesText (match.passes) + ")\n";
    return "  outGain " + gain + " matches the input's loudness (" + passesText (match.passes) + ")\n";
}

juce::String gainChangeLine (const std::optional<GainChange>& change)
{
    // An empty optional means no analysis frame was taken, so there are no gain figures to print.
    if (! change)
        return "  gain change n/a: the file is too short for an analysis frame\n";
    return "  gain change " + signedFigure (change->meanDb, " dB") + " on average, largest cut " + signedFigure (change->largestCutDb, " dB")
           + ", largest lift " + signedFigure (change->largestLiftDb, " dB") + "\n";
}

juce::String clippingLine (juce::int64 clipped, int bits)
{
    return "  " + juce::String (clipped) + (clipped == 1 ? " sample" : " samples") + " clipped at " + juce::String (bits)
           + " bits: lower outGain, or write 32-bit float\n";
}

// A JSON number, or NaN for null.
double numberOf (const juce::var& value)
{
    // juce::var stores numbers as int, int64 or double. Anything else, such as the void of a
    // missing property, becomes NaN, so figure prints "n/a" and tests like clipped > 0 come out
    // false.
    return value.isDouble() || value.isInt() || value.isInt64() ? (double) value : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

juce::String describeRender (const RenderedFile& file, const juce::File& input, const juce::File& output)
{
    const auto& in = file.input.loudness;
    const auto& out = file.output.loudness;

    juce::String text;
    // The sample rate prints with no decimals and the length with two, for example "44100 Hz, 2
    // channels, 12.34 s".
    text << input.getFileName() << " -> " << output.getFileName() << ": " << juce::String (file.sampleRate, 0) << " Hz, "
         << file.channels << (file.channels == 1 ? " channel, " : " channels, ") << juce::String (file.seconds(), 2) << " s\n";
    // The header row leaves the name cell empty and uses the same widths, so each label sits above
    // its figures.
    text << row ("", "input", "output", "change");
    text << row ("loudness", figure (in.integratedLufs, " LUFS"), figure (out.integratedLufs, " LUFS"),
                 signedFigure (out.integratedLufs - in.integratedLufs, " LU"));
    text << row ("range", figure (in.rangeLu, " LU"), figure (out.rangeLu, " LU"), signedFigure (out.rangeLu - in.rangeLu, " LU"));
    text << row ("true peak", figure (in.truePeakDbtp, " dBTP"), figure (out.truePeakDbtp, " dBTP"),
                 signedFigure (out.truePeakDbtp - in.truePeakDbtp, " dB"));
    // Only the input's tooShort flag is checked here; the rest of the note is the text of
    // tooShortForLoudness.
    if (in.tooShort)
        text << "  no loudness: the file is " << tooShortForLoudness << "\n";
    text << gainChangeLine (file.gainChange);
    if (file.clippedSamples > 0)
        text << clippingLine (file.clippedSamples, file.bits);
    if (file.match)
        text << matchLine (*file.match, in, out);
    return text;
}

void BatchSummary::add (const juce::var& entry)
{
    const auto name = juce::File (entry["inputFile"].toString()).getFileName();
    // A failure row has only two cells. table() tells it apart by that count and prints the error
    // after the name instead of the number columns.
    if (entry.hasProperty ("error"))
    {
        rows.push_back ({ name, "failed: " + entry["error"].toString() });
        return;
    }

    juce::StringArray notes;
    // A note is added only when its field is present and above zero, because NaN > 0 is false. The
    // clipped count is cut to a whole number before printing.
    if (const auto clipped = numberOf (entry["output"]["clippedSamples"]); clipped > 0)
        notes.add (juce::String ((juce::int64) clipped) + " clipped");
    if (const auto limited = numberOf (entry["loudnessMatch"]["limitedByTruePeak"]); limited > 0)
        notes.add ("true peak holds it " + oneDecimal (limited, false) + " LU low");
    if (entry["input"].hasProperty ("loudnessNotMeasured"))
        notes.add ("no loudness: " + entry["input"]["loudnessNotMeasured"].toString());

    // The six cells are name, LUFS in, LUFS out, dBTP out, mean gain change and notes, in the same
    // order as the header in table().
    rows.push_back ({ name, figure (numberOf (entry["input"]["integratedLufs"])), figure (numberOf (entry["output"]["integratedLufs"])),
                      figure (numberOf (entry["output"]["truePeakDbtp"])), signedFigure (numberOf (entry["gainChange"]["meanDb"]), ""),
                      notes.joinIntoString ("; ") });
}

juce::String BatchSummary::table() const
{
    // Starts at 4, the length of the "file" header, because the header is not one of the rows; it
    // then widens to the longest name.
    auto nameWidth = 4;
    for (const auto& r : rows)
        nameWidth = std::max (nameWidth, r[0].length());

    auto line = [nameWidth] (const juce::StringArray& cells) {
        auto text = cells[0].paddedRight (' ', nameWidth);
        if (cells.size() == 2)
            return text + "  " + cells[1] + "\n";
        // These widths match the header text: the 16-column cell fits "gain change dB", which is
        // 14 characters.
        text << padded (cells[1], 10) << padded (cells[2], 10) << padded (cells[3], 12) << padded (cells[4], 16);
        // Notes are printed only when there are some, so rows without notes end with no trailing
        // spaces.
        if (cells[5].isNotEmpty())
            text << "  " << cells[5];
        return text + "\n";
    };

    // The header passes through the same lambda as the rows, with an empty notes cell, so it lines
    // up with them.
    auto text = line ({ "file", "LUFS in", "LUFS out", "dBTP out", "gain change dB", "" });
    for (const auto& r : rows)
        text << line (r);
    return text;
}
} // namespace tessival::render
