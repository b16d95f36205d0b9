// Preset files are the user's work: names must map to files predictably, loading must never
// touch the A/B slots, and no failure may cost an existing preset.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/resource.h>

#include "ProcessorHarness.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
// Each test gets a fresh processor whose preset library points at its own temporary folder, so
// saved presets never mix between tests or reach the user's real folder.
class Presets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary path is only chosen here. Tests that need the folder on disk before saving
        // create it themselves.
        folder = juce::File::createTempFile ("tessival-presets");
        p.presets().library().setPresetFolder (folder);
    }
    // Removes the folder with everything saved into it. Files a test places beside the folder,
    // such as the blocker file, are not covered and are deleted by that test.
    void TearDown() override { folder.getParentDirectory().getChildFile (folder.getFileName()).deleteRecursively(); }

    juce::File fileFor (const juce::String& name) { return p.presets().library().presetFileForName (name); }

    // Mirrors what a "save as" does: it writes the file, then ties the active slot to that path
    // and to the name the library derives from the file. A failed write returns before any
    // identity is set, which is what the failure tests check through the display name.
    bool saveAs (const juce::String& name)
    {
        const auto file = fileFor (name);
        if (! p.presets().savePresetFile (file.getFullPathName()))
            return false;
        p.state().setPresetIdentity (file.getFullPathName(), PresetLibrary::presetNameOf (file));
        return true;
    }

    // Returns the names in the order the library lists them, so tests can compare both content and
    // sorting.
    std::vector<juce::String> listedNames()
    {
        std::vector<juce::String> names;
        for (const auto& entry : p.presets().library().listPresets())
            names.push_back (entry.name);
        return names;
    }

    // Takes a plain value such as 11 ms and converts it to the host's 0..1 range, so values read
    // back with getRawParameterValue match the plain numbers.
    void turnAKnob (const char* id, float value)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    juce::File folder;
    TessivalAudioProcessor p;
};
} // namespace

