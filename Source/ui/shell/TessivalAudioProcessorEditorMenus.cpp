// The editor's menus and call-outs, kept apart from its construction, layout and drawing.
#include "ui/controls/EditorStyle.h"
#include "ui/presets/PresetBrowserComponent.h"
#include "ui/presets/ResetMenu.h"
#include "ui/shell/AboutComponent.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"
#include "ui/shell/UiSizeCalloutContent.h"

namespace tessival
{
// Opens the reset menu without blocking. The choice arrives later in the callback, when the editor
// may already be gone, so the callback goes through safeThis and does nothing once that is null.
void TessivalAudioProcessorEditor::showResetMenu()
{
    JUCE_ASSERT_MESSAGE_THREAD
    lookAndFeel.setMenuScale (uiScale());
    auto menu = resetMenu::build();
    // The menu draws with the editor's look and feel, whose menu scale was set just above to the
    // current UI scale, so its items match the editor's size.
    menu.setLookAndFeel (&lookAndFeel);
    // Popup menus are placed in screen coordinates, hence the reset label's screen bounds rather
    // than its local ones.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (topBar.getResetLabel().getScreenBounds()),
                        [self = safeThis] (int item)
                        {
                            if (self != nullptr)
                                self->applyResetMenuChoice (item);
                        });
}

void TessivalAudioProcessorEditor::applyResetMenuChoice (int item)
{
    // The window-size item goes straight to applyUiPreset with index 1 (the "M" entry of the size
    // picker) and parameters shown. Every other item goes to resetMenu::runModelReset, and when
    // that returns false nothing is refreshed.
    if (item == resetMenu::windowSize)
        applyUiPreset (1, true, true);
    else if (! resetMenu::runModelReset (processor, item, selectedCurve))
        return;
    // Reached after either path, so the controls show the model's new state.
    refreshFromModel();
}

void TessivalAudioProcessorEditor::togglePresetBrowser()
{
    // A second call closes the browser, since the SafePointer is non-null only while its call-out
    // lives.
    JUCE_ASSERT_MESSAGE_THREAD
    if (presetBrowserCallout != nullptr)
    {
        dismissCallout (presetBrowserCallout);
        return;
    }

    // The preset label lives in the top bar, so its bounds are converted into the editor's
    // coordinates for launchCallout.
    const auto target = getLocalArea (&topBar, topBar.getPresetLabel().getBounds());
    const auto u = uiScale();
    auto browser = std::make_unique<PresetBrowserComponent> (processor);
    browser->setUiScale (u);
    // The size is given in unscaled units times the UI scale: at u = 1.5 the browser is 690 by
    // 615.
    browser->setSize (juce::roundToInt (460.0f * u), juce::roundToInt (410.0f * u));
    browser->onPresetChanged = [self = safeThis]
    {
        if (self != nullptr)
            self->refreshFromModel();
    };
    // The reference is taken before ownership moves into the call-out. Focus is asked for only
    // after launch, once the browser sits in a shown box.
    auto& shown = *browser;
    presetBrowserCallout = &launchCallout (std::move (browser), target, 12.0f);
    shown.focusNameField();
}

void TessivalAudioProcessorEditor::toggleAboutPanel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (aboutCallout != nullptr)
    {
        closeAboutPanel();
        return;
    }

    const auto centre = getLocalBounds().getCentre();
    const auto u = uiScale();

    // Shown without its scheme; the panel adds it back when it opens the address.
    const auto website = juce::String (JucePlugin_ManufacturerWebsite).fromFirstOccurrenceOf ("://", false, false);
    auto panel = std::make_unique<AboutComponent> (JucePlugin_Name, "Curve-Based Dynamic Processor",
                                                   "Developed by " JucePlugin_Manufacturer, website);
    panel->setScale (u);
    panel->setSize (juce::roundToInt (520.0f * u), juce::roundToInt (300.0f * u));
    panel->onClose = [self = safeThis]
    {
        if (self != nullptr)
            self->closeAboutPanel();
    };
    auto& content = *panel;

    // A 1 by 1 target at the centre with no arrow, followed by centreOn, puts the panel over the
    // middle of the editor instead of beside a control.
    auto& box = launchCallout (std::move (panel), { centre.x, centre.y, 1, 1 }, 0.0f);
    box.centreOn (centre);
    box.toFront (true);
    // Escape reaches the panel only while it has the focus.
    content.grabKeyboardFocus();
    aboutCallout = &box;
}

// Also reached through the panel's onClose, so the about link is shown again whichever way the
// panel closes.
void TessivalAudioProcessorEditor::closeAboutPanel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    dismissCallout (aboutCallout);
    aboutLink.setVisible (true);
}

// Every call-out in this file is opened through here, so each gets the editor's look and feel and
// the refocus callback. Callers keep the returned box in a SafePointer, which becomes null when
// the box is deleted.
EditorCallout& TessivalAudioProcessorEditor::launchCallout (std::unique_ptr<juce::Component> content,
                                                               juce::Rectangle<int> target, float arrowSize)
{
    auto& box = EditorCallout::launch (std::move (content), target, *this,
                                       [self = safeThis]
                                       {
                                           // The keys (undo, redo) work again without a click first.
                                           if (self != nullptr)
                                               self->focusTicksLeft = 30;
                                       });
    box.setLookAndFeel (&lookAndFeel);
    box.setArrowSize (arrowSize);
    // Placed again: the box placed itself before it had our arrow size and look.
    box.pointAt (target);
    // toFront with true also gives the box keyboard focus.
    box.toFront (true);
    return box;
}

