// A/B slots, resets and the undo history: what a user reaches from the editor's menus and keys,
// checked without a screen.
#include <gtest/gtest.h>

#include <functional>

#include "ProcessorHarness.h"
#include "model/UndoStep.h"
#include "ui/presets/ResetMenu.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
// A three-node curve the slot, reset and undo tests write into one of the curves, so a later
// comparison shows whether that curve travelled with the settings.
const std::vector<CurveNode> squeeze { { -90, -90 }, { -40, -45 }, { 0, -20 } };

// Reads the parameter's current value in its own units rather than normalised, through the atomic
// the parameter tree holds, so it sees exactly what the last set left there.
float plain (TessivalAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

// Sets a parameter by its plain value: the parameter's own range maps it to 0..1 and the change
// goes out as a host-notifying set, the route host automation takes, so slot and undo tracking see
// it like any other change.
void setPlain (TessivalAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A user gesture: one undo transaction around a parameter change.
void edit (TessivalAudioProcessor& p, const char* id, float value)
{
    // The transaction name only labels the step; the tests below rely on each call producing one
    // undo entry, or none when the value ends where it began.
    p.undoHistory().beginUndoTransaction (juce::String ("Edit ") + id);
    setPlain (p, id, value);
    p.undoHistory().endUndoTransaction();
}

// The settings a user sees: the snapshot without the two change signals for host and editor.
juce::String settingsOf (TessivalAudioProcessor& p)
{
    // The snapshot is taken with false as its argument; the two removals that follow let captures
    // with the same user-visible settings compare equal even when their change signals differ.
    auto snapshot = p.state().captureState (false);
    snapshot.removeProperty ("curveRev", nullptr);
    // When no child carries that id, getChildWithProperty gives an invalid tree and the removal
    // does nothing.
    snapshot.removeChild (snapshot.getChildWithProperty ("id", "curveDirty"), nullptr);
    // Comparing the whole XML text checks every property and child at once, and a failing
    // EXPECT_EQ prints both texts.
    return snapshot.toXmlString();
}
} // namespace

TEST (AbSlots, SwitchingToBAndBackRestoresAExactlyAndBStartsAtTheDefaults)
{
    TessivalAudioProcessor p;
    // Never touched, so it stands for the defaults B has to start from.
    TessivalAudioProcessor fresh;
    setPlain (p, "attack", 60.0f);
    ASSERT_TRUE (p.setCurve (mainCurve, squeeze, { 0, 1 }, false));
    const auto a = settingsOf (p);

    p.commands().switchAB (1);
    EXPECT_EQ (p.state().activeSlot(), 1);
    EXPECT_EQ (settingsOf (p), settingsOf (fresh));

    setPlain (p, "mix", 20.0f); // an edit in B
    p.commands().switchAB (0);
    // A has to come back exactly, curve included, even though B was edited in between.
    EXPECT_EQ (settingsOf (p), a);
    EXPECT_EQ (p.getCurveSegmentKinds (mainCurve), (SegmentKinds { 0, 1 }));

    p.commands().switchAB (1);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 20.0f); // B kept its edit
}

TEST (AbSlots, AnEditInASurvivesATripToB)
{
    TessivalAudioProcessor p;
    p.commands().switchAB (1);
    p.commands().switchAB (0);
    // The edit comes after a round trip, so a switch that left A cut off from its live parameters
    // would lose it.
    setPlain (p, "release", 900.0f);
    p.commands().switchAB (1);
    p.commands().switchAB (0);
    // NEAR rather than EQ because 900 goes through the normalised 0..1 value and back.
    EXPECT_NEAR (plain (p, "release"), 900.0f, 0.01f);
}

TEST (AbSlots, CopyABMakesAEqualBKeepsAsNameMarkedModifiedAndLeavesBAlone)
{
    TessivalAudioProcessor p;
    // Identities are set after each slot's edits; the expectations below show that naming a slot
    // leaves it unmodified until a further change.
    p.state().setPresetIdentity ("/p/Alpha.tvpreset", "Alpha");
    p.commands().switchAB (1);
    setPlain (p, "chLink", 70.0f);
    ASSERT_TRUE (p.setCurve (sideCurve, squeeze, {}, false));
    p.state().setPresetIdentity ("/p/Beta.tvpreset", "Beta");
    const auto b = settingsOf (p);
    p.commands().switchAB (0);

    // Copies B's settings into A; A keeps its own name but counts as modified, while B's settings,
    // name and unmodified flag stay as they were.
    p.commands().copyFromOtherSlot();
    EXPECT_EQ (settingsOf (p), b);
    EXPECT_EQ (p.state().getPresetDisplayName(), "Alpha");
    EXPECT_TRUE (p.state().isPresetModified());

    p.commands().switchAB (1);
    EXPECT_EQ (settingsOf (p), b);
    EXPECT_EQ (p.state().getPresetDisplayName(), "Beta");
    EXPECT_FALSE (p.state().isPresetModified());
}

