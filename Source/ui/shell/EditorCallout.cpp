#include "ui/shell/EditorCallout.h"

namespace tessival
{
class EditorCallout::Owner final : public juce::ModalComponentManager::Callback,
                                   private juce::Timer
{
public:
    Owner (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component& editor,
           std::function<void()> closed)
        : content (std::move (c)),
          box (*content, area, editor),
          onClosed (std::move (closed))
    {
        box.setVisible (true);
        box.enterModalState (true, this); // the modal manager owns this from here on
        startTimer (200);
    }

    void modalStateFinished (int) override { juce::NullCheckedInvocation::invoke (onClosed); }

    EditorCallout& callout() noexcept { return box; }

private:
    // The keys passing from one of our windows to another leave none of them focused for a
    // moment: only a second look that still finds the application in the background closes.
    void timerCallback() override
    {
        const auto background = ! juce::Process::isForegroundProcess();
        if (background && wasInBackground)
            box.dismiss();
        wasInBackground = background;
    }

    std::unique_ptr<juce::Component> content;
    EditorCallout box;
    std::function<void()> onClosed;
    bool wasInBackground = false;
};

EditorCallout& EditorCallout::launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                      juce::Component& editor, std::function<void()> onClosed)
{
    jassert (content != nullptr);
    return (new Owner (std::move (content), area, editor, std::move (onClosed)))->callout();
}

EditorCallout::EditorCallout (juce::Component& shown, juce::Rectangle<int> area, juce::Component& editorShowing)
    : juce::CallOutBox (shown, editorShowing.localAreaToGlobal (area), nullptr),
      editor (&editorShowing)
{
    setDismissalMouseClicksAreAlwaysConsumed (true);
}

void EditorCallout::pointAt (juce::Rectangle<int> area)
{
    if (editor == nullptr)
        return;
    const auto onScreen = editor->localAreaToGlobal (area);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (onScreen))
        updatePosition (onScreen, display->userArea);
}

void EditorCallout::centreOn (juce::Point<int> point)
{
    if (editor != nullptr)
        setCentrePosition (editor->localPointToGlobal (point));
}

void EditorCallout::inputAttemptWhenModal()
{
    // Only a press answers; the framework reports keyboard focus moving onto a blocked
    // component the same way, wherever the pointer rests.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return juce::Component::inputAttemptWhenModal(); // brings the call-out to the front
    if (editor == nullptr || ! editor->getLocalBounds().contains (editor->getMouseXYRelative()))
    {
        // Leaving the modal state now lets the framework deliver the click.
        exitModalState (0);
        setVisible (false);
        return;
    }
    juce::CallOutBox::inputAttemptWhenModal();
}
} // namespace tessival
