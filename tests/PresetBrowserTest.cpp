// The preset browser as the user meets it: opened from the top bar of an editor in a real
// window, typed into, clicked and answered, over a private preset folder. A preset is the
// user's work, so every path that writes or deletes is checked against the files on disk.
#include <gtest/gtest.h>

#include "OnScreenEditor.h"
#include "SyntheticMouse.h"
#include "model/PresetLibrary.h"
#include "processor/ParameterIds.h"
#include "ui/presets/PresetBrowserComponent.h"

namespace tessival
{
namespace
{
using Action = PresetBrowserComponent::Action;

// Returns the value of the preset child whose id is attack, or -1 when there is none. Since the
// attack range starts at 0, -1 can never match a stored time.
float attackIn (const juce::File& file)
{
    const auto tree = PresetLibrary::readPresetFile (file);
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == ParamIds::attack)
            return (float) child.getProperty ("value");
    return -1.0f;
}

// Builds on the OnScreenEditor fixture's processor, editor and preset folder, seeding that folder
// with five presets that differ only in attack time.
class PresetBrowserTest : public test::OnScreenEditor
{
protected:
    void SetUp() override
    {
        // The base set-up runs first; the presets written after it go into presetFolder.
        OnScreenEditor::SetUp();
        // Each preset is told apart by its attack time.
        for (const auto& [name, attack] : presets)
            writePreset (name, attack);
    }

    // Adds the extension to the name as given, with no sanitising, so "Bass_" names its own file.
    juce::File presetFile (const juce::String& name) const { return presetFolder.getChildFile (name + ".tvpreset"); }

    void writePreset (const juce::String& name, float attackMs)
    {
        // A throwaway processor makes each file, so the processor under test is never touched by
        // seeding.
        TessivalAudioProcessor maker;
        setAttack (maker, attackMs);
        ASSERT_TRUE (maker.presets().savePresetFile (presetFile (name).getFullPathName()));
    }

    // Goes through setValueNotifyingHost with a converted value, the same path a host change
    // takes, so the engine cache and preset-modified tracking see it.
    static void setAttack (TessivalAudioProcessor& p, float ms)
    {
        auto* attack = p.parameters.getParameter (ParamIds::attack);
        attack->setValueNotifyingHost (attack->convertTo0to1 (ms));
    }

    // Reads the engine-side cache, which follows parameter changes through the processor's
    // listener.
    float liveAttack() const { return processor.cachedParameters().attackMs.load(); }

    // Reuses an open editor or opens one, then clicks the top bar's preset label. EXPECT is used
    // instead of ASSERT because ASSERT only compiles in functions returning void.
    PresetBrowserComponent& openBrowser()
    {
        auto& e = editor != nullptr ? *editor : openEditor();
        test::SyntheticMouse (e.getTopBar().getPresetLabel()).click (5.0f, 5.0f);
        auto* box = e.getPresetBrowserCallout();
        EXPECT_NE (box, nullptr);
        // The panel is the callout box's first child.
        auto* browser = box != nullptr ? dynamic_cast<PresetBrowserComponent*> (box->getChildComponent (0)) : nullptr;
        EXPECT_NE (browser, nullptr);
        // Lets queued messages run before the caller inspects the panel.
        test::pumpMessages();
        return *browser;
    }

    bool browserIsOpen() const { return editor->getPresetBrowserCallout() != nullptr; }

    // Keys as the focused name field receives them; each change reaches the panel as a message.
    static void type (PresetBrowserComponent& browser, const juce::String& text)
    {
        for (auto character : text)
        {
            // Each key carries the character as both key code and text; pumping after every
            // character lets the filter settle before the next one.
            browser.getNameField().keyPressed (juce::KeyPress ((int) character, {}, character));
            test::pumpMessages();
        }
    }

    static void press (PresetBrowserComponent& browser, int keyCode, juce::ModifierKeys modifiers = {})
    {
        // No text character, so only the key code and modifiers count: Return, Escape, Backspace
        // or Ctrl+A here.
        browser.getNameField().keyPressed (juce::KeyPress (keyCode, modifiers, 0));
        test::pumpMessages();
    }