TEST (AbSlots, ResetActiveSlotOnBLeavesAAlone)
{
    TessivalAudioProcessor p, fresh;
    setPlain (p, "attack", 70.0f);
    const auto a = settingsOf (p);
    p.commands().switchAB (1);
    setPlain (p, "attack", 5.0f);
    ASSERT_TRUE (p.setCurve (midCurve, squeeze, {}, false));
    // B gets a preset name before the reset, so the reset is seen to drop it along with the
    // settings.
    p.state().setPresetIdentity ("/p/B.tvpreset", "B");
    setPlain (p, "mix", 10.0f);

    p.commands().resetActiveSlot();
    EXPECT_EQ (settingsOf (p), settingsOf (fresh));
    EXPECT_EQ (p.state().getPresetDisplayName(), "(unsaved)");
    EXPECT_FALSE (p.state().isPresetModified());

    p.commands().switchAB (0);
    // Only the active slot is reset; A still holds its attack of 70.
    EXPECT_EQ (settingsOf (p), a);
}

TEST (AbSlots, ResetPluginLeavesAActiveBothSlotsDefaultWithoutPresetsAndTogglesCurveDirtyOnce)
{
    TessivalAudioProcessor p, fresh;
    p.state().setPresetIdentity ("/p/A.tvpreset", "A");
    setPlain (p, "outGain", 3.0f);
    p.commands().switchAB (1);
    p.state().setPresetIdentity ("/p/B.tvpreset", "B");
    ASSERT_TRUE (p.setCurve (mainCurve, squeeze, {}, false));
    // curveDirty is a toggle, so its value before the reset is kept and a different one expected
    // after; a reset that flipped it twice would leave it unchanged and fail here.
    const auto dirtyBefore = plain (p, "curveDirty");

    p.commands().resetPlugin();
    EXPECT_EQ (p.state().activeSlot(), 0);
    EXPECT_NE (plain (p, "curveDirty"), dirtyBefore);
    EXPECT_EQ (settingsOf (p), settingsOf (fresh));
    // Both slots end with an empty identity, including A, whose name was set before switching to
    // B.
    EXPECT_EQ (p.state().slotIdentity (0), PresetIdentity {});
    EXPECT_EQ (p.state().slotIdentity (1), PresetIdentity {});
    p.commands().switchAB (1);
    EXPECT_EQ (settingsOf (p), settingsOf (fresh));
}

TEST (AbSlots, ResetParametersKeepsBypassAndTheCurves)
{
    TessivalAudioProcessor p;
    setPlain (p, "bypass", 1.0f);
    setPlain (p, "attack", 99.0f);
    setPlain (p, "oversampling", 3.0f);
    ASSERT_TRUE (p.setCurve (mainCurve, squeeze, {}, false));

    // Besides bypass and the curves, the parameters return to their defaults: attack to 25 and
    // oversampling to 0.
    p.commands().resetParameters (true);
    EXPECT_FLOAT_EQ (plain (p, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "attack"), 25.0f);
    EXPECT_FLOAT_EQ (plain (p, "oversampling"), 0.0f);
    EXPECT_EQ (p.getCurveNodes (mainCurve), squeeze);
}

TEST (AbSlots, SlotNumbersAreClampedAndSlotsSurviveTheHostChunk)
{
    TessivalAudioProcessor p;
    // Slot numbers outside 0..1 clamp to the nearest slot: 5 gives B and -3 gives A.
    p.commands().switchAB (5);
    EXPECT_EQ (p.state().activeSlot(), 1);
    setPlain (p, "scTrim", 12.0f);
    p.state().setPresetIdentity ("/p/Wide.tvpreset", "Wide");
    p.commands().switchAB (-3);
    EXPECT_EQ (p.state().activeSlot(), 0);
    p.state().setPresetIdentity ("/p/Tight.tvpreset", "Tight");
    setPlain (p, "mix", 40.0f);

    juce::MemoryBlock chunk;
    // Both slots, their identities and the active slot go through one host chunk: the restored
    // processor opens on A, still marked modified by the mix edit made after naming it, and B
    // keeps its trim and name.
    p.getStateInformation (chunk);
    TessivalAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.state().getPresetDisplayName(), "Tight");
    EXPECT_TRUE (restored.state().isPresetModified());
    restored.commands().switchAB (1);
    EXPECT_FLOAT_EQ (plain (restored, "scTrim"), 12.0f);
    EXPECT_EQ (restored.state().getPresetDisplayName(), "Wide");
}

