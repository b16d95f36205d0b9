// Prints what TessivalAudioProcessor::processBlock costs per host sample frame: a baseline, then
// rows that each change one thing (layout, asymmetric mode, mid/side stage, curve nodes,
// oversampling, block size). A benchmark, not a test: it reports numbers and never judges them,
// so a slow or busy machine only prints slower rows.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
    #include <x86intrin.h>
#endif

#include <juce_events/juce_events.h>

#include "processor/ParameterIds.h"
#include "processor/TessivalAudioProcessor.h"

using namespace tessival;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxChannels = 6; // 5.1, the widest layout measured

#if defined(__x86_64__) || defined(__i386__)
constexpr bool haveCycleCounter = true;
std::uint64_t readCycles() noexcept { return __rdtsc(); }
#else
constexpr bool haveCycleCounter = false;
std::uint64_t readCycles() noexcept { return 0; }
#endif

enum class Layout
{
    mono,
    stereo,
    surround51
};

const char* layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::mono: return "mono";
        case Layout::stereo: return "stereo";
        case Layout::surround51: return "5.1";
    }
    return "?";
}

juce::AudioChannelSet channelSetOf (Layout layout)
{
    switch (layout)
    {
        case Layout::mono: return juce::AudioChannelSet::mono();
        case Layout::stereo: return juce::AudioChannelSet::stereo();
        case Layout::surround51: return juce::AudioChannelSet::create5point1();
    }
    return juce::AudioChannelSet::stereo();
}

struct Config
{
    std::string name;
    Layout layout = Layout::stereo;
    bool asymmetric = false;
    bool midSide = false;
    int nodes = 8;
    int oversamplingIndex = 0; // 0..3 = 1x, 2x, 4x, 8x
    int blockSize = 512;
    bool denormalInput = false; // the signal scaled into the denormal range: must cost no more

    int oversamplingFactor() const { return 1 << oversamplingIndex; }
};

// Each row differs from the baseline in one dimension only, so a row's cost minus the
// baseline's is what that dimension adds.
std::vector<Config> makeConfigs()
{
    const Config baseline { "baseline" };
    std::vector<Config> configs { baseline };
    auto vary = [&] (const char* name, auto change)
    {
        auto c = baseline;
        c.name = name;
        change (c);
        configs.push_back (c);
    };
    vary ("mono", [] (Config& c) { c.layout = Layout::mono; });
    vary ("5.1", [] (Config& c) { c.layout = Layout::surround51; });
    vary ("asym", [] (Config& c) { c.asymmetric = true; });
    vary ("mid/side", [] (Config& c) { c.midSide = true; });
    vary ("nodes 2", [] (Config& c) { c.nodes = 2; });
    vary ("nodes 32", [] (Config& c) { c.nodes = 32; });
    vary ("os 2x", [] (Config& c) { c.oversamplingIndex = 1; });
    vary ("os 4x", [] (Config& c) { c.oversamplingIndex = 2; });
    vary ("os 8x", [] (Config& c) { c.oversamplingIndex = 3; });
    vary ("block 64", [] (Config& c) { c.blockSize = 64; });
    vary ("denormals", [] (Config& c) { c.denormalInput = true; });
    return configs;
}

// A 2:1 compressor above -40 dB, sampled at evenly spaced nodes, so more nodes change the
// segment search and not the gain the signal receives.
float compressorOutputDb (float x) { return x <= -40.0f ? x : -40.0f + (x + 40.0f) * 0.5f; }

void compressorCurve (int count, std::vector<CurveNode>& nodes, SegmentKinds& kinds)
{
    nodes.clear();
    for (int i = 0; i < count; ++i)
    {
        const auto x = -90.0f + 90.0f * (float) i / (float) (count - 1);
        nodes.push_back ({ x, compressorOutputDb (x) });
    }
    kinds.assign ((std::size_t) count - 1, 0);
    kinds[kinds.size() / 2] = 1; // one straight segment, so both evaluation branches are paid for
}