    static void clickRow (PresetBrowserComponent& browser, int row)
    {
        auto& list = browser.getPresetList();
        // Hits the centre of the row's rectangle in list coordinates. The two checks ensure a row
        // component was found, not the list itself or empty space.
        auto* rowComponent = list.getComponentAt (list.getRowPosition (row, true).getCentre());
        ASSERT_NE (rowComponent, nullptr);
        ASSERT_NE (rowComponent, &list);
        test::SyntheticMouse (*rowComponent).click (20.0f, 5.0f);
    }

    static void click (PresetBrowserComponent& browser, Action action)
    {
        // A JUCE Button's triggerClick delivers the click asynchronously, so messages are pumped
        // before the effect is checked.
        browser.getButton (action).triggerClick();
        test::pumpMessages();
    }

    static juce::String selectedName (PresetBrowserComponent& browser)
    {
        const auto row = browser.getPresetList().getSelectedRow();
        const auto names = browser.visibleNames();
        // Maps the selected row through the filtered names; nothing selected or out of range gives
        // an empty string.
        return row >= 0 && row < (int) names.size() ? names[(std::size_t) row] : juce::String();
    }

    // The open question, if any; answered with the key of its OK or Cancel button.
    static juce::AlertWindow* question()
    {
        // Pumps first so a question raised by the last action has had its turn to appear.
        test::pumpMessages();
        return test::showingWindow<juce::AlertWindow>();
    }

