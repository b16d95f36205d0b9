// What the user types and answers in the editor, through the X server's own pointer and keyboard:
// text means what it says, and nothing answers a question the user cannot see.
#include <gtest/gtest.h>

#include "OnScreenEditor.h"
#include "RealPointer.h"
#include "ui/presets/PresetBrowserComponent.h"

namespace tessival
{
namespace
{
using test::pumpUntil;

class EditorKeepsWorkTest : public test::OnScreenEditor
{
protected:
    void SetUp() override
    {
        OnScreenEditor::SetUp();
        openEditor();
        ASSERT_TRUE (pointer.isAvailable());
        waitUntilPlacedAndDrawing();
    }

    float plain (const char* id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Opens the field with a double-click and types over it, as a user would.
    void typeInto (const char* id, std::initializer_list<const char*> keys)
    {
        auto& field = editor->valueControl (id);
        pointer.doubleClick (field, field.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (pumpUntil ([&] { return field.isBeingEdited(); })) << id;
        for (const auto* key : keys)
            pointer.typeKey (key);
        pointer.typeKey ("Return");
        ASSERT_TRUE (pumpUntil ([&] { return ! field.isBeingEdited(); })) << id;
    }

    PresetBrowserComponent& openBrowserByClick()
    {
        auto& label = editor->getTopBar().getPresetLabel();
        pointer.click (label, label.getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (pumpUntil ([this] { return editor->getPresetBrowserCallout() != nullptr; }));
        return *dynamic_cast<PresetBrowserComponent*> (editor->getPresetBrowserCallout()->getChildComponent (0));
    }

    void typeText (const juce::String& text)
    {
        for (auto character : text)
            pointer.typeKey (juce::String::charToString (character).toRawUTF8(), false, juce::CharacterFunctions::isUpperCase (character));
    }

    int undoSteps() { return processor.undoHistory().numUndoSteps(); }

    test::RealPointer pointer;
};

TEST_F (EditorKeepsWorkTest, TypedValuesMeanWhatTheySayAndTextThatIsNotANumberChangesNothing)
{
    const struct
    {
        const char* id;
        std::initializer_list<const char*> keys;
        float expected;
    } cases[] = {
        { "mix", { "4", "0" }, 40.0f },                 // the double-click left all of "100 %" selected
        { "mix", { "a", "b", "c" }, 40.0f },            // not a number: unchanged, not 0 %
        { "release", { "2", "space", "s" }, 2000.0f },  // seconds in a millisecond field
        { "lowCut", { "1", "period", "5", "k" }, 1000.0f }, // 1500 Hz, clamped to the top of the range
        { "lowCut", { "0", "period", "2", "k", "H", "z" }, 200.0f },
    };
    for (const auto& c : cases)
    {
        typeInto (c.id, c.keys);
        EXPECT_NEAR (plain (c.id), c.expected, 0.5f) << c.id;
    }
}

// A question the browser asks opens inside the browser's window, in front of the browser, and
// takes the keys: no key answers a question the user cannot see. No call-out floats above
// other applications.
TEST_F (EditorKeepsWorkTest, AQuestionOpensInFrontOfTheBrowserAndOnlyItsKeysAnswerIt)
{
    const auto existing = presetFolder.getChildFile ("Kept.tvpreset");
    ASSERT_TRUE (processor.presets().savePresetFile (existing.getFullPathName()));
    const auto saved = existing.loadFileAsString();
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.3f);

    auto& browser = openBrowserByClick();
    auto* box = editor->getPresetBrowserCallout();
    EXPECT_FALSE (box->isAlwaysOnTop());

    auto& field = browser.getNameField();
    pointer.click (field, field.getLocalBounds().getCentre().toFloat());
    typeText ("Kept");
    pointer.typeKey ("Return");
    ASSERT_TRUE (pumpUntil ([] { return test::showingWindow<juce::AlertWindow>() != nullptr; }));
    auto* question = test::showingWindow<juce::AlertWindow>();
    EXPECT_EQ (question->getParentComponent(), &browser); // in the browser's window, in front of all of it
    EXPECT_EQ (browser.getChildren().getLast(), question);
    EXPECT_TRUE (browser.getLocalBounds().contains (question->getBounds()));
    EXPECT_TRUE (pumpUntil ([question] { return question->hasKeyboardFocus (true) && question->getPeer()->isFocused(); }));

    pointer.typeKey ("Escape"); // answers the question the user sees: no
    EXPECT_TRUE (pumpUntil ([] { return test::showingWindow<juce::AlertWindow>() == nullptr; }));
    EXPECT_EQ (existing.loadFileAsString(), saved);
}

// A newcomer's first look at the presets, by hand: with no preset files at all the factory
// presets are there, typing goes to the find field at once, a double-click on a row loads it,
// and Escape closes the panel whichever part of it has the keys.
TEST_F (EditorKeepsWorkTest, TheBrowserShowsTheFactoryPresetsAndWorksByKeyboardAndDoubleClick)
{
    auto* browser = &openBrowserByClick();
    EXPECT_EQ (browser->visibleNames().size(), 7u);
    ASSERT_TRUE (pumpUntil ([&browser] { return browser->getNameField().hasKeyboardFocus (false) && browser->getPeer()->isFocused(); }));
    typeText ("dr");
    EXPECT_EQ (browser->visibleNames(), (std::vector<juce::String> { "Drum Bus", "Drum Gate" }));

    auto& list = browser->getPresetList();
    pointer.doubleClick (list, list.getRowPosition (1, true).getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([this] { return editor->getPresetBrowserCallout() == nullptr; }));
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Drum Gate");
    EXPECT_EQ (undoSteps(), 1);

    for (const auto* keysAt : { "field", "list" })
    {
        SCOPED_TRACE (keysAt);
        browser = &openBrowserByClick();
        auto& rows = browser->getPresetList();
        if (juce::String (keysAt) == "list")
            pointer.click (rows, rows.getRowPosition (0, true).getCentre().toFloat());
        ASSERT_TRUE (pumpUntil ([&browser] { return browser->getPeer()->isFocused(); }));
        pointer.typeKey ("Escape");
        ASSERT_TRUE (pumpUntil ([this] { return editor->getPresetBrowserCallout() == nullptr; }));
    }
    EXPECT_EQ (processor.state().getPresetDisplayName(), "Drum Gate");
    EXPECT_EQ (undoSteps(), 1);
}

// A call-out closes on the first click outside it; on the window's own close button that click
// closes the window too, even while the browser asks a question (which goes unanswered).
TEST_F (EditorKeepsWorkTest, TheWindowsCloseButtonWorksAtTheFirstClickWhileACalloutOrAQuestionIsOpen)
{
    struct AppWindow final : juce::DocumentWindow
    {
        AppWindow() : juce::DocumentWindow ("Tessival", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
        }
        void closeButtonPressed() override { ++closeClicks; }
        int closeClicks = 0;
    } window;
    editor->removeFromDesktop();
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    window.toFront (true);
    waitUntilPlacedAndDrawing();
    const auto existing = presetFolder.getChildFile ("Kept.tvpreset");
    ASSERT_TRUE (processor.presets().savePresetFile (existing.getFullPathName()));
    const auto saved = existing.loadFileAsString();
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.3f);

    for (const auto asking : { false, true })
    {
        auto& browser = openBrowserByClick();
        if (asking)
        {
            auto& field = browser.getNameField();
            pointer.click (field, field.getLocalBounds().getCentre().toFloat());
            typeText ("Kept");
            pointer.typeKey ("Return");
            ASSERT_TRUE (pumpUntil ([] { return test::showingWindow<juce::AlertWindow>() != nullptr; }));
        }
        auto* closeButton = window.getCloseButton();
        ASSERT_NE (closeButton, nullptr);
        pointer.click (*closeButton, closeButton->getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (pumpUntil ([&] { return window.closeClicks == (asking ? 2 : 1); })) << asking;
        EXPECT_TRUE (pumpUntil ([this] { return editor->getPresetBrowserCallout() == nullptr; })) << asking;
        EXPECT_TRUE (pumpUntil ([] { return test::showingWindow<juce::AlertWindow>() == nullptr; })) << asking;
    }
    EXPECT_EQ (existing.loadFileAsString(), saved);

    window.clearContentComponent();
}

// After a call-out closes, the keys reach the editor again without a click into it first.
TEST_F (EditorKeepsWorkTest, UndoWorksAtOnceAfterACalloutCloses)
{
    ASSERT_TRUE (processor.presets().savePresetFile (presetFolder.getChildFile ("Kept.tvpreset").getFullPathName()));
    const auto savedMix = plain ("mix");
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.3f);

    auto& browser = openBrowserByClick();
    auto& list = browser.getPresetList();
    pointer.click (list, list.getRowPosition (0, true).getCentre().toFloat());
    auto& load = browser.getButton (PresetBrowserComponent::Action::load);
    pointer.click (load, load.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([this] { return editor->getPresetBrowserCallout() == nullptr; }));
    ASSERT_NEAR (plain ("mix"), savedMix, 0.5f);
    ASSERT_TRUE (pumpUntil ([this] { return editor->hasKeyboardFocus (true) && editor->getPeer()->isFocused(); }));

    pointer.typeKey ("z", true);
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (plain ("mix") - 30.0f) < 0.5f; }));
}
} // namespace
} // namespace tessival