// Seeded noise under a slow level swell between -50 and -10 dBFS: the detector then walks
// across the curve's knee instead of sitting on one segment, and every run hears the same signal.
juce::AudioBuffer<float> makeSignal (int frames)
{
    juce::AudioBuffer<float> signal (maxChannels, frames);
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        auto state = 0x9E3779B9u * (std::uint32_t) (ch + 1);
        auto* out = signal.getWritePointer (ch);
        for (int i = 0; i < frames; ++i)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const auto noise = (float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
            const auto t = (double) i / sampleRate;
            const auto levelDb = -30.0 + 20.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.37 * t + 0.9 * ch);
            out[i] = noise * (float) juce::Decibels::decibelsToGain (levelDb);
        }
    }
    return signal;
}

struct PassCost
{
    double nanoseconds = 0.0;
    double cycles = 0.0;
};

class Runner
{
public:
    explicit Runner (Config c) : config (std::move (c)) {}

    // Empty when the processor took the configuration; otherwise why it did not.
    std::string setUp()
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses = { channelSetOf (config.layout), juce::AudioChannelSet::disabled() };
        buses.outputBuses = { channelSetOf (config.layout) };
        if (! processor.setBusesLayout (buses))
            return "layout refused";

        setParameter (ParamIds::asymMode, config.asymmetric ? 1.0f : 0.0f);
        setParameter (ParamIds::oversampling, (float) config.oversamplingIndex);

        std::vector<CurveNode> nodes;
        SegmentKinds kinds;
        compressorCurve (config.nodes, nodes, kinds);
        if (! processor.setCurve (mainCurve, nodes, kinds, false))
            return "main curve refused";

        // Three nodes is the fewest that makes the mid/side stage run at all.
        if (config.midSide
            && ! processor.setCurve (midCurve, { { -90.0f, -90.0f }, { -30.0f, -30.0f }, { 0.0f, -12.0f } }, { 0, 0 }, false))
            return "mid curve refused";

        processor.prepareToPlay (sampleRate, config.blockSize);

        // Read back what the audio thread will see: a row that silently measured the default
        // configuration would be worse than a missing row.
        if (processor.getMainBusNumOutputChannels() != channelSetOf (config.layout).size())
            return "channel count differs after prepare";
        if (processor.cachedParameters().oversamplingIndex.load() != config.oversamplingIndex)
            return "oversampling not applied";
        if ((processor.parameters.getRawParameterValue (ParamIds::asymMode)->load() > 0.5f) != config.asymmetric)
            return "asymmetric mode not applied";
        if (const auto mid = processor.curves().curve (midCurve); (mid != nullptr && mid->numNodes() >= 3) != config.midSide)
            return "mid/side stage state differs";
        return {};
    }

    int channels() const { return processor.getMainBusNumOutputChannels(); }

    PassCost pass (const juce::AudioBuffer<float>& signal, juce::AudioBuffer<float>& work)
    {
        const auto frames = signal.getNumSamples();
        const auto numChannels = channels();
        // The input is refreshed outside the timed region so every pass processes the same audio.
        for (int ch = 0; ch < numChannels; ++ch)
            work.copyFrom (ch, 0, signal, ch, 0, frames);

        auto* const* channelData = work.getArrayOfWritePointers();
        const auto startTime = std::chrono::steady_clock::now();
        const auto startCycles = readCycles();
        for (int start = 0; start < frames; start += config.blockSize)
        {
            const auto n = std::min (config.blockSize, frames - start);
            // A view over the work buffer (no allocation), processed in place as a host would.
            juce::AudioBuffer<float> block (channelData, numChannels, start, n);
            processor.processBlock (block, midi);
        }
        const auto stopCycles = readCycles();
        const auto stopTime = std::chrono::steady_clock::now();

        return { std::chrono::duration<double, std::nano> (stopTime - startTime).count(), (double) (stopCycles - startCycles) };
    }

    const Config config;
    std::vector<PassCost> costs;

private:
    void setParameter (const char* id, float plain)
    {
        auto* param = processor.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }

    TessivalAudioProcessor processor;
    juce::MidiBuffer midi;
};

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

