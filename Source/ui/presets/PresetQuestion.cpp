/*
 * Builds an OK/Cancel warning window as a child of the browser and runs it modally, with a
 * callback that turns the button result into a bool. It returns a SafePointer, which the browser
 * keeps so it can close the question unanswered. A press outside the window cancels the question
 * and is passed on to whatever is modal beneath.
 */
#include "ui/presets/PresetQuestion.h"

namespace tessival
{
PresetQuestion::PresetQuestion (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::WarningIcon)
{
    // OK returns 1 and Cancel 0. The callback maps only 1 to true, so exitModalState (0) called
    // from elsewhere also means no.
    addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

juce::Component::SafePointer<PresetQuestion> PresetQuestion::ask (juce::Component& browser, const juce::String& title,
                                                                  const juce::String& message,
                                                                  std::function<void (bool)> onAnswer)
{
    auto* question = new PresetQuestion (title, message);
    browser.addAndMakeVisible (question);
    question->setCentrePosition (browser.getLocalBounds().getCentre());
    // The final true has the window deleted when its modal state ends, so nothing else owns it.
    question->enterModalState (true,
                               juce::ModalCallbackFunction::create (
                                   [answer = std::move (onAnswer)] (int result)
                                   { juce::NullCheckedInvocation::invoke (answer, result == 1); }),
                               true);
    question->focus.start();
    return question;
}

void PresetQuestion::inputAttemptWhenModal()
{
    // Only a press outside answers; the framework reports keyboard focus moving onto a blocked
    // component the same way, wherever the pointer rests.
    auto* window = getTopLevelComponent();
    // The base behaviour stays when the question is its own top-level window, when no mouse button
    // is down, or when the press lies inside the window.
    if (window == this || ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || window->getLocalBounds().contains (window->getMouseXYRelative()))
        return juce::AlertWindow::inputAttemptWhenModal();

    // After cancelling, the next modal component receives the same input attempt, which lets the
    // click go on to do its usual work.
    exitModalState (0);
    if (auto* below = juce::Component::getCurrentlyModalComponent())
        below->inputAttemptWhenModal();
}
} // namespace tessival