    // The box describes itself to screen readers as its title, ". " and its message.
    static juce::String messageOf (const juce::AlertWindow& alert)
    {
        // For the name "Delete preset?", the text after "Delete preset?. " is the message alone.
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    static void answer (bool ok)
    {
        auto* alert = question();
        ASSERT_NE (alert, nullptr);
        // As the window system hands it a key: through the component's public entry.
        static_cast<juce::Component*> (alert)->keyPressed (
            juce::KeyPress (ok ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        // Waits for the box to go, then pumps once more so the answer's writes or deletes have run
        // before the caller checks the disk.
        test::pumpUntil ([] { return test::showingWindow<juce::AlertWindow>() == nullptr; });
        test::pumpMessages();
    }

    // The whole state as XML, compared before and after to prove an action left the processor
    // unchanged.
    juce::String snapshot() const { return processor.state().captureState (true).toXmlString(); }

    // Seven factory presets are listed after the user's own.
    static constexpr std::size_t factoryPresets = 7;
    // The attack times are all distinct, so attackIn tells each file apart. "Bass_" is the file
    // that "Bass?" maps to once its forbidden character is replaced.
    const std::vector<std::pair<juce::String, float>> presets {
        { "ABBA Vox", 3.0f }, { "Bass", 11.0f }, { "Bass_", 17.0f }, { "Crunchy Drums", 23.0f }, { "Vocal 1", 29.0f }
    };
};

// Loading Bass ties the active slot to it before the panel opens. The panel opens at 460 x 410,
// the layout test's default size, and in name order Bass is row 1.
TEST_F (PresetBrowserTest, OpeningWithTheSlotTiedToBassSelectsItWithItsDot)
{
    ASSERT_TRUE (processor.presets().loadPresetFile (presetFile ("Bass").getFullPathName()));
    auto& browser = openBrowser();

    EXPECT_EQ (browser.getWidth(), 460);
    EXPECT_EQ (browser.getHeight(), 410);
    EXPECT_EQ (selectedName (browser), "Bass");
    EXPECT_EQ (browser.getNameField().getText(), "Bass");
    EXPECT_EQ (browser.getCurrentText(), "Current: Bass");
    for (auto action : { Action::load, Action::save, Action::remove, Action::reveal })
        EXPECT_TRUE (browser.getButton (action).isEnabled());

    // The dot sits in front of the current preset's row only.
    const auto rowHeight = browser.getPresetList().getRowHeight();
    const auto dotAt = [&] (int row)
    {
        // The image starts fully transparent, so any alpha at the probe point comes from painting
        // the row.
        juce::Image image (juce::Image::ARGB, 200, rowHeight, true);
        juce::Graphics g (image);
        browser.paintListBoxItem (row, g, 200, rowHeight, false);
        return image.getPixelAt (9, rowHeight / 2).getAlpha();
    };
    EXPECT_EQ (dotAt (1), 0x8c);
    EXPECT_EQ (dotAt (2), 0);
}

// "ba" matches three names but none exactly, so nothing is selected. After "ss" the text is
// "bass", an exact match in another case: Bass is selected and the field takes the listed
// spelling, while Bass_ still shows because it contains the text.
TEST_F (PresetBrowserTest, TypingFiltersInAnyCaseAndAnExactNameSelectsThatPreset)
{
    auto& browser = openBrowser();
    EXPECT_EQ (browser.visibleNames().size(), presets.size() + factoryPresets) << "the user's own, then the factory presets";

    type (browser, "ba");
    EXPECT_EQ (browser.visibleNames(), (std::vector<juce::String> { "ABBA Vox", "Bass", "Bass_" }));
    EXPECT_EQ (browser.getPresetList().getSelectedRow(), -1);

    type (browser, "ss");
    EXPECT_EQ (browser.visibleNames(), (std::vector<juce::String> { "Bass", "Bass_" }));
    EXPECT_EQ (selectedName (browser), "Bass");
    EXPECT_EQ (browser.getNameField().getText(), "Bass") << "the selection spells the name its own way";
    EXPECT_TRUE (browser.getButton (Action::load).isEnabled());
}

TEST_F (PresetBrowserTest, ReturnSavesUnderTheTypedNameWithoutAnUndoStep)
{
    auto& browser = openBrowser();
    // Attack changes after the panel opens and before the step count is taken, so any step from
    // that change is already counted; the save itself must add none.
    setAttack (processor, 41.0f);
    const auto steps = processor.undoHistory().numUndoSteps();

    // The typed name is cleaned as cleanText does, so the file and preset are named "Glue Bus".
    type (browser, "  Glue   Bus ");
    press (browser, juce::KeyPress::returnKey);

    ASSERT_TRUE (presetFile ("Glue Bus").existsAsFile());
    EXPECT_FLOAT_EQ (attackIn (presetFile ("Glue Bus")), 41.0f);
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Glue Bus");
    EXPECT_FALSE (processor.state().isPresetModified());
    EXPECT_EQ (browser.getCurrentText(), "Current: Glue Bus");
    EXPECT_EQ (selectedName (browser), "Glue Bus");
    EXPECT_EQ (browser.getNameField().getText(), "Glue Bus");
    EXPECT_EQ (editor->getTopBar().getPresetText(), "Glue Bus");
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), steps);
    // The panel stays open after a save.
    EXPECT_TRUE (browserIsOpen());
}

// The question is about the file that would be written, whatever the spelling: a different
// case means the listed preset, and a name with forbidden characters means its sanitised file.
// It quotes the name in the field, which for "BASS" is already the listed "Bass".
TEST_F (PresetBrowserTest, SavingOverAnExistingFileAsksFirstQuotingTheTypedName)
{
    // Each case types a name whose target file already exists. The confirming cases must write 77
    // ms into that same file; the cancelling cases must leave its attack as before. Neither may
    // create a second file such as one spelled "BASS".
    const struct
    {
        juce::String typed, shown, existing;
        bool confirm;
    } cases[] = { { "BASS", "Bass", "Bass", true },
                  { "BASS", "Bass", "Bass", false },
                  { "Bass?", "Bass?", "Bass_", true },
                  { "Bass?", "Bass?", "Bass_", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed + (c.confirm ? " OK" : " Cancel"));
        // The file is rewritten each round, because a confirming round has just put 77 ms into it.
        writePreset (c.existing, c.existing == "Bass" ? 11.0f : 17.0f);
        const auto before = attackIn (presetFile (c.existing));
        const auto filesBefore = presetFolder.getNumberOfChildFiles (juce::File::findFiles);
        auto& browser = openBrowser();
        setAttack (processor, 77.0f);

        type (browser, c.typed);
        press (browser, juce::KeyPress::returnKey);
        auto* alert = question();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Replace existing preset?");
        EXPECT_EQ (messageOf (*alert), "A preset named \"" + c.shown + "\" already exists.\n\nReplace it?");
        answer (c.confirm);

        EXPECT_FLOAT_EQ (attackIn (presetFile (c.existing)), c.confirm ? 77.0f : before);
        EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFiles), filesBefore) << "no second file";
        // Every round starts with the slot untied, so a cancelled save leaves "(unsaved)", while a
        // confirmed one ties the slot to the existing file's name.
        EXPECT_EQ (processor.state().getPresetDisplayName(), c.confirm ? c.existing : juce::String ("(unsaved)"));
        EXPECT_EQ (browser.getNameField().getText(), c.confirm ? c.existing : c.shown);
        // Closes the panel and unties the slot so the next case starts from the same unsaved
        // state.
        editor->togglePresetBrowser();
        test::pumpMessages();
        processor.state().clearPresetIdentity (processor.state().activeSlot());
    }
}

