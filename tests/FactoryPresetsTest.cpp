// The presets Tessival ships are compiled in: listed wherever the plug-in runs, never written
// over, and each doing what its name says, not something else besides.
#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "gl/CurveViewWindow.h"
#include "model/FactoryPresets.h"
#include "processor/ParameterIds.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
// The source tree's presets folder, found through the compile-time TESSIVAL_SOURCE_DIR; the
// compiled presets are checked against the files kept here.
const auto presetsFolder = juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("presets");

// Gives each test an empty folder of its own: createTempFile picks a fresh path, the constructor
// makes it a directory, and the destructor deletes it with everything written into it. The member
// is initialised before the constructor body runs, so createDirectory acts on that path.
class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    const juce::File folder = juce::File::createTempFile ("tessival-factory");
};

std::vector<juce::String> namesOf (const std::vector<PresetEntry>& entries)
{
    // Joins each entry's name and factory flag into one string, so a single vector comparison
    // checks the order and which entries are factory ones.
    std::vector<juce::String> names;
    for (const auto& entry : entries)
        names.push_back (entry.name + (entry.factory ? " (factory)" : ""));
    return names;
}

// Pink noise (Paul Kellet's refined filter over white noise), left and right independent,
// scaled to `rmsDbfs`.
juce::AudioBuffer<float> pinkNoise (int samples, float rmsDbfs)
{
    // A fixed seed makes the noise, and so every measured level, the same on each run. Both
    // channels draw from one generator in turn, so the right channel continues the sequence rather
    // than repeating the left.
    juce::Random random (3);
    juce::AudioBuffer<float> noise (2, samples);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The filter state starts from zero for each channel.
        double b[7] {};
        for (int i = 0; i < samples; ++i)
        {
            const auto white = random.nextDouble() * 2.0 - 1.0;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            noise.setSample (ch, i, (float) (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362));
            // Set after the sum, so each sample carries the previous white value's term, a
            // one-sample delay.
            b[6] = white * 0.115926;
        }
    }
    // Combined RMS of both channels: the mean of the two squared levels, then the square root. The
    // gain then sets that level to rmsDbfs; at -60 dBFS it is 0.001 / rms.
    const auto rms = std::sqrt ((juce::square (noise.getRMSLevel (0, 0, samples)) + juce::square (noise.getRMSLevel (1, 0, samples))) / 2.0f);
    noise.applyGain (juce::Decibels::decibelsToGain (rmsDbfs) / rms);
    return noise;
}

// Mean power over every channel from `start` to the end, in dB. Starting later leaves out the
// settling at the head. A constant 0.1 gives 10 * log10 (0.01) = -20 dB.
double rmsDb (const juce::AudioBuffer<float>& audio, int start)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start; i < audio.getNumSamples(); ++i)
            sum += juce::square ((double) audio.getSample (ch, i));
    return 10.0 * std::log10 (sum / (audio.getNumChannels() * (audio.getNumSamples() - start)));
}

float plain (TessivalAudioProcessor& p, const char* id)
{
    // Reads the normalised value and maps it back through the parameter's range, so tests compare
    // values in the parameter's own units, such as percent for the mix and dB for the output gain.
    auto* parameter = p.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace

TEST (FactoryPresets, AreCompiledInAsThePresetsFolderHoldsThem)
{
    PresetLibrary files;
    files.setPresetFolder (presetsFolder);
    const auto listed = files.listPresets();
    const auto names = factorypresets::names();
    // Exactly seven compiled presets. The folder must list the same number, in the same order, and
    // each compiled tree must equal its file.
    ASSERT_EQ (names.size(), 7u);
    ASSERT_EQ (listed.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (names[i], listed[i].name);
        const auto compiled = factorypresets::read (factorypresets::idFor (names[i]));
        ASSERT_TRUE (compiled.isValid());
        EXPECT_TRUE (compiled.isEquivalentTo (PresetLibrary::readPresetFile (juce::File (listed[i].path))));
    }

    // Ids that must not resolve: the bare prefix, an unknown name, the right name in the wrong
    // case, and the right name without the prefix.
    for (const auto* id : { "factory:", "factory:Nothing", "factory:drum bus", "Drum Bus" })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (factorypresets::read (id).isValid());
        EXPECT_FALSE (PresetLibrary::presetExists (id));
    }
}

TEST (FactoryPresets, FollowTheUsersOwnPresetsAndGiveWayToOneOfTheSameName)
{
    TemporaryFolder user;
    PresetLibrary library;
    library.setPresetFolder (user.folder);
    // An empty user folder lists nothing of its own, yet the combined list still holds all seven
    // presets, each flagged as factory.
    EXPECT_TRUE (library.listPresets().empty());
    const auto alone = library.listPresetsAndFactory();
    ASSERT_EQ (alone.size(), 7u);
    EXPECT_TRUE (std::all_of (alone.begin(), alone.end(), [] (const PresetEntry& e) { return e.factory; }));

    // Two user presets with empty parameter trees. "drum bus" differs from a factory name only in
    // case.
    for (const auto* name : { "drum bus", "Alpha" })
        ASSERT_TRUE (PresetLibrary::writePresetFile (user.folder.getChildFile (juce::String (name) + ".tvpreset"), juce::ValueTree ("PARAMETERS")));
    // User presets come first in name order, then the factory ones. The factory "Drum Bus" is
    // gone, leaving six, because the user's "drum bus" takes its place despite the case
    // difference.
    EXPECT_EQ (namesOf (library.listPresetsAndFactory()),
               (std::vector<juce::String> { "Alpha", "drum bus", "Bus Glue (factory)", "Drum Gate (factory)", "Parallel Crush (factory)",
                                            "Side Tamer (factory)", "Upward Lift (factory)", "Vocal Leveller (factory)" }));
}

