// The top bar's reset menu and the about panel in a real window: each menu item chosen with the
// keys a user would press, each reset checked in the model, in the undo history and in what the
// editor shows; the call-outs opened and closed the ways a user closes them.
#include <gtest/gtest.h>

#include "OnScreenEditor.h"
#include "SyntheticMouse.h"
#include "processor/ParameterIds.h"
#include "ui/presets/PresetBrowserComponent.h"
#include "ui/presets/ResetMenu.h"
#include "ui/shell/AboutComponent.h"

namespace tessival
{
namespace
{
using C = PanelControl;

// Builds on the on-screen editor fixture with helpers that act through synthetic clicks and key
// presses. It also keeps a second, untouched processor as the reference for default curves.
class EditorMenusTest : public test::OnScreenEditor
{
protected:
    // Opens the menu with a click on "Reset" and walks down to the item (0: Escape instead).
    void chooseResetItem (int item)
    {
        // A click at (5, 5) lands inside the "Reset" label, which opens the menu as the current
        // modal component.
        test::SyntheticMouse (editor->getTopBar().getResetLabel()).click (5.0f, 5.0f);
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        // Item `n` is reached with `n` Down presses from the top, and Return chooses it. Item 0
        // sends Escape, so nothing is chosen.
        for (int i = 0; i < item; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (item == 0 ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        // Once the menu has gone, one more pump runs the messages the choice posted, before the
        // caller checks the model.
        EXPECT_TRUE (test::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        test::pumpMessages();
    }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        jassert (parameter != nullptr);
        // `setValueNotifyingHost` takes a value from 0 to 1, so the plain value is converted with
        // the parameter's own range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Reads the attack the processor keeps cached, not the value the editor shows.
    float attack() const { return processor.cachedParameters().attackMs.load(); }
    // Reads what the attack control shows; the cast to a reference needs that control to be a
    // `juce::Label`.
    juce::String attackText() const { return dynamic_cast<juce::Label&> (*editor->controlFor (C::attack)).getText(); }
    // A curve counts as default when its nodes equal those of the same curve in the untouched
    // `defaults` processor.
    bool curveIsDefault (int index) const { return processor.getCurveNodes (index) == defaults.getCurveNodes (index); }

    AboutComponent& openAbout()
    {
        test::SyntheticMouse (editor->getAboutLink()).click (5.0f, 5.0f);
        auto* box = editor->getAboutCallout();
        EXPECT_NE (box, nullptr);
        // The about panel is the call-out's first child.
        auto* about = box != nullptr ? dynamic_cast<AboutComponent*> (box->getChildComponent (0)) : nullptr;
        EXPECT_NE (about, nullptr);
        return *about;
    }

    bool aboutIsGone()
    {
        return test::pumpUntil ([this] { return editor->getAboutCallout() == nullptr; });
    }

    // Never edited, so its curves are the defaults each check compares against.
    const TessivalAudioProcessor defaults;
    // Three nodes that differ from the default curve, so any curve set to them no longer counts as
    // default.
    const std::vector<CurveNode> edited { { -90.0f, -90.0f }, { -30.0f, -36.0f }, { 0.0f, -12.0f } };
};

// Slot A holds attack 50 ms; B, active, holds attack 70 ms, edited main and mid curves and
// bypass; the curve view shows the mid curve.
TEST_F (EditorMenusTest, EachResetItemIsOneNamedUndoStepAndTheEditorShowsItsResult)
{
    // `attackMs` is the attack expected in slot B after the reset. `mainDefault` and `midDefault`
    // give the expected state of curves 0 and 1.
    const struct
    {
        int item;
        const char* undoName;
        float attackMs; // NaN: the default
        int activeSlot;
        bool mainDefault, midDefault;
    } cases[] = {
        { resetMenu::thisCurve, "Reset this curve", 70.0f, 1, false, true },
        { resetMenu::allCurves, "Reset all curves", 70.0f, 1, true, true },
        { resetMenu::parameters, "Reset parameters", NAN, 1, false, false },
        { resetMenu::activeSlot, "Reset active A/B", NAN, 1, true, true },
        { resetMenu::plugin, "Reset plugin", NAN, 0, true, true },
    };

    // The default attack and its text are captured before anything is edited, as the references
    // for the resets that restore defaults.
    auto& e = openEditor();
    const auto defaultAttackText = attackText();
    const auto defaultAttack = attack();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.undoName);
        // Each case starts from a full reset, so no edits carry over from the case before.
        processor.commands().resetPlugin();
        setParameter (ParamIds::attack, 50.0f);
        // Attack 50 was set while slot A was active, so it stays in A; the edits that follow all
        // go to slot B.
        processor.commands().switchAB (1);
        setParameter (ParamIds::attack, 70.0f);
        setParameter (ParamIds::bypass, 1.0f);
        for (auto curve : { 0, 1 })
            ASSERT_TRUE (processor.setCurve (curve, edited, { 0, 0 }, true));
        e.refreshFromModel();
        // With curve 1 (mid) selected, "Reset this curve" resets mid and keeps the edited main
        // curve.
        e.selectCurve (1);
        // With the history cleared, the reset is the only step, and its name is the next undo
        // name.
        processor.undoHistory().clearUndoHistory();

        chooseResetItem (c.item);

        EXPECT_EQ (processor.undoHistory().numUndoSteps(), 1);
        EXPECT_EQ (processor.undoHistory().nextUndoName(), c.undoName);
        EXPECT_EQ (processor.state().activeSlot(), c.activeSlot);
        // This relies on the `resetMenu` constants ordering `activeSlot` and `plugin` after the
        // other items. Only those two items drop the "*" from the preset text.
        EXPECT_EQ (e.getTopBar().getPresetText(), c.item >= resetMenu::activeSlot ? "(unsaved)" : "(unsaved)*");
        EXPECT_FLOAT_EQ (attack(), std::isnan (c.attackMs) ? defaultAttack : c.attackMs);
        // The shown attack text equals the default text exactly when the model's attack is
        // expected back at its default.
        EXPECT_EQ (attackText() == defaultAttackText, std::isnan (c.attackMs)) << attackText();
        EXPECT_EQ (curveIsDefault (0), c.mainDefault);
        EXPECT_EQ (curveIsDefault (1), c.midDefault);
        // Curve 2 was never edited, so every case leaves it default.
        EXPECT_TRUE (curveIsDefault (2));
        EXPECT_TRUE (e.getTopBar().isBypassed()) << "no reset touches bypass";

        // The other slot: untouched, except by "Reset plugin".
        processor.commands().switchAB (1 - c.activeSlot);
        EXPECT_FLOAT_EQ (attack(), c.item == resetMenu::plugin ? defaultAttack : 50.0f);

        // Undo takes back that switch, then the reset, in the slot it was made in.
        ASSERT_TRUE (processor.undoHistory().undo());
        ASSERT_TRUE (processor.undoHistory().undo());
        EXPECT_EQ (processor.state().activeSlot(), 1);
        EXPECT_FLOAT_EQ (attack(), 70.0f);
        EXPECT_FALSE (curveIsDefault (1));
    }
}

TEST_F (EditorMenusTest, ResetMenuIsSizedForTheWindowAndDismissingItChangesNothing)
{
    auto& e = openEditor();
    auto& lookAndFeel = dynamic_cast<PluginLookAndFeel&> (e.getLookAndFeel());
    // The menu scale is set to a value away from the editor's, so the check below shows that
    // opening the menu set it.
    lookAndFeel.setMenuScale (2.5f);
    setParameter (ParamIds::attack, 50.0f);
    // The whole state is captured as XML, so any change made by dismissing the menu would show in
    // the comparison.
    const auto before = processor.state().captureState (true).toXmlString();

    chooseResetItem (0);
    EXPECT_FLOAT_EQ (lookAndFeel.getMenuScale(), e.uiScale());
    EXPECT_EQ (processor.state().captureState (true).toXmlString(), before);
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 0);
}

TEST_F (EditorMenusTest, ResetWindowSizeGivesSizeMWithParametersAsTheNewDefault)
{
    processor.state().setUiPreset (0);
    processor.state().setUiShowParams (false);
    auto& e = openEditor();
    // 598 is the width for preset 0 without parameters.
    ASSERT_EQ (e.getWidth(), 598);

    chooseResetItem (resetMenu::windowSize);
    // The menu hands its choice over asynchronously; a busy machine may take a few rounds.
    EXPECT_TRUE (test::pumpUntil ([&e] { return e.getWidth() == 1025; }));
    EXPECT_EQ (e.getWidth(), 1025);
    // 1025 × 705 is the size for preset 1 with parameters.
    EXPECT_EQ (e.getHeight(), 705);
    EXPECT_TRUE (e.isShowingParams());
    EXPECT_EQ (processor.undoHistory().numUndoSteps(), 0);
    // Reads the settings file the editor writes, to check that the new default was stored and not
    // only applied.
    juce::PropertiesFile stored (EditorSettings::options());
    EXPECT_EQ (stored.getIntValue ("defaultUiPreset", -1), 1);
    EXPECT_TRUE (stored.getBoolValue ("defaultUiShowParams", false));
}

TEST_F (EditorMenusTest, AboutPanelShowsThisBuildAndTheLinkToggles)
{
    openEditor();
    auto& about = openAbout();
    // At scale 1 the card sits 30 in and 24 down, so it is 520 − 60 = 460 wide and 300 − 48 = 252
    // high.
    EXPECT_EQ (about.getWidth(), 520);
    EXPECT_EQ (about.getHeight(), 300);
    EXPECT_EQ (about.cardBounds(), juce::Rectangle<int> (30, 24, 460, 252));
    EXPECT_EQ (about.getTitleLabel().getText(), "Tessival");
    EXPECT_EQ (about.getDescriptionLabel().getText(), "Curve-Based Dynamic Processor");
    EXPECT_EQ (about.getVersionLabel().getText(), "Version " JucePlugin_VersionString);
    // The version text comes from the build macro, so its form is checked separately: three parts
    // split by dots.
    EXPECT_TRUE (juce::String (JucePlugin_VersionString).matchesWildcard ("*.*.*", false));
    EXPECT_EQ (about.getDeveloperLabel().getText(), "Developed by Korrendal Audio");
    EXPECT_EQ (about.getWebsiteLink().getText(), "korrendal.audio");
    const struct
    {
        const juce::Component& label;
        int y;
    } rows[] { { about.getTitleLabel(), 44 },
               { about.getDescriptionLabel(), 76 },
               { about.getVersionLabel(), 108 },
               { about.getDeveloperLabel(), 134 },
               { about.getWebsiteLink(), 198 } };
    for (const auto& row : rows)
        EXPECT_EQ (row.label.getY(), row.y);

    // The panel sits over the editor's centre.
    const auto box = editor->getAboutCallout()->getScreenBounds();
    // A tolerance of one pixel allows for rounding when the panel is centred on the editor.
    EXPECT_LE (std::abs (box.getCentreX() - editor->getScreenBounds().getCentreX()), 1);
    EXPECT_LE (std::abs (box.getCentreY() - editor->getScreenBounds().getCentreY()), 1);

    // A second click on the link closes the panel it opened.
    test::SyntheticMouse (editor->getAboutLink()).click (5.0f, 5.0f);
    EXPECT_TRUE (aboutIsGone());
}

TEST (AboutComponentTest, ScaleSizesFontsAndCardAndIsHeldToItsRange)
{
    AboutComponent about ("Tessival", "Curve-Based Dynamic Processor", "Developed by Korrendal Audio", "example.org");
    about.setScale (2.0f);
    about.setSize (1040, 600);
    // At scale 2 both the size and the card inset double: 1040 − 2 × 60 = 920, and 600 − 2 × 48 =
    // 504.
    EXPECT_EQ (about.cardBounds(), juce::Rectangle<int> (60, 48, 920, 504));
    EXPECT_FLOAT_EQ (about.getTitleLabel().getFont().getHeight(), 44.0f);
    EXPECT_TRUE (about.getTitleLabel().getFont().isBold());
    EXPECT_FLOAT_EQ (about.getDescriptionLabel().getFont().getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (about.getVersionLabel().getFont().getHeight(), 26.0f);
    EXPECT_FLOAT_EQ (about.getWebsiteLink().getFont().getHeight(), 26.0f);

    const struct
    {
        float requested, scale;
    } cases[] = { { 5.0f, 3.0f }, { 0.1f, 0.75f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f } };
    for (const auto& c : cases)
    {
        about.setScale (c.requested);
        EXPECT_EQ (about.getScale(), c.scale) << c.requested;
        EXPECT_FLOAT_EQ (about.getDeveloperLabel().getFont().getHeight(), 13.0f * c.scale) << c.requested;
    }
}

TEST_F (EditorMenusTest, AboutPanelClosesOnPlainEscapeAndOnAPressBesideTheCard)
{
    openEditor();
    auto* about = &openAbout();
    ASSERT_TRUE (test::pumpUntil ([&] { return about->hasKeyboardFocus (false); }));

    // Keys go to the focused panel the way the window system delivers them.
    auto* peer = about->getPeer();
    ASSERT_NE (peer, nullptr);
    // Escape with Shift held is passed through the peer, as a real key would be, and must leave
    // the panel open.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    test::pumpMessages();
    EXPECT_NE (editor->getAboutCallout(), nullptr) << "Shift+Escape leaves the panel open";
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (aboutIsGone());

    about = &openAbout();
    test::SyntheticMouse (*about).click ((float) about->cardBounds().getCentreX(),
                                         (float) about->cardBounds().getCentreY());
    test::pumpMessages();
    EXPECT_NE (editor->getAboutCallout(), nullptr) << "a press on the card keeps it";
    // Point (5, 5) lies left of and above the card, which starts at (30, 24), so this press falls
    // beside it.
    test::SyntheticMouse (*about).click (5.0f, 5.0f);
    EXPECT_TRUE (aboutIsGone());
}

TEST_F (EditorMenusTest, HidingTheEditorClosesTheBrowserAndTheAboutPanel)
{
    auto& e = openEditor();
    e.togglePresetBrowser();
    e.toggleAboutPanel();
    ASSERT_NE (e.getPresetBrowserCallout(), nullptr);
    ASSERT_NE (e.getAboutCallout(), nullptr);

    // Hiding the editor closes both call-outs, and the about link's own visible flag stays set.
    e.setVisible (false);
    EXPECT_TRUE (
        test::pumpUntil ([&] { return e.getPresetBrowserCallout() == nullptr && e.getAboutCallout() == nullptr; }));
    EXPECT_TRUE (e.getAboutLink().isVisible());
}

// Everything a call-out owns goes away with it, however often it opens, and with the editor.
TEST_F (EditorMenusTest, OpeningAndClosingRepeatedlyLeavesNothingBehind)
{
    auto& desktop = juce::Desktop::getInstance();
    // Desktop components are counted before and after the editor opens. Each round must come back
    // to the count with the editor open.
    const auto windowsBefore = desktop.getNumComponents();
    auto& e = openEditor();
    const auto withEditor = desktop.getNumComponents();

    for (int round = 0; round < 12; ++round)
    {
        e.togglePresetBrowser();
        e.toggleAboutPanel();
        ASSERT_NE (e.getPresetBrowserCallout(), nullptr);
        // These safe pointers turn null once their components are deleted, which shows that
        // closing a call-out deletes its content.
        juce::Component::SafePointer<juce::Component> browser (e.getPresetBrowserCallout()->getChildComponent (0));
        juce::Component::SafePointer<juce::Component> about (e.getAboutCallout()->getChildComponent (0));
        test::pumpMessages();
        e.togglePresetBrowser();
        e.toggleAboutPanel();
        ASSERT_TRUE (test::pumpUntil ([&] { return browser == nullptr && about == nullptr; })) << round;
        EXPECT_EQ (desktop.getNumComponents(), withEditor) << round;
    }

    // Closing the editor with both open.
    e.togglePresetBrowser();
    e.toggleAboutPanel();
    test::pumpMessages();
    // Closing the editor while both call-outs are open must remove them along with it, bringing
    // the count back to where it started.
    closeEditor();
    EXPECT_TRUE (test::pumpUntil ([&] { return desktop.getNumComponents() == windowsBefore; }));
}
} // namespace
} // namespace tessival