// "Vocal 1.5" gets its own file rather than colliding with "Vocal 1", so no question is asked and
// Vocal 1 keeps its 29 ms.
TEST_F (PresetBrowserTest, VocalOnePointFiveSavesItsOwnFileWithoutAQuestion)
{
    auto& browser = openBrowser();
    setAttack (processor, 55.0f);
    type (browser, "Vocal 1.5");
    press (browser, juce::KeyPress::returnKey);

    EXPECT_EQ (question(), nullptr);
    EXPECT_FLOAT_EQ (attackIn (presetFile ("Vocal 1.5")), 55.0f);
    EXPECT_FLOAT_EQ (attackIn (presetFile ("Vocal 1")), 29.0f);
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Vocal 1.5");
    EXPECT_EQ (selectedName (browser), "Vocal 1.5");
}

// Typing an existing name selects it but must not load it. Escape closes the panel, so the state,
// the five seeded files and the empty undo history are all unchanged.
TEST_F (PresetBrowserTest, EscapeClosesThePanelWithoutChanges)
{
    auto& browser = openBrowser();
    const auto before = snapshot();
    type (browser, "Bass");
    press (browser, juce::KeyPress::escapeKey);

    // The panel goes away through the message loop, so the check waits for it.
    EXPECT_TRUE (test::pumpUntil ([this] { return ! browserIsOpen(); }));
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFiles), (int) presets.size());
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 0);
}

// The flags read load, save, remove and reveal in that order. The empty panel enables nothing, and
// a typed name enables only save. Selecting a user preset fills the field and enables all four.
// Clearing the field disables only save. A factory row can be loaded and saved from, but not
// removed or revealed.
TEST_F (PresetBrowserTest, ButtonsFollowTheSelectionAndTheTypedName)
{
    auto& browser = openBrowser();
    const auto enabled = [&browser]
    {
        juce::String flags;
        for (auto action : { Action::load, Action::save, Action::remove, Action::reveal })
            flags << (browser.getButton (action).isEnabled() ? "1" : "0");
        return flags;
    };
    EXPECT_EQ (enabled(), "0000");

    type (browser, "x");
    EXPECT_EQ (enabled(), "0100") << "a name to save under, nothing selected";

    // Ctrl+A then Backspace empties the field before the row is clicked.
    press (browser, 'a', juce::ModifierKeys::ctrlModifier);
    press (browser, juce::KeyPress::backspaceKey);
    EXPECT_EQ (browser.getNameField().getText(), "");
    clickRow (browser, 3);
    EXPECT_EQ (selectedName (browser), "Crunchy Drums");
    EXPECT_EQ (browser.getNameField().getText(), "Crunchy Drums");
    EXPECT_EQ (enabled(), "1111");

    press (browser, 'a', juce::ModifierKeys::ctrlModifier);
    press (browser, juce::KeyPress::backspaceKey);
    EXPECT_EQ (enabled(), "1011") << "the selection stays, an empty name cannot be saved";

    // Row presets.size(), here 5, is the first factory preset, since the user's rows come first.
    clickRow (browser, (int) presets.size());
    EXPECT_EQ (selectedName (browser), "Bus Glue");
    EXPECT_EQ (enabled(), "1100") << "a factory preset loads, and is neither deleted nor revealed";
}

