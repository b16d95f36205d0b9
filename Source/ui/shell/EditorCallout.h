#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  A call-out of the editor: a window of its own, because the editor's OpenGL surface is a
    native window that would hide anything drawn inside the editor; stacked like any window,
    not above every other application's. Modal like any call-out, and closed when the process
    goes to the background.

    A click inside the editor only closes it. A click elsewhere in the window (the title bar, its
    close button) closes it at once and still does what it was for, so closing the window never
    takes two clicks. onClosed runs however it closed. Message thread.
*/
class EditorCallout final : public juce::CallOutBox
{
public:
    // The box, owned by the modal manager until it closes. Areas are in the editor's coordinates.
    static EditorCallout& launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                  juce::Component& editor, std::function<void()> onClosed);

    EditorCallout (juce::Component& shown, juce::Rectangle<int> area, juce::Component& editor);

    // Points the arrow at area again (after a new arrow size, look or editor size).
    void pointAt (juce::Rectangle<int> area);
    // Without an arrow: centred on a point.
    void centreOn (juce::Point<int> point);

    void inputAttemptWhenModal() override;

private:
    class Owner;

    // The editor may go before the box, which closes on a later message.
    juce::Component::SafePointer<juce::Component> editor;
};
} // namespace tessival