// The cases expect that leading and trailing spaces are trimmed while inner runs stay, and that
// each forbidden path character becomes an underscore. They also expect an empty name to fall back
// to "Preset", 70 characters to be cut to 64, and a dot in the name to stay part of it.
TEST_F (Presets, NamesBecomeFileNamesPredictably)
{
    const struct
    {
        juce::String name, file;
    } cases[] = {
        { "  Drum  Bus  ", "Drum  Bus.tvpreset" }, // the browser collapses inner runs; the library trims
        { "???", "___.tvpreset" },
        { "", "Preset.tvpreset" },
        { "a/b\\c:d*e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.tvpreset" },
        { juce::String::repeatedString ("x", 70), juce::String::repeatedString ("x", 64) + ".tvpreset" },
        { "Vocal 1.5", "Vocal 1.5.tvpreset" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fileFor (c.name).getFileName(), c.file) << c.name;
}

// If "Vocal 1.5" were read as name "Vocal 1" with extension ".5", the second save (attack 99)
// would replace the first. Loading "Vocal 1" must still give 11.
TEST_F (Presets, VocalOnePointFiveNeverOverwritesVocalOne)
{
    turnAKnob ("attack", 11.0f);
    ASSERT_TRUE (saveAs ("Vocal 1"));
    turnAKnob ("attack", 99.0f);
    ASSERT_TRUE (saveAs ("Vocal 1.5"));

    EXPECT_EQ (listedNames(), (std::vector<juce::String> { "Vocal 1", "Vocal 1.5" }));
    ASSERT_TRUE (p.presets().loadPresetFile (fileFor ("Vocal 1").getFullPathName()));
    EXPECT_NEAR (p.parameters.getRawParameterValue ("attack")->load(), 11.0f, 1e-3f);
}

// Presets are saved out of order (c, A, b). A plain text file and a preset file inside a subfolder
// must both be left out of the listing.
TEST_F (Presets, ListsOnlyPresetFilesDirectlyInTheFolderSortedIgnoringCase)
{
    for (auto name : { "c", "A", "b" })
        ASSERT_TRUE (saveAs (name));
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    folder.getChildFile ("Sub").createDirectory();
    folder.getChildFile ("Sub/Hidden.tvpreset").replaceWithText ("<PARAMETERS/>");

    EXPECT_EQ (listedNames(), (std::vector<juce::String> { "A", "b", "c" }));

    // A library whose folder does not exist lists nothing rather than failing.
    PresetLibrary elsewhere;
    elsewhere.setPresetFolder (folder.getChildFile ("does not exist"));
    EXPECT_TRUE (elsewhere.listPresets().empty());
}

// A saved preset must be readable XML with a declaration, CRLF line ends and two-space indents. It
// must contain the curve's Spline element but no A/B compare data, because loading must never
// touch the slots.
TEST_F (Presets, FilesAreIndentedSnapshotsWithoutTheAbPart)
{
    ASSERT_TRUE (saveAs ("Plain"));
    const auto text = fileFor ("Plain").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM "));
    EXPECT_FALSE (text.contains ("Compare"));
    EXPECT_FALSE (text.contains ("compareActive"));
    EXPECT_TRUE (text.contains ("<Spline "));
}

// Slot B is given release 777 so the two slots differ. The chunk is taken with A active, so it is
// a full host document that carries both slots.
TEST_F (Presets, LoadingAFileWithAnAbPartChangesNeitherSlot)
{
    p.commands().switchAB (1);
    turnAKnob ("release", 777.0f);
    p.commands().switchAB (0);
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    // Concatenates the State snapshot of every child of the Compare node, so any change to either
    // slot shows up as a different string.
    auto storedSnapshots = [this] {
        juce::String text;
        for (const auto& slot : p.parameters.state.getChildWithName ("Compare"))
            text << slot.getChildWithName ("State").toXmlString();
        return text;
    };
    const auto slotsBefore = storedSnapshots();

    // A full host document saved as a preset by someone else.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    // Only mix is changed, to 12, so the load can be seen taking effect while the slots must stay
    // as they were.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "mix")
            param->setAttribute ("value", 12.0);
    const auto file = folder.getChildFile ("WithSlots.tvpreset");
    folder.createDirectory();
    ASSERT_TRUE (xml->writeTo (file));

    ASSERT_TRUE (p.presets().loadPresetFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("mix")->load(), 12.0f);
    EXPECT_EQ (storedSnapshots(), slotsBefore);
}

// Loading sets the name and clears the modified flag. A later knob turn only marks it, shown as
// "Bass*". A save-as moves the name to the new file and clears the mark again.
TEST_F (Presets, DisplayNameFollowsLoadKnobAndSaveAs)
{
    ASSERT_TRUE (saveAs ("Bass"));
    turnAKnob ("mix", 60.0f);
    ASSERT_TRUE (p.presets().loadPresetFile (fileFor ("Bass").getFullPathName()));
    EXPECT_EQ (p.state().getPresetDisplayName(), "Bass");
    EXPECT_FALSE (p.state().isPresetModified());

    turnAKnob ("mix", 61.0f);
    EXPECT_EQ (p.state().getPresetDisplayName() + (p.state().isPresetModified() ? "*" : ""), "Bass*");

    ASSERT_TRUE (saveAs ("Bass 2"));
    EXPECT_EQ (p.state().getPresetDisplayName(), "Bass 2");
    EXPECT_FALSE (p.state().isPresetModified());
}

// Slot A is tied to "Mine" and slot B to "Theirs", and A is active again before any deletion.
TEST_F (Presets, DeletingTheActiveSlotsFileUntiesItButTheInactiveSlotKeepsItsName)
{
    ASSERT_TRUE (saveAs ("Mine"));
    p.commands().switchAB (1);
    ASSERT_TRUE (saveAs ("Theirs"));
    p.commands().switchAB (0);

    // Deleting the file of the inactive slot leaves the active slot's name alone.
    ASSERT_TRUE (p.presets().deletePresetFile (fileFor ("Theirs").getFullPathName()));
    EXPECT_EQ (p.state().getPresetDisplayName(), "Mine");
    ASSERT_TRUE (p.presets().deletePresetFile (fileFor ("Mine").getFullPathName()));
    // Once its own file is gone, the active slot falls back to "(unsaved)". Slot B, though its
    // file was deleted earlier while it was inactive, still shows "Theirs".
    EXPECT_EQ (p.state().getPresetDisplayName(), "(unsaved)");
    p.commands().switchAB (1);
    EXPECT_EQ (p.state().getPresetDisplayName(), "Theirs");

    // A second delete of the same file and a delete with an empty path both report failure.
    EXPECT_FALSE (p.presets().deletePresetFile (fileFor ("Mine").getFullPathName()));
    EXPECT_FALSE (p.presets().deletePresetFile (""));
}

// The state and slot A's identity are captured after a knob turn, so a failed load that reset the
// state or re-tied the slot would show as a difference.
TEST_F (Presets, FilesThatAreNotPresetsChangeNothing)
{
    folder.createDirectory();
    ASSERT_TRUE (saveAs ("Good"));
    turnAKnob ("chLink", 44.0f);
    const auto before = p.state().captureState (true).toXmlString();
    const auto identity = p.state().slotIdentity (0);

    const struct
    {
        const char* name;
        const char* content;
    } cases[] = {
        { "Broken.tvpreset", "<PARAMETERS><PARAM id=\"mix\" value=\"3\"" },
        { "Foreign.tvpreset", "<?xml version=\"1.0\"?><SomethingElse mix=\"3\"/>" },
        { "Empty.tvpreset", "" },
        { "Truncated.tvpreset", "<P x=\"\xf5" }, // found by fuzzing: read past the parser's buffer
        // found by fuzzing: malformed continuation bytes the framework's UTF-8 check let through
        { "Overrun.tvpreset", "<?xml \xed\xed\xed\xed\xed\xed\xed\xed\xed\xed\"?>" },
        // found by fuzzing: the parser looped forever on this
        { "Looping.tvpreset", "<?xmlsion=\"1.0\" ng=\"UTF-8\"?>\r\n\r\n<PARAMETERS>\rARAM \" \r\n<?ml ve.ck\"2 <PARA0\" 8\"?>\rck\" vatac25.0\" " },
    };
    // For each file, the load must report failure and leave both the full captured state and slot
    // A's identity exactly as they were.
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        file.replaceWithText (c.content);
        EXPECT_FALSE (p.presets().loadPresetFile (file.getFullPathName())) << c.name;
        EXPECT_EQ (p.state().captureState (true).toXmlString(), before) << c.name;
        EXPECT_EQ (p.state().slotIdentity (0), identity) << c.name;
    }
    // A path with no file behind it fails the same way.
    EXPECT_FALSE (p.presets().loadPresetFile (folder.getChildFile ("Missing.tvpreset").getFullPathName()));
}

