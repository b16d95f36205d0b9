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
    void timerCallback() override
    {
        if (! juce::Process::isForegroundProcess())
            box.dismiss();
    }

    std::unique_ptr<juce::Component> content;
    EditorCallout box;
    std::function<void()> onClosed;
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