TEST (Undo, AGestureEndingWhereItStartedRecordsNothingAndNestedBeginsAreIgnored)
{
    TessivalAudioProcessor p;
    // Attack goes to 80 and back to 25, its default, inside one gesture; a gesture ending on its
    // start value leaves no undo step.
    p.undoHistory().beginUndoTransaction ("Edit Attack");
    setPlain (p, "attack", 80.0f);
    setPlain (p, "attack", 25.0f);
    p.undoHistory().endUndoTransaction();
    EXPECT_FALSE (p.undoHistory().canUndo());

    p.undoHistory().beginUndoTransaction ("Edit Mix");
    setPlain (p, "mix", 30.0f);
    p.undoHistory().beginUndoTransaction ("Edit Gain"); // ignored: the outer one goes on
    setPlain (p, "outGain", 4.0f);
    p.undoHistory().endUndoTransaction();
    p.undoHistory().endUndoTransaction(); // nothing open any more

    // One undo reverses both changes because the inner begin was ignored; 80 and 0 are the mix and
    // output gain of a fresh processor.
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_FLOAT_EQ (plain (p, "mix"), 80.0f);
    EXPECT_FLOAT_EQ (plain (p, "outGain"), 0.0f);
    EXPECT_FALSE (p.undoHistory().undo());
}

TEST (Undo, KeepsTheNewestSixtyFourStepsAndANewChangeEmptiesRedo)
{
    TessivalAudioProcessor p;
    // Seventy one-step edits of release: 10, 20, ... 700.
    for (int i = 1; i <= 70; ++i)
        edit (p, "release", (float) (10 * i));

    int undone = 0;
    while (p.undoHistory().undo())
        ++undone;
    // 70 edits with room for 64: the oldest 70 - 64 = 6 are dropped, which is why the bottom of
    // the history holds 60.
    EXPECT_EQ (undone, 64);
    EXPECT_NEAR (plain (p, "release"), 60.0f, 0.01f); // the state before the 7th change

    // Redo reapplies the seventh edit, 70; a new edit after an undo then empties the redo list.
    ASSERT_TRUE (p.undoHistory().redo());
    EXPECT_NEAR (plain (p, "release"), 70.0f, 0.01f);
    edit (p, "mix", 33.0f);
    EXPECT_FALSE (p.undoHistory().redo());
}

TEST (Undo, UndoingAChangeMadeInBSwitchesToBAndLeavesAWithItsSettings)
{
    TessivalAudioProcessor p;
    p.commands().switchAB (1);
    edit (p, "attack", 40.0f);
    p.commands().switchAB (0);
    setPlain (p, "attack", 90.0f); // live edit in A, not a transaction

    // the newest entry is the A/B switch; undo it, then the change in B
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_EQ (p.state().activeSlot(), 1);
    // The second undo reverses the transaction made in B, returning attack to its default 25, and
    // does so in B, the slot where the change was made.
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_EQ (p.state().activeSlot(), 1);
    EXPECT_FLOAT_EQ (plain (p, "attack"), 25.0f);

    // The unrecorded live edit in A is untouched by undoing B's change.
    p.commands().switchAB (0);
    EXPECT_NEAR (plain (p, "attack"), 90.0f, 0.01f);
}

TEST (Undo, UndoAndRedoOfASwitchRecordNothingNew)
{
    TessivalAudioProcessor p;
    // The switch is one undo entry; undoing and redoing it moves it between the lists without
    // adding entries, so the list it left is empty each time.
    p.commands().switchAB (1);
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_EQ (p.state().activeSlot(), 0);
    EXPECT_FALSE (p.undoHistory().canUndo());
    ASSERT_TRUE (p.undoHistory().redo());
    EXPECT_EQ (p.state().activeSlot(), 1);
    EXPECT_FALSE (p.undoHistory().canRedo());
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_FALSE (p.undoHistory().undo());
}

TEST (Undo, NothingOpensWhileTrackingIsSuppressedAndAHostLoadClearsTheHistory)
{
    TessivalAudioProcessor p;
    {
        // While tracking is suppressed for this scope, a begin opens no transaction.
        StateModel::ScopedSuppressChangeTracking suppress (p.state());
        p.undoHistory().beginUndoTransaction ("Edit Mix");
        EXPECT_FALSE (p.undoHistory().isInTransaction());
    }

    edit (p, "mix", 10.0f);
    edit (p, "mix", 20.0f);
    // Leaves one entry to undo and one to redo, so the host load below has something on both sides
    // to clear.
    ASSERT_TRUE (p.undoHistory().undo());
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE (p.undoHistory().undo());
    EXPECT_FALSE (p.undoHistory().redo());
}

