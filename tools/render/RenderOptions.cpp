/*
 * Turns the command line into RenderOptions. parseCommandLine walks the arguments once. Each
 * option pulls its value through next(), unknown dashed arguments throw, and the rest collect as
 * positionals. It then picks a mode: --make-demo returns at once, --merge-reports takes the
 * positionals as report files, and otherwise takePositional reads one input and output or many
 * inputs for -o DIR. Every problem is raised as UsageError, which main turns into exit status 2.
 */
#include "RenderOptions.h"

#include <set>
#include <thread>

namespace tessival::render
{
namespace
{
// The three curves map to indices 0, 1 and 2; any other name is refused.
int curveIndexOf (const juce::String& name)
{
    if (name == "main") return 0;
    if (name == "mid") return 1;
    if (name == "side") return 2;
    throw UsageError ("unknown curve \"" + name.toStdString() + "\" (use main, mid or side)");
}

// Splits at the first '=' only, so "main=0:0,1:1" gives curve 0 and text "0:0,1:1"; later '=' stay
// in the text.
CurveOption curveOption (const juce::String& value, const char* option)
{
    if (! value.containsChar ('='))
        throw UsageError (std::string (option) + " needs main|mid|side=...");
    return { curveIndexOf (value.upToFirstOccurrenceOf ("=", false, false).trim()),
             value.fromFirstOccurrenceOf ("=", false, false).trim() };
}

// Digits only, so a sign, space or decimal point is refused along with anything out of range;
// "--block 0" fails the lowest bound of 1.
int wholeNumber (const juce::String& value, const char* option, const char* unit, int lowest, int highest)
{
    const auto number = value.getIntValue();
    if (value.isEmpty() || ! value.containsOnly ("0123456789") || number < lowest || number > highest)
        throw UsageError (std::string (option) + " must be a whole number" + unit + " in " + std::to_string (lowest) + " .. "
                          + std::to_string (highest) + ", got " + value.toStdString());
    return number;
}

// Relative names resolve against the current working directory.
juce::File fileArgument (const juce::String& value)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (value);
}

// A batch writes one file per input: options naming a single file of their own have no place.
void checkBatch (const RenderOptions& options)
{
    // --analysis, --plot, --state-out and --preset-out each name one file, which a batch of many
    // outputs cannot share.
    for (const auto& [file, option] : { std::pair { options.analysisCsv, "--analysis" }, std::pair { options.plot, "--plot" },
                                        std::pair { options.stateOut, "--state-out" },
                                        std::pair { options.presetOut, "--preset-out" } })
        if (file != juce::File())
            throw UsageError (std::string (option) + " writes one file and takes one INPUT, not -o DIR");

    // Outputs compare by full path. Inputs x.flac and x.wav in different folders both map to
    // DIR/x.wav and are refused; so is an input already at DIR/x.wav.
    std::set<juce::String> outputs;
    for (const auto& input : options.inputs)
    {
        const auto output = options.outputFor (input);
        if (output == input)
            throw UsageError ("-o DIR would overwrite the input " + input.getFullPathName().toStdString());
        if (! outputs.insert (output.getFullPathName()).second)
            throw UsageError ("two inputs would both be written to " + output.getFullPathName().toStdString());
    }
}

// A batch needs at least one input; a single render needs exactly INPUT and OUTPUT.
void takePositional (RenderOptions& options, const juce::StringArray& positional)
{
    if (options.isBatch())
    {
        if (positional.isEmpty())
            throw UsageError ("expected at least one INPUT before -o DIR (see --help)");
        for (const auto& name : positional)
            options.inputs.push_back (fileArgument (name));
        checkBatch (options);
        return;
    }

    if (positional.size() != 2)
        throw UsageError ("expected INPUT and OUTPUT, or INPUT... -o DIR (see --help)");
    options.inputs = { fileArgument (positional[0]) };
    options.output = fileArgument (positional[1]);
    if (options.inputs.front() == options.output)
        throw UsageError ("OUTPUT must not be the INPUT file");
}
} // namespace

juce::File RenderOptions::outputFor (const juce::File& input) const
{
    // DIR/<name without extension>.wav, whatever the input's format.
    return isBatch() ? outputDir.getChildFile (input.getFileNameWithoutExtension() + ".wav") : output;
}

int RenderOptions::jobsToRun() const
{
    // Zero jobs means one per core, at least 1 since hardware_concurrency may report 0. The result
    // is capped at the input count: 8 cores and 3 inputs give 3.
    const auto wanted = jobs > 0 ? jobs : (int) std::max (1u, std::thread::hardware_concurrency());
    return std::clamp (wanted, 1, std::max (1, (int) inputs.size()));
}