// A dismissed box goes away on a later message, possibly after the editor and its look and
// feel, so it stops drawing with them at once.
void TessivalAudioProcessorEditor::dismissCallout (juce::Component::SafePointer<EditorCallout>& callout)
{
    // An already closed or never opened call-out is skipped, but the pointer is still cleared
    // below.
    if (auto* box = callout.getComponent())
    {
        // Hidden now: its content may hold the processor, which the host may delete next.
        box->setVisible (false);
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }
    // Cleared at once, so the toggle methods treat the call-out as closed even though the box
    // itself goes away later.
    callout = nullptr;
}
void TessivalAudioProcessorEditor::dismissUiSizeCallout() { dismissCallout (uiSizeCallout); }

void TessivalAudioProcessorEditor::toggleUiSizeCallout()
{
    // Like the other toggles, a second call closes. The content is built anew at each opening and
    // filled from the editor's current uiPresetIndex and showParams.
    if (uiSizeCallout != nullptr)
    {
        dismissUiSizeCallout();
        return;
    }

    const auto target = layout.uiSizeButton;
    const auto u = uiScale();

    auto content = std::make_unique<UiSizeCalloutContent>();
    content->getTitle().setText ("UI Size", juce::dontSendNotification);
    content->getTitle().setJustificationType (juce::Justification::centredLeft);
    content->getTitle().setColour (juce::Label::textColourId, juce::Colour (0xe6ffffff));
    content->getPicker().setItems ({ "S", "M", "L", "XL" });
    applyEditorPickerStyle (content->getPicker());
    content->getToggle().setButtonText ("show parameter");
    content->getToggle().setColour (juce::ToggleButton::textColourId, juce::Colour (0xd9ffffff));

    content->setScale (1.0f);
    // Selected without notification, so filling the picker schedules no size change. The index is
    // clamped to the items present and at most 3: uiPresetIndex 5 with four items selects 3
    // ("XL").
    content->getPicker().select (juce::jlimit (0, std::min (3, content->getPicker().getNumItems() - 1), uiPresetIndex),
                                 false);
    content->getToggle().setToggleState (showParams, juce::dontSendNotification);
    content->setScale (u);
    content->setSize (juce::roundToInt (220.0f * u), juce::roundToInt (120.0f * u));

    // Each change carries only what it changes; the other half is read when it is applied.
    content->onPresetChosen = [self = safeThis] (int index)
    {
        // Clamped to 0..3 again, the range of the four sizes.
        if (self != nullptr)
            self->scheduleUiSizeChange (juce::jlimit (0, 3, index), std::nullopt);
    };
    content->onShowParamsChanged = [self = safeThis] (bool show)
    {
        if (self != nullptr)
            self->scheduleUiSizeChange (std::nullopt, show);
    };

    uiSizeCallout = &launchCallout (std::move (content), target, 12.0f);
}

void TessivalAudioProcessorEditor::scheduleUiSizeChange (std::optional<int> preset, std::optional<bool> showParamsNow)
{
    // Each change is stamped with the time and a new token, then applied on a later message,
    // outside the picker's or toggle's callback that asked for it. 120 ms after it is applied,
    // only the newest request, and only within 400 ms of the last change, re-points the call-out
    // or reopens it.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    lastUiSizeChangeMs = now;
    const auto token = ++uiSizeRequestToken;
    calloutKeepOpenUntilMs = now + 2000.0;

    juce::MessageManager::callAsync (
        [self = safeThis, preset, showParamsNow, token]
        {
            if (self == nullptr)
                return;
            // For a toggle change preset is empty, so the current uiPresetIndex is kept; for a
            // size choice the current showParams is kept.
            self->applyUiPreset (preset.value_or (self->uiPresetIndex), showParamsNow.value_or (self->showParams),
                                 true);
            juce::Timer::callAfterDelay (120,
                                         [self, token]
                                         {
                                             // Two changes 50 ms apart take tokens n and n+1: the
                                             // first's check sees n+1 and returns, so only the
                                             // second acts. A check running over 400 ms after the
                                             // last change, when the message thread was held up,
                                             // also returns.
                                             if (self == nullptr || token != self->uiSizeRequestToken ||
                                                 juce::Time::getMillisecondCounterHiRes() - self->lastUiSizeChangeMs > 400.0)
                                                 return;
                                             if (auto* box = self->uiSizeCallout.getComponent())
                                             {
                                                 // The editor has its new size: the box points at the button again.
                                                 box->pointAt (self->layout.uiSizeButton);
                                                 box->toFront (true);
                                             }
                                             else
                                             {
                                                 // The box is gone, so uiSizeCallout is null and the
                                                 // toggle opens a new one at the button's new place.
                                                 self->toggleUiSizeCallout();
                                             }
                                         });
        });
}

} // namespace tessival