struct Result
{
    const Config* config = nullptr;
    int channels = 0;
    double nsPerFrame = 0.0;
    double cyclesPerFrame = 0.0;
    double realtimeMultiple = 0.0;
};

struct Options
{
    int rounds = 5;
    double seconds = 2.0;
    bool json = false;
    bool help = false;
    std::vector<std::string> only; // row names to run; empty runs every row
};

constexpr int maxRounds = 1000;
constexpr double maxSeconds = 120.0; // keeps the signal and work buffers within a few hundred MB

void printUsage()
{
    std::printf ("usage: tessival-bench [--rounds N] [--seconds S] [--only NAME]... [--json] [--help]\n"
                 "Measures TessivalAudioProcessor::processBlock at 48 kHz for a baseline (stereo, symmetric,\n"
                 "mid/side off, 8-node curve, 1x, block 512) and rows that vary one dimension each.\n"
                 "  --rounds N   timed passes per configuration, interleaved across configurations (default 5, 1..%d)\n"
                 "  --seconds S  length of the test signal in seconds (default 2, up to %g)\n"
                 "  --only NAME  run only the row NAME (repeatable), for profiling one configuration\n"
                 "  --json       print a JSON array instead of a table\n"
                 "  --help       print this text\n"
                 "Reported: medians over rounds of ns and TSC reference cycles per input sample frame, and the\n"
                 "multiple of real time (how many times faster than 48 kHz playback).\n",
                 maxRounds, maxSeconds);
}

// Returns an error message, or empty on success.
std::string parseOptions (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg (argv[i]);
        auto nextValue = [&] (std::string_view& value) -> bool
        {
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--json")
            options.json = true;
        else if (arg == "--rounds")
        {
            std::string_view value;
            if (! nextValue (value))
                return "--rounds needs a value";
            int rounds = 0;
            const auto [end, ec] = std::from_chars (value.data(), value.data() + value.size(), rounds);
            if (ec != std::errc() || end != value.data() + value.size() || rounds < 1 || rounds > maxRounds)
                return "--rounds needs a whole number from 1 to " + std::to_string (maxRounds) + ", got '" + std::string (value) + "'";
            options.rounds = rounds;
        }
        else if (arg == "--only")
        {
            std::string_view value;
            if (! nextValue (value))
                return "--only needs a row name";
            options.only.emplace_back (value);
        }
        else if (arg == "--seconds")
        {
            std::string_view value;
            if (! nextValue (value))
                return "--seconds needs a value";
            double seconds = 0.0;
            const auto [end, ec] = std::from_chars (value.data(), value.data() + value.size(), seconds);
            if (ec != std::errc() || end != value.data() + value.size() || ! std::isfinite (seconds)
                || seconds * sampleRate < 1.0 || seconds > maxSeconds)
                return "--seconds needs a number above 0 and at most " + juce::String (maxSeconds).toStdString() + ", got '"
                     + std::string (value) + "'";
            options.seconds = seconds;
        }
        else
            return "unknown option '" + std::string (arg) + "' (try --help)";
    }
    return {};
}