juce::String usageText (const juce::String& parameters)
{
    return "usage: tessival-render [options] INPUT OUTPUT\n"
           "       tessival-render [options] INPUT... -o DIR   (each INPUT to DIR/<name>.wav, same settings)\n"
           "       tessival-render --merge-reports MERGED.json REPORT.json...   (one report and summary of many runs)\n"
           "  --preset FILE            apply a preset (snapshot XML) first\n"
           "  --preset-out FILE        save the settings as a preset file after the render\n"
           "  --state-in FILE          restore a host chunk; --state-out FILE saves one after the render\n"
           "  --set ID=VALUE           set a parameter (plain value; choices by index or text), repeatable\n"
           "  --curve CURVE=x:y,...    set a curve (CURVE is main, mid or side)\n"
           "  --segments CURVE=0101    straight (1) or spline (0) per segment of that curve\n"
           "  --sidechain FILE         feed the sidechain bus from FILE\n"
           "  --layout NAME            mono, stereo, lcr, quad, 5.0, 5.1, 6.0, 6.1, 7.0, 7.1, 7.1.2, 7.1.4, ...\n"
           "  --block N                host block size (default 512)\n"
           "  --bits 16|24|32          output WAV sample format (default 32-bit float)\n"
           "  --latency-comp on|off    align the output with the input (default on)\n"
           "  --match-loudness         set outGain so that the output's integrated loudness is the input's\n"
           "  --true-peak-max DBTP     with --match-loudness: keep the output's true peak at or below DBTP (default -1)\n"
           "  --jobs N                 with -o DIR: render N files at once (default: one per core)\n"
           "  --analysis FILE.csv      every analysis frame, one row each: its time, then the exact values\n"
           "  --report [FILE.json]     JSON report (levels, loudness, gain change, settings) to FILE.json, or to stdout\n"
           "  --plot FILE.png          curves, level histogram, levels and gain change over time\n"
           "  --make-demo FILE         write the ten-second demo signal to FILE and exit\n"
           "parameters for --set:\n"
           + parameters;
}

RenderOptions parseCommandLine (const juce::StringArray& args)
{
    RenderOptions options;
    options.arguments = args;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Advances i past the value, so the value is never read as an option or positional; a
        // trailing option without one throws.
        auto next = [&]() -> juce::String {
            if (i + 1 >= args.size())
                throw UsageError (arg.toStdString() + " needs a value");
            return args[++i];
        };

        if (arg == "--preset") options.preset = fileArgument (next());
        else if (arg == "--preset-out") options.presetOut = fileArgument (next());
        else if (arg == "--state-in") options.stateIn = fileArgument (next());
        else if (arg == "--state-out") options.stateOut = fileArgument (next());
        else if (arg == "--sidechain") options.sidechain = fileArgument (next());
        else if (arg == "--analysis") options.analysisCsv = fileArgument (next());
        else if (arg == "--plot") options.plot = fileArgument (next());
        else if (arg == "--make-demo") options.makeDemo = fileArgument (next());
        else if (arg == "-o") options.outputDir = fileArgument (next());
        else if (arg == "--match-loudness") options.matchLoudness = true;
        else if (arg == "--merge-reports") options.mergedReport = fileArgument (next());
        else if (arg == workerOption)
        {
            // Two values follow: the input index, checked once inputs are known, and the result
            // file.
            options.workerIndex = next().getIntValue();
            options.workerResult = fileArgument (next());
        }
        else if (arg == "--jobs")
        {
            options.jobs = wholeNumber (next(), "--jobs", "", 1, 256);
        }
        else if (arg == "--true-peak-max")
        {
            const auto value = next();
            options.truePeakMaxDbtp = value.getDoubleValue();
            // Only digits, signs and a point pass, in -60 .. 6 dBTP; the range check uses the
            // parsed value.
            if (value.trim().isEmpty() || ! value.containsOnly ("0123456789+-.") || options.truePeakMaxDbtp < -60.0 || options.truePeakMaxDbtp > 6.0)
                throw UsageError ("--true-peak-max must be a number of dBTP in -60 .. 6, got " + value.toStdString());
        }
        else if (arg == "--layout") options.layout = next().trim().toLowerCase();
        else if (arg == "--report")
        {
            // The file is optional; a following argument is the report's only when it names a .json file.
            if (i + 1 < args.size() && args[i + 1].endsWithIgnoreCase (".json"))
                options.report = fileArgument (next());
            else
                options.report = juce::File();
        }
        else if (arg == "--set")
        {
            // Split at the first '=' with both sides trimmed; settings keep their command-line
            // order, which is the order they are applied.
            const auto setting = next();
            if (! setting.containsChar ('='))
                throw UsageError ("--set needs ID=VALUE, got \"" + setting.toStdString() + "\"");
            options.parameterSettings.emplace_back (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                                    setting.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--curve") options.curves.push_back (curveOption (next(), "--curve"));
        else if (arg == "--segments") options.segments.push_back (curveOption (next(), "--segments"));
        else if (arg == "--block")
        {
            options.blockSize = wholeNumber (next(), "--block", " of samples", 1, 65536);
        }
        else if (arg == "--bits")
        {
            const auto value = next();
            // The string itself is checked, so "024" or "24.0" is refused even though it parses to
            // 24.
            options.bits = value.getIntValue();
            if (value != "16" && value != "24" && value != "32")
                throw UsageError ("--bits must be 16, 24 or 32, got " + value.toStdString());
        }
        else if (arg == "--latency-comp")
        {
            const auto value = next();
            if (value != "on" && value != "off")
                throw UsageError ("--latency-comp must be on or off, got " + value.toStdString());
            options.latencyCompensation = value == "on";
        }
        else if (arg.startsWith ("-") && arg != "-")
            throw UsageError ("unknown option " + arg.toStdString());
        else
            positional.add (arg);
    }

    // The demo needs no input, so the positionals are not checked.
    if (options.makeDemo != juce::File())
        return options;
    if (options.mergedReport != juce::File())
    {
        if (positional.isEmpty())
            throw UsageError ("--merge-reports needs the report files to merge after MERGED.json");
        for (const auto& name : positional)
            options.inputs.push_back (fileArgument (name));
        return options;
    }

    // Everything except demo and merge needs input and output positionals.
    takePositional (options, positional);
    // The cast makes a negative index huge, so it is refused as well.
    if (options.isWorker() && (size_t) options.workerIndex >= options.inputs.size())
        throw UsageError ("no input at index " + std::to_string (options.workerIndex));
    return options;
}
} // namespace tessival::render