// Typing a factory name selects that factory row. Saving writes a user file of that name with no
// question, since no file of the user's existed. The list then holds one "Drum Bus" and the same
// total, and the slot is tied to the new file's path.
TEST_F (PresetBrowserTest, SavingUnderAFactoryNameWritesTheUsersOwnCopyInItsPlace)
{
    auto& browser = openBrowser();
    type (browser, "Drum Bus");
    EXPECT_EQ (selectedName (browser), "Drum Bus");
    press (browser, juce::KeyPress::returnKey);

    EXPECT_EQ (question(), nullptr) << "no file of the user's is replaced";
    EXPECT_TRUE (presetFile ("Drum Bus").existsAsFile());
    const auto names = browser.visibleNames();
    EXPECT_EQ (std::count (names.begin(), names.end(), "Drum Bus"), 1);
    EXPECT_EQ (names.size(), presets.size() + factoryPresets);
    const auto& identity = processor.state().slotIdentity (processor.state().activeSlot());
    EXPECT_EQ (identity.presetId, presetFile ("Drum Bus").getFullPathName());
    EXPECT_TRUE (browser.getButton (Action::remove).isEnabled()) << "the copy is the user's";
}

TEST_F (PresetBrowserTest, TheCurrentPresetIsScrolledIntoViewWhenThePanelOpens)
{
    // Twenty extra presets, "Take 00" to "Take 19", put more rows in the list than the viewport
    // shows.
    for (int take = 0; take < 20; ++take)
        writePreset ("Take " + juce::String (take).paddedLeft ('0', 2), 5.0f);
    // A factory preset is loaded by its "factory:" id rather than a file path.
    ASSERT_TRUE (processor.presets().loadPresetFile ("factory:Vocal Leveller"));

    auto& browser = openBrowser();
    auto& list = browser.getPresetList();
    EXPECT_EQ (selectedName (browser), "Vocal Leveller");
    const auto* viewport = list.getViewport();
    const auto rowTop = list.getSelectedRow() * list.getRowHeight();
    // The view must have moved down, and the selected row must lie wholly inside it.
    EXPECT_GT (viewport->getViewPositionY(), 0);
    EXPECT_GE (rowTop, viewport->getViewPositionY());
    EXPECT_LE (rowTop + list.getRowHeight(), viewport->getViewPositionY() + viewport->getViewHeight());
}

// The label appends "*" when the preset is modified. It is checked in three states: unsaved and
// changed, freshly loaded, and loaded then changed. Between checks the panel is closed so each
// openBrowser opens a new one.
TEST_F (PresetBrowserTest, CurrentLabelShowsUnsavedAndModified)
{
    openEditor();
    processor.parameters.getParameter (ParamIds::mix)->setValueNotifyingHost (0.3f);
    // The modification is applied explicitly so the modified flag is set before the panel reads
    // it.
    processor.state().applyPendingPresetModification();
    EXPECT_EQ (openBrowser().getCurrentText(), "Current: (unsaved)*");
    editor->togglePresetBrowser();
    test::pumpMessages();

    ASSERT_TRUE (processor.presets().loadPresetFile (presetFile ("Vocal 1").getFullPathName()));
    EXPECT_EQ (openBrowser().getCurrentText(), "Current: Vocal 1");
    editor->togglePresetBrowser();
    test::pumpMessages();

    processor.parameters.getParameter (ParamIds::mix)->setValueNotifyingHost (0.6f);
    processor.state().applyPendingPresetModification();
    EXPECT_EQ (openBrowser().getCurrentText(), "Current: Vocal 1*");
}