TEST (FactoryPresets, LoadAsTheirFilesDoAndAreNeverWrittenOrDeleted)
{
    TemporaryFolder user;
    TessivalAudioProcessor fromFactory, fromFile;
    // Only this processor gets the temporary user folder, so any write it attempted would land
    // there and show up in the file count below.
    fromFactory.presets().library().setPresetFolder (user.folder);
    ASSERT_TRUE (fromFactory.presets().loadPresetFile ("factory:Drum Bus"));
    ASSERT_TRUE (fromFile.presets().loadPresetFile (presetsFolder.getChildFile ("Drum Bus.tvpreset").getFullPathName()));
    // Loading by factory id and loading the shipped file must give the same spline tree and the
    // same value for every listened parameter.
    EXPECT_TRUE (fromFactory.state().captureState (false).getChildWithName ("Spline").isEquivalentTo (
        fromFile.state().captureState (false).getChildWithName ("Spline")));
    for (const auto* id : ParamIds::listened)
        EXPECT_EQ (plain (fromFactory, id), plain (fromFile, id)) << id;

    auto& state = fromFactory.state();
    // The slot keeps the prefixed id, while the display name drops the prefix. A freshly loaded
    // preset counts as unmodified.
    EXPECT_EQ (state.slotIdentity (state.activeSlot()).presetId, "factory:Drum Bus");
    EXPECT_EQ (state.getPresetDisplayName(), "Drum Bus");
    EXPECT_FALSE (state.isPresetModified());

    // Factory presets refuse to be saved over or deleted. A failed load of an unknown id leaves
    // the loaded preset and its name in place.
    EXPECT_FALSE (fromFactory.presets().savePresetFile ("factory:Drum Bus"));
    EXPECT_FALSE (fromFactory.presets().deletePresetFile ("factory:Drum Bus"));
    EXPECT_FALSE (fromFactory.presets().loadPresetFile ("factory:Nothing"));
    EXPECT_EQ (state.getPresetDisplayName(), "Drum Bus");
    EXPECT_EQ (user.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A session saved with a factory preset reopens naming it.
    juce::MemoryBlock chunk;
    // Round trip through the host state chunk into a new processor that has no user folder set.
    fromFactory.getStateInformation (chunk);
    TessivalAudioProcessor reopened;
    ASSERT_TRUE (reopened.state().setStateInformation (chunk.getData(), (int) chunk.getSize()));
    EXPECT_EQ (reopened.state().getPresetDisplayName(), "Drum Bus");
}

// Pink noise 60 dB down, under every preset's working range: what comes out is what the output
// gain, the gain compensation and the mix give, unless the preset is meant for quiet material.
TEST (FactoryPresets, LeaveQuietMaterialAloneUnlessMadeForIt)
{
    constexpr double rate = 48000.0;
    // Three seconds at 48 kHz, 144000 samples per channel.
    const auto noise = pinkNoise ((int) rate * 3, -60.0f);
    for (const auto& name : factorypresets::names())
    {
        SCOPED_TRACE (name);
        ProcessorHarness h;
        ASSERT_TRUE (h.processor.presets().loadPresetFile (factorypresets::idFor (name)));
        h.processor.setRateAndBufferSizeDetails (rate, 512);
        h.prepare (rate, 512);
        const auto output = h.run (noise);
        // Measured from the one-second mark on, so attack and settling time do not count.
        const auto gainDb = rmsDb (output, (int) rate) - rmsDb (noise, (int) rate);

        // The mix is in percent; 100 gives a fully wet signal.
        const auto wet = plain (h.processor, ParamIds::mix) / 100.0;
        // The parameter counts as on above 0.5. When it is off, the compensation factor is unity.
        const auto compensation = plain (h.processor, ParamIds::gainCompEnable) > 0.5f
                                      ? juce::Decibels::decibelsToGain ((double) h.processor.curves().gainCompensationDb())
                                      : 1.0;
        // Wet signal times the compensation plus the dry part, then the output gain. For example,
        // mix 50 % and +6 dB of compensation (about 1.995) give 0.5 * 1.995 + 0.5 = 1.498, which
        // is about +3.5 dB before the output gain.
        const auto expectedDb = 20.0 * std::log10 (wet * compensation + 1.0 - wet) + plain (h.processor, ParamIds::outGain);
        // These two presets must move quiet material by more than 3 dB beyond the expected level:
        // up for one, down for the other. Every other preset must land within 0.5 dB of it.
        if (name == "Upward Lift")
            EXPECT_GT (gainDb, expectedDb + 3.0);
        else if (name == "Drum Gate")
            EXPECT_LT (gainDb, expectedDb - 3.0);
        else
            EXPECT_NEAR (gainDb, expectedDb, 0.5);
    }
}

// Every node can be taken with the pointer: none lies where the view never shows.
TEST (FactoryPresets, EveryNodeLiesWhereTheViewCanShowIt)
{
    for (const auto& name : factorypresets::names())
    {
        SCOPED_TRACE (name);
        const auto snapshot = factorypresets::read (factorypresets::idFor (name));
        for (const auto* curve : { "Spline", "SplineMid", "SplineSide" })
            for (const auto& node : snapshot.getChildWithName (curve))
            {
                const auto x = (float) node["x"], y = (float) node["y"];
                // A node at or right of the floor on x must not sit below the floor on y; nodes
                // left of the floor may sit anywhere.
                EXPECT_TRUE (x < ViewWindow::floorDb || y >= ViewWindow::floorDb) << curve << " node at " << x << ", " << y;
            }
    }
}