// A plain file sits where the preset folder's parent should be, so the folder can never be created
// there.
TEST_F (Presets, SavingWhereNoFolderCanBeMadeFailsAndTiesNothing)
{
    const auto blocker = folder.getSiblingFile (folder.getFileName() + "-file");
    blocker.replaceWithText ("a file where a folder should be");
    p.presets().library().setPresetFolder (blocker.getChildFile ("Presets"));

    EXPECT_FALSE (saveAs ("Nowhere"));
    EXPECT_EQ (p.state().getPresetDisplayName(), "(unsaved)");
    // The blocker lies beside the test folder, outside what TearDown removes.
    blocker.deleteFile();
}

// The existing preset is moved to a backup name, and a non-empty folder takes its place. Any
// rename onto the target must then fail after the new content has been written elsewhere.
TEST_F (Presets, AnExistingPresetSurvivesASaveThatFailsAfterItsTemporaryFileWasWritten)
{
    turnAKnob ("attack", 33.0f);
    ASSERT_TRUE (saveAs ("Keep"));
    const auto original = fileFor ("Keep").loadFileAsString();

    // The final rename cannot happen: the target has become a non-empty folder.
    const auto target = fileFor ("Keep");
    const auto moved = folder.getChildFile ("Keep.backup");
    ASSERT_TRUE (target.moveFileTo (moved));
    ASSERT_TRUE (target.createDirectory());
    target.getChildFile ("inside").replaceWithText ("x");

    turnAKnob ("attack", 66.0f);
    // The save must report failure, leave the backed-up text unchanged and leave no "*_tmp*" file
    // behind in the folder.
    EXPECT_FALSE (p.presets().savePresetFile (target.getFullPathName()));
    EXPECT_EQ (moved.loadFileAsString(), original);
    // no temporary file left behind
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*_tmp*").size(), 0);

    // And a successful save replaces the old file in one step.
    target.deleteRecursively();
    // Restoring the original file shows that a normal save over an existing preset succeeds and
    // changes its content.
    ASSERT_TRUE (moved.moveFileTo (target));
    ASSERT_TRUE (p.presets().savePresetFile (target.getFullPathName()));
    EXPECT_NE (target.loadFileAsString(), original);
}