// Loading Bass (11 ms) from row 1 must update the engine, the slot's name, the top bar and the
// attack label. It must record exactly one undo step named "Load preset" and close the panel;
// undoing it must restore a different attack.
TEST_F (PresetBrowserTest, LoadIsOneUndoStepThatClosesThePanelAndRefreshesTheEditor)
{
    auto& browser = openBrowser();
    clickRow (browser, 1);
    click (browser, Action::load);

    EXPECT_FLOAT_EQ (liveAttack(), 11.0f);
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Bass");
    EXPECT_EQ (editor->getTopBar().getPresetText(), "Bass");
    EXPECT_EQ (dynamic_cast<juce::Label*> (editor->controlFor (PanelControl::attack))->getText(), "11 ms");
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 1);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Load preset");
    EXPECT_TRUE (test::pumpUntil ([this] { return ! browserIsOpen(); }));

    ASSERT_TRUE (processor.undoHistory().undo());
    EXPECT_NE (liveAttack(), 11.0f);
}

TEST_F (PresetBrowserTest, AFailedLoadLeavesSettingsAndIdentityAndCancelsItsUndoStep)
{
    ASSERT_TRUE (processor.presets().loadPresetFile (presetFile ("Vocal 1").getFullPathName()));
    // Truncated XML that cannot be parsed as a preset.
    ASSERT_TRUE (presetFile ("Broken").replaceWithText ("<PARAMETERS><PARAM id=\"attack\" value="));
    auto& browser = openBrowser();
    const auto before = snapshot();

    // The list at this point shows "ABBA Vox", "Bass", "Bass_", "Broken".
    clickRow (browser, 3); // "ABBA Vox", "Bass", "Bass_", "Broken"
    ASSERT_EQ (selectedName (browser), "Broken");
    click (browser, Action::load);

    // The failed load leaves the state, the clean Vocal 1 identity and the undo history as they
    // were, with no transaction left open, yet the panel still closes.
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Vocal 1");
    EXPECT_FALSE (processor.state().isPresetModified());
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 0);
    EXPECT_FALSE (processor.undoHistory().isInTransaction());
    EXPECT_TRUE (test::pumpUntil ([this] { return ! browserIsOpen(); }));
}

// A folder that cannot exist (its parent is a file) refuses every write, also for root.
TEST_F (PresetBrowserTest, AFailedSaveChangesNothingAndKeepsTheTypedName)
{
    const auto blocker = presetFolder.getChildFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The new folder's parent is a regular file, so no save can create it. Bass is loaded by full
    // path from the old folder.
    processor.presets().library().setPresetFolder (blocker.getChildFile ("Presets"));
    ASSERT_TRUE (processor.presets().loadPresetFile (presetFile ("Bass").getFullPathName()));
    auto& browser = openBrowser();
    const auto before = snapshot();

    type (browser, "Keeper");
    press (browser, juce::KeyPress::returnKey);

    // The failed save asks no question, leaves the state and the Bass identity alone, keeps
    // "Keeper" in the field and leaves the panel open.
    EXPECT_EQ (question(), nullptr);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Bass");
    EXPECT_EQ (browser.getNameField().getText(), "Keeper");
    EXPECT_EQ (browser.getCurrentText(), "Current: Bass");
    EXPECT_TRUE (browserIsOpen());
}

