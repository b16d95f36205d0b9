#include "ui/presets/PresetQuestion.h"

namespace tessival
{
PresetQuestion::PresetQuestion (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::WarningIcon)
{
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
    question->enterModalState (true,
                               juce::ModalCallbackFunction::create (
                                   [answer = std::move (onAnswer)] (int result)
                                   { juce::NullCheckedInvocation::invoke (answer, result == 1); }),
                               true);
    question->startTimer (50);
    return question;
}

// The window system may hand the keys to the browser's window a little later than the question
// asks for them: it asks again for half a second, never longer, so it takes nothing from other
// applications.
void PresetQuestion::timerCallback()
{
    auto* peer = getPeer();
    const auto focused = hasKeyboardFocus (true) && peer != nullptr && peer->isFocused();
    if (focused || --focusTicksLeft <= 0)
        return stopTimer();
    if (peer != nullptr)
        peer->grabFocus();
    grabKeyboardFocus();
}

void PresetQuestion::inputAttemptWhenModal()
{
    auto* window = getTopLevelComponent();
    if (window == this || window->getLocalBounds().contains (window->getMouseXYRelative()))
        return juce::AlertWindow::inputAttemptWhenModal();

    exitModalState (0);
    if (auto* below = juce::Component::getCurrentlyModalComponent())
        below->inputAttemptWhenModal();
}
} // namespace tessival
