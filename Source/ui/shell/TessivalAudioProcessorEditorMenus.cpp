// The editor's menus and call-outs, kept apart from its construction, layout and drawing.
#include "ui/presets/PresetBrowserComponent.h"
#include "ui/presets/ResetMenu.h"
#include "ui/shell/AboutComponent.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"

namespace tessival
{
void TessivalAudioProcessorEditor::showResetMenu()
{
    JUCE_ASSERT_MESSAGE_THREAD
    lookAndFeel.setMenuScale (uiScale());
    auto menu = resetMenu::build();
    menu.setLookAndFeel (&lookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (topBar.getResetLabel().getScreenBounds()),
                        [self = safeThis] (int item)
                        {
                            if (self != nullptr)
                                self->applyResetMenuChoice (item);
                        });
}

void TessivalAudioProcessorEditor::applyResetMenuChoice (int item)
{
    if (item == resetMenu::windowSize)
        applyUiPreset (1, true, true);
    else if (! resetMenu::runModelReset (processor, item, selectedCurve))
        return;
    refreshFromModel();
}

void TessivalAudioProcessorEditor::togglePresetBrowser()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (presetBrowserCallout != nullptr)
    {
        dismissCallout (presetBrowserCallout);
        return;
    }

    const auto target = getLocalArea (&topBar, topBar.getPresetLabel().getBounds());
    const auto u = uiScale();
    auto browser = std::make_unique<PresetBrowserComponent> (processor);
    browser->setUiScale (u);
    browser->setSize (juce::roundToInt (460.0f * u), juce::roundToInt (410.0f * u));
    browser->onPresetChanged = [self = safeThis]
    {
        if (self != nullptr)
            self->refreshFromModel();
    };
    presetBrowserCallout = &launchCallout (std::move (browser), target, 12.0f);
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

    auto& box = launchCallout (std::move (panel), { centre.x, centre.y, 1, 1 }, 0.0f);
    box.centreOn (centre);
    box.toFront (true);
    // Escape reaches the panel only while it has the focus.
    content.grabKeyboardFocus();
    aboutCallout = &box;
}

void TessivalAudioProcessorEditor::closeAboutPanel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    dismissCallout (aboutCallout);
    aboutLink.setVisible (true);
}

EditorCallout& TessivalAudioProcessorEditor::launchCallout (std::unique_ptr<juce::Component> content,
                                                               juce::Rectangle<int> target, float arrowSize)
{
    auto& box = EditorCallout::launch (std::move (content), target, *this,
                                       [self = safeThis]
                                       {
                                           // The keys (undo, redo) work again without a click first.
                                           if (self != nullptr && self->isShowing())
                                               self->grabKeyboardFocus();
                                       });
    box.setLookAndFeel (&lookAndFeel);
    box.setArrowSize (arrowSize);
    // Placed again: the box placed itself before it had our arrow size and look.
    box.pointAt (target);
    box.toFront (true);
    return box;
}

// A dismissed box goes away on a later message, possibly after the editor and its look and
// feel, so it stops drawing with them at once.
void TessivalAudioProcessorEditor::dismissCallout (juce::Component::SafePointer<EditorCallout>& callout)
{
    if (auto* box = callout.getComponent())
    {
        // Hidden now: its content may hold the processor, which the host may delete next.
        box->setVisible (false);
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }
    callout = nullptr;
}
} // namespace tessival