std::string jsonString (const std::string& s)
{
    std::string out = "\"";
    for (const auto c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void printJson (const std::vector<Result>& results)
{
    std::printf ("[\n");
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        const auto& r = results[i];
        const auto& c = *r.config;
        std::printf ("  {\"name\": %s, \"layout\": %s, \"channels\": %d, \"asym\": %s, \"midSide\": %s, \"nodes\": %d, "
                     "\"oversampling\": %d, \"block\": %d, \"nsPerFrame\": %.3f, \"cyclesPerFrame\": ",
                     jsonString (c.name).c_str(), jsonString (layoutName (c.layout)).c_str(), r.channels,
                     c.asymmetric ? "true" : "false", c.midSide ? "true" : "false", c.nodes, c.oversamplingFactor(),
                     c.blockSize, r.nsPerFrame);
        if (haveCycleCounter)
            std::printf ("%.2f", r.cyclesPerFrame);
        else
            std::printf ("null");
        std::printf (", \"realtimeMultiple\": %.2f}%s\n", r.realtimeMultiple, i + 1 < results.size() ? "," : "");
    }
    std::printf ("]\n");
}

void printTable (const std::vector<Result>& results, const Options& options, int frames)
{
    std::printf ("Tessival processBlock cost at 48 kHz: %g s signal (%d frames), median of %d round%s\n", options.seconds,
                 frames, options.rounds, options.rounds == 1 ? "" : "s");
    std::printf ("per frame = per host sample index, all channels together; cycles are TSC reference cycles (rdtsc),\n"
                 "not core clock cycles; xRT = how many times faster than real time\n\n");
    std::printf ("%-10s %-7s %3s %-5s %-4s %5s %3s %5s %11s %12s %9s\n", "name", "layout", "ch", "asym", "m/s", "nodes",
                 "os", "block", "ns/frame", "cycles/frame", "xRT");
    for (const auto& r : results)
    {
        const auto& c = *r.config;
        char cycles[32];
        if (haveCycleCounter)
            std::snprintf (cycles, sizeof (cycles), "%12.1f", r.cyclesPerFrame);
        else
            std::snprintf (cycles, sizeof (cycles), "%12s", "n/a");
        std::printf ("%-10s %-7s %3d %-5s %-4s %5d %2dx %5d %11.1f %s %8.1fx\n", c.name.c_str(), layoutName (c.layout),
                     r.channels, c.asymmetric ? "on" : "off", c.midSide ? "on" : "off", c.nodes, c.oversamplingFactor(),
                     c.blockSize, r.nsPerFrame, cycles, r.realtimeMultiple);
    }
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (const auto error = parseOptions (argc, argv, options); ! error.empty())
    {
        std::fprintf (stderr, "tessival-bench: %s\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        printUsage();
        return 0;
    }

    // The processor relies on JUCE's message-thread facilities; this thread is the message thread.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto frames = std::max (1, (int) std::lround (options.seconds * sampleRate));
    const auto signal = makeSignal (frames);
    auto denormalSignal = signal;
    denormalSignal.applyGain (1e-36f); // -50 .. -10 dBFS becomes 1e-39 .. 1e-37: below the smallest normal float
    juce::AudioBuffer<float> work (maxChannels, frames);

    const auto configs = makeConfigs();
    std::vector<std::unique_ptr<Runner>> runners;
    bool anySkipped = false;
    for (const auto& config : configs)
    {
        if (! options.only.empty() && std::find (options.only.begin(), options.only.end(), config.name) == options.only.end())
            continue;
        auto runner = std::make_unique<Runner> (config);
        if (const auto why = runner->setUp(); ! why.empty())
        {
            std::fprintf (stderr, "tessival-bench: skipped '%s': %s\n", config.name.c_str(), why.c_str());
            anySkipped = true;
            continue;
        }
        runner->pass (config.denormalInput ? denormalSignal : signal, work); // warm-up: caches, branch predictors, followers settled
        runners.push_back (std::move (runner));
    }

    // Rotating the order each round spreads slow phases of the machine (frequency changes,
    // other load) across all configurations instead of letting them land on one.
    const auto count = runners.size();
    for (int round = 0; round < options.rounds; ++round)
        for (std::size_t k = 0; k < count; ++k)
        {
            auto& runner = *runners[(k + (std::size_t) round) % count];
            runner.costs.push_back (runner.pass (runner.config.denormalInput ? denormalSignal : signal, work));
        }

    std::vector<Result> results;
    for (const auto& runner : runners)
    {
        std::vector<double> ns, cycles;
        for (const auto& cost : runner->costs)
        {
            ns.push_back (cost.nanoseconds / frames);
            cycles.push_back (cost.cycles / frames);
        }
        Result r;
        r.config = &runner->config;
        r.channels = runner->channels();
        r.nsPerFrame = median (ns);
        r.cyclesPerFrame = median (cycles);
        r.realtimeMultiple = r.nsPerFrame > 0.0 ? (1.0e9 / sampleRate) / r.nsPerFrame : 0.0;
        results.push_back (r);
    }

    if (options.json)
        printJson (results);
    else
        printTable (results, options, frames);

    return anySkipped ? 1 : 0;
}