TEST_F (PresetBrowserTest, DeleteAsksFirstAndUntiesTheActiveSlot)
{
    ASSERT_TRUE (processor.presets().loadPresetFile (presetFile ("Bass").getFullPathName()));
    // Cancel runs first so the confirming round still finds the file to delete.
    for (auto confirm : { false, true })
    {
        SCOPED_TRACE (confirm ? "OK" : "Cancel");
        auto& browser = openBrowser();
        ASSERT_EQ (selectedName (browser), "Bass");
        click (browser, Action::remove);
        auto* alert = question();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Delete preset?");
        EXPECT_EQ (messageOf (*alert), "Delete \"Bass\"?\n\nThis cannot be undone.");
        answer (confirm);

        // On OK the file is gone and the slot is untied, with an empty field, no selection and
        // Bass missing from the list. On Cancel everything stays, including the selection on row
        // 1.
        EXPECT_EQ (presetFile ("Bass").existsAsFile(), ! confirm);
        EXPECT_EQ (browser.getCurrentText(), confirm ? "Current: (unsaved)" : "Current: Bass");
        EXPECT_EQ (editor->getTopBar().getPresetText(), confirm ? "(unsaved)" : "Bass");
        EXPECT_EQ (browser.getNameField().getText(), confirm ? "" : "Bass");
        EXPECT_EQ (browser.getPresetList().getSelectedRow(), confirm ? -1 : 1);
        if (confirm)
        {
            EXPECT_EQ (browser.visibleNames(),
                       (std::vector<juce::String> { "ABBA Vox", "Bass_", "Crunchy Drums", "Vocal 1", "Bus Glue", "Drum Bus", "Drum Gate",
                                                    "Parallel Crush", "Side Tamer", "Upward Lift", "Vocal Leveller" }));
        }
        editor->togglePresetBrowser();
        test::pumpMessages();
    }
}

// Closing the editor takes the panel and its open question with it; the answer never comes.
TEST_F (PresetBrowserTest, ClosingTheEditorWhileAQuestionIsOpenDropsTheQuestion)
{
    // Both questions are raised against Bass, row 1. Return after the row click asks to replace
    // it; remove asks to delete it. Closing the editor must destroy the panel and its question,
    // and Bass must survive with 11 ms.
    for (auto action : { Action::save, Action::remove })
    {
        auto& browser = openBrowser();
        // A SafePointer becomes null when the panel is deleted, so the wait can detect its
        // destruction without touching freed memory.
        juce::Component::SafePointer<PresetBrowserComponent> watched (&browser);
        clickRow (browser, 1);
        if (action == Action::save)
            press (browser, juce::KeyPress::returnKey);
        else
            click (browser, Action::remove);
        ASSERT_NE (question(), nullptr);

        closeEditor();
        EXPECT_TRUE (test::pumpUntil ([&] { return watched == nullptr && question() == nullptr; }));
        EXPECT_TRUE (presetFile ("Bass").existsAsFile());
        EXPECT_FLOAT_EQ (attackIn (presetFile ("Bass")), 11.0f);
    }
}

TEST_F (PresetBrowserTest, ScaleTwoDoublesRowsAndCornersAndTheScaleIsHeldToItsRange)
{
    PresetBrowserComponent browser (processor);
    const struct
    {
        float requested, scale;
        int rowHeight;
    } cases[] = { { 2.0f, 2.0f, 48 },
                  { 5.0f, 3.0f, 72 },
                  { 0.5f, 0.75f, 18 },
                  { std::numeric_limits<float>::quiet_NaN(), 1.0f, 24 } };
    for (const auto& c : cases)
    {
        browser.setUiScale (c.requested);
        EXPECT_EQ (browser.getUiScale(), c.scale) << c.requested;
        EXPECT_EQ (browser.getPresetList().getRowHeight(), c.rowHeight) << c.requested;
        EXPECT_FLOAT_EQ (browser.outlineCornerRadius(), 12.0f * c.scale) << c.requested;
        EXPECT_FLOAT_EQ (browser.getTitleLabel().getFont().getHeight(), 16.0f * c.scale) << c.requested;
    }

    // At scale 2 and 920 x 820 the bounds match the doubled default layout: the list is 2 × (12,
    // 64, 436, 220), and reveal, the fourth button, is 2 × (294, 326, 86, 26).
    browser.setUiScale (2.0f);
    browser.setSize (920, 820);
    EXPECT_EQ (browser.getPresetList().getBounds(), juce::Rectangle<int> (24, 128, 872, 440));
    EXPECT_EQ (browser.getButton (Action::reveal).getBounds(), juce::Rectangle<int> (588, 652, 172, 52));
}
} // namespace
} // namespace tessival