// The parameter is changed on a thread that is not the message thread, as host automation may be.
// The modified flag must stay clear and the Compare tree untouched until the pending request is
// applied.
TEST (PresetMarking, AutomationFromAnotherThreadMarksThePresetOnTheMessageThread)
{
    TessivalAudioProcessor p;
    p.state().setPresetIdentity ("/p/Keys.tvpreset", "Keys");
    const auto treeBefore = p.parameters.state.getChildWithName ("Compare").toXmlString();

    std::thread automation ([&p] {
        auto* param = p.parameters.getParameter ("mix");
        param->setValueNotifyingHost (0.3f);
    });
    automation.join();

    // Off the message thread only a request was recorded: the tree is untouched.
    EXPECT_FALSE (p.state().isPresetModified());
    EXPECT_EQ (p.parameters.state.getChildWithName ("Compare").toXmlString(), treeBefore);

    p.state().applyPendingPresetModification(); // what the message-thread timer does
    EXPECT_TRUE (p.state().isPresetModified());
    EXPECT_EQ (p.state().getPresetDisplayName(), "Keys");
}

namespace
{
// Lets writes to files beyond `bytes` fail (EFBIG) while alive, as a full disk would, without
// the signal that normally kills the process.
struct ScopedFileSizeLimit
{
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
    // test process. Only the soft limit is lowered; the hard limit stays as it was.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    // Restores the limit before the signal handler, so no oversized write can raise the signal
    // while it is still ignored and the limit still low.
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    // Limits and handler in force before construction, restored on destruction.
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

// A 64-byte limit lets the save start but stops its write. The previous file must keep its text
// and no temporary file may remain.
TEST_F (Presets, AFullDiskIsReportedAsFailureAndThePreviousFileStaysIntact)
{
    ASSERT_TRUE (saveAs ("Full"));
    const auto original = fileFor ("Full").loadFileAsString();
    turnAKnob ("release", 1234.0f);

    {
        // The limit lives only for this block, so the reads after it are not limited.
        ScopedFileSizeLimit diskFull (64);
        EXPECT_FALSE (p.presets().savePresetFile (fileFor ("Full").getFullPathName()));
    }
    EXPECT_EQ (fileFor ("Full").loadFileAsString(), original);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*_tmp*").size(), 0);
}

// Saving fails, the slot stays "(unsaved)" and the refused folder lists no presets.
TEST_F (Presets, AFolderThatRefusesNewFilesIsReportedAsFailure)
{
    // /proc exists but takes no new files, not even from root.
    p.presets().library().setPresetFolder (juce::File ("/proc"));
    EXPECT_FALSE (saveAs ("Nope"));
    EXPECT_EQ (p.state().getPresetDisplayName(), "(unsaved)");
    EXPECT_TRUE (p.presets().library().listPresets().empty());
}

// The shell opens the preset on descriptor 3 at once but reads it only after a one-second sleep.
// The 200 ms pause lets it open the file before the save runs.
TEST_F (Presets, SavingOverAFileAnotherProcessHoldsOpenReplacesItAndTheHolderKeepsTheOldText)
{
    ASSERT_TRUE (saveAs ("Held"));
    const auto original = fileFor ("Held").loadFileAsString();

    // Another process opens the preset and reads it only after our save.
    juce::ChildProcess holder;
    const auto target = fileFor ("Held").getFullPathName();
    ASSERT_TRUE (holder.start (juce::StringArray { "/bin/sh", "-c", "exec 3<\"$0\"; sleep 1; cat <&3", target }));
    juce::Thread::sleep (200);

    turnAKnob ("mix", 5.0f);
    // The holder's descriptor still refers to the file it opened, so it reads the complete old
    // text only if the save puts a new file in place instead of rewriting the old one. A fresh
    // read of the path gets the new content.
    EXPECT_TRUE (p.presets().savePresetFile (target));
    EXPECT_EQ (holder.readAllProcessOutput(), original); // it still reads a complete old preset
    EXPECT_NE (fileFor ("Held").loadFileAsString(), original);
}
