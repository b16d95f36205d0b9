#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/FocusRetry.h"

namespace tessival
{
/*  A question the preset browser asks before it overwrites or deletes a file ("OK" / "Cancel",
    Return / Escape), shown inside the browser and modal over it, so that a key never answers a
    question the user cannot see. A click outside the browser's window answers "Cancel" and then
    does what it would have done (the browser's call-out closes, the window's close button
    works). Deleted when answered. Message thread.
*/
class PresetQuestion final : public juce::AlertWindow
{
public:
    static juce::Component::SafePointer<PresetQuestion> ask (juce::Component& browser, const juce::String& title,
                                                             const juce::String& message,
                                                             std::function<void (bool confirmed)> onAnswer);

    void inputAttemptWhenModal() override;

private:
    PresetQuestion (const juce::String& title, const juce::String& message);

    FocusRetry focus { *this };
};
} // namespace tessival