// Undo and redo bring back the preset identity that went with the settings: after undoing a
// preset load the top bar must not name the loaded preset over the settings from before.
TEST (Undo, UndoAndRedoRestoreThePresetIdentityThatWentWithTheSettings)
{
    // createTempFile gives an unused path, which is then made into a directory for the two preset
    // files.
    const auto folder = juce::File::createTempFile ("tessival-identity");
    ASSERT_TRUE (folder.createDirectory());
    const auto oldPreset = folder.getChildFile ("Old.tvpreset"), newPreset = folder.getChildFile ("New.tvpreset");
    {
        // A separate processor saves two presets whose settings differ in attack, 40 against 70,
        // so loading one over the other changes settings as well as the name.
        TessivalAudioProcessor maker;
        setPlain (maker, "attack", 40.0f);
        ASSERT_TRUE (maker.presets().savePresetFile (oldPreset.getFullPathName()));
        setPlain (maker, "attack", 70.0f);
        ASSERT_TRUE (maker.presets().savePresetFile (newPreset.getFullPathName()));
    }

    // Four actions that each change the active slot's identity; each must be undone and redone
    // together with its identity.
    const struct
    {
        const char* name;
        std::function<void (TessivalAudioProcessor&)> act;
    } cases[] = {
        { "load", [&] (TessivalAudioProcessor& p) {
              // The step object spans the load, so the load and its identity change become one
              // undo entry.
              UndoStep step (p.undoHistory(), "Load preset");
              ASSERT_TRUE (p.presets().loadPresetFile (newPreset.getFullPathName()));
          } },
        { "reset slot", [] (TessivalAudioProcessor& p) { ASSERT_TRUE (resetMenu::runModelReset (p, resetMenu::activeSlot, 0)); } },
        { "reset plug-in", [] (TessivalAudioProcessor& p) { ASSERT_TRUE (resetMenu::runModelReset (p, resetMenu::plugin, 0)); } },
        { "switch A/B", [] (TessivalAudioProcessor& p) { p.commands().switchAB (1); } },
    };
    for (const auto& c : cases)
    {
        TessivalAudioProcessor p;
        // This load runs outside any transaction, so the oldest undo entry is the mix edit that
        // follows.
        ASSERT_TRUE (p.presets().loadPresetFile (oldPreset.getFullPathName()));
        edit (p, "mix", 50.0f); // the old preset, modified
        const auto identityBefore = p.state().slotIdentity (0);
        ASSERT_TRUE (identityBefore.presetDirty) << c.name;
        const auto settingsBefore = settingsOf (p);

        c.act (p);
        // Read from the active slot after the action, since the A/B switch moves to slot 1.
        const auto identityAfter = p.state().slotIdentity (p.state().activeSlot());
        const auto slotAfter = p.state().activeSlot();
        // Each action must change the identity, or the undo checks below could pass without
        // restoring anything.
        ASSERT_NE (identityAfter, identityBefore) << c.name;

        // Whichever action ran, undo must put back slot A, the modified Old identity and the
        // settings from before.
        ASSERT_TRUE (p.undoHistory().undo()) << c.name;
        EXPECT_EQ (p.state().activeSlot(), 0) << c.name;
        EXPECT_EQ (p.state().slotIdentity (0), identityBefore) << c.name;
        EXPECT_EQ (p.state().getPresetDisplayName(), "Old") << c.name;
        EXPECT_EQ (settingsOf (p), settingsBefore) << c.name;

        ASSERT_TRUE (p.undoHistory().redo()) << c.name;
        EXPECT_EQ (p.state().activeSlot(), slotAfter) << c.name;
        EXPECT_EQ (p.state().slotIdentity (slotAfter), identityAfter) << c.name;

        ASSERT_TRUE (p.undoHistory().undo()) << c.name; // and the edit before it: the old preset as loaded
        ASSERT_TRUE (p.undoHistory().undo()) << c.name;
        // With the mix edit undone too, A shows Old as loaded: same path and name, no longer
        // modified.
        EXPECT_EQ (p.state().slotIdentity (0), (PresetIdentity { oldPreset.getFullPathName(), "Old", false })) << c.name;
    }
    folder.deleteRecursively();
}
