/*
 * Builds the JSON report for one rendered file as a tree of juce::DynamicObject values, and writes
 * text files through a temporary file. makeReport records the file's format, the levels of its
 * input and output sides, their loudness difference, the loudness match when one ran, the
 * gain-change summary, latency and dropped frames. It then reads every ranged parameter and the
 * three curves from the session's processor. Each helper in the anonymous namespace builds one
 * sub-object, and number turns non-finite loudness figures into null.
 */
#include "RenderOutputs.h"

#include <cfloat>
#include "RenderOptions.h"

namespace tessival::render
{
namespace
{
// Not a number (a figure that could not be measured, or the minus infinity of silence): null.
juce::var number (double value)
{
    // JSON has no way to write NaN or infinity as a number, so such a figure becomes an empty var,
    // which is written as null.
    return std::isfinite (value) ? juce::var (value) : juce::var();
}

juce::var levelsOf (const SideFigures& side)
{
    // The var returned below takes the raw object and keeps it alive by reference count, so
    // nothing here deletes it.
    auto levels = new juce::DynamicObject();
    // Peak and RMS go in as they are; only the three loudness figures pass through number.
    levels->setProperty ("peakDbfs", side.peakDbfs);
    levels->setProperty ("rmsDbfs", side.rmsDbfs);
    levels->setProperty ("integratedLufs", number (side.loudness.integratedLufs));
    levels->setProperty ("loudnessRangeLu", number (side.loudness.rangeLu));
    levels->setProperty ("truePeakDbtp", number (side.loudness.truePeakDbtp));
    // A signal too short to measure loudness gets the reason text beside its null figures.
    if (side.loudness.tooShort)
        levels->setProperty ("loudnessNotMeasured", tooShortForLoudness);
    return levels;
}

juce::var loudnessChange (const LoudnessFigures& input, const LoudnessFigures& output)
{
    auto change = new juce::DynamicObject();
    // Each difference is output minus input, e.g. -14.2 out and -20.0 in give 5.8. When either
    // side is NaN or minus infinity, the difference is not finite and becomes null.
    change->setProperty ("integratedLu", number (output.integratedLufs - input.integratedLufs));
    change->setProperty ("loudnessRangeLu", number (output.rangeLu - input.rangeLu));
    change->setProperty ("truePeakDb", number (output.truePeakDbtp - input.truePeakDbtp));
    return change;
}

juce::var matchVar (const LoudnessMatch& match)
{
    auto object = new juce::DynamicObject();
    object->setProperty ("outGainDb", match.outGainDb);
    object->setProperty ("passes", match.passes);
    object->setProperty ("clamped", match.clamped);
    object->setProperty ("truePeakMaxDbtp", match.truePeakMaxDbtp);
    object->setProperty ("limitedByTruePeak", match.limitedByTruePeakLu);
    return object;
}

juce::var gainChangeVar (const RenderedFile& file)
{
    auto gain = new juce::DynamicObject();
    // With no gain-change summary, the three figures are null but frames is still written; minDb
    // carries the largest cut and maxDb the largest lift.
    gain->setProperty ("minDb", file.gainChange ? juce::var (file.gainChange->largestCutDb) : juce::var());
    gain->setProperty ("meanDb", file.gainChange ? juce::var (file.gainChange->meanDb) : juce::var());
    gain->setProperty ("maxDb", file.gainChange ? juce::var (file.gainChange->largestLiftDb) : juce::var());
    gain->setProperty ("frames", file.frames);
    return gain;
}

// A float parameter holds about FLT_DIG significant digits; past them is the noise of its
// normalised round trip (an RMS time of 5 reads back as 4.9999995). Choices and switches keep
// the texts a host shows.
juce::var settingVar (const juce::RangedAudioParameter& param)
{
    // Choice, bool and any other non-float parameter is reported as its display text.
    if (dynamic_cast<const juce::AudioParameterFloat*> (&param) == nullptr)
        return param.getCurrentValueAsText();

    char text[32];
    // Printing FLT_DIG significant digits rounds away the round-trip noise: 4.9999995 printed to 6
    // digits is "5", and strtod reads that back as 5.0.
    std::snprintf (text, sizeof (text), "%.*g", FLT_DIG, (double) param.convertFrom0to1 (param.getValue()));
    const auto value = std::strtod (text, nullptr);
    // A whole value below a billion in magnitude becomes an int, so the JSON shows 5 rather than
    // 5.0; the bound keeps the cast within int's range.
    if (value == std::floor (value) && std::abs (value) < 1.0e9)
        return (int) value;
    return value;
}

juce::var curveVar (TessivalAudioProcessor& processor, int index)
{
    // Each node becomes a two-element [x, y] array.
    juce::Array<juce::var> nodes;
    for (const auto& node : processor.getCurveNodes (index))
        nodes.add (juce::Array<juce::var> { node.x, node.y });
    juce::String segments;
    // One character per segment, with any nonzero kind written as 1, which is the same 0/1 text
    // that setCurve accepts for segments.
    for (auto kind : processor.getCurveSegmentKinds (index))
        segments << (kind != 0 ? "1" : "0");

    auto curve = new juce::DynamicObject();
    curve->setProperty ("nodes", nodes);
    curve->setProperty ("segLinear", segments);
    return curve;
}
} // namespace

void writeTextFile (const juce::File& file, const juce::String& text)
{
    // The text goes to a temporary file beside the target, and only a complete write then replaces
    // the target.
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithText (text) || ! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot write " + file.getFullPathName().toStdString());
}

juce::var makeReport (const RenderedFile& file, int blockSize)
{
    auto report = new juce::DynamicObject();
    report->setProperty ("sampleRate", file.sampleRate);
    report->setProperty ("channels", file.channels);
    report->setProperty ("seconds", file.seconds());
    report->setProperty ("blockSize", blockSize);
    report->setProperty ("input", levelsOf (file.input));
    // The bit depth and clipped-sample count are added to the output side's levels object, so they
    // sit beside its loudness figures.
    auto output = levelsOf (file.output);
    output.getDynamicObject()->setProperty ("bits", file.bits);
    output.getDynamicObject()->setProperty ("clippedSamples", file.clippedSamples);
    report->setProperty ("output", output);
    report->setProperty ("outputMinusInput", loudnessChange (file.input.loudness, file.output.loudness));
    if (file.match)
        report->setProperty ("loudnessMatch", matchVar (*file.match));
    report->setProperty ("gainChange", gainChangeVar (file));
    report->setProperty ("latencySamples", file.result.latencySamples);
    report->setProperty ("droppedFrames", file.result.droppedFrames);

    auto& processor = file.session->processor();
    auto settings = new juce::DynamicObject();
    // Each ranged parameter is keyed by its parameter ID; parameters that are not
    // RangedAudioParameter are left out.
    for (auto* param : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            settings->setProperty (ranged->getParameterID(), settingVar (*ranged));
    auto curves = new juce::DynamicObject();
    // The curves sit inside settings under one "curves" key, with main, mid and side as the keys.
    curves->setProperty ("main", curveVar (processor, mainCurve));
    curves->setProperty ("mid", curveVar (processor, midCurve));
    curves->setProperty ("side", curveVar (processor, sideCurve));
    settings->setProperty ("curves", curves);
    report->setProperty ("settings", settings);
    return report;
}
} // namespace tessival::render
