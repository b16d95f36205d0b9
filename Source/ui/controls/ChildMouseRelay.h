#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  Passes the mouse events of an owner's children on to a listener, so the owner also sees
    presses on its controls. Events on the owner itself are left out: the owner's own handlers
    get those already, and hearing a press twice would undo a toggle. */
class ChildMouseRelay final : public juce::MouseListener
{
public:
    ChildMouseRelay (juce::Component& ownerToWatch, juce::MouseListener& listenerToTell)
        : owner (ownerToWatch),
          listener (listenerToTell)
    {
        owner.addMouseListener (this, true);
    }

    ~ChildMouseRelay() override { owner.removeMouseListener (this); }

    void mouseMove (const juce::MouseEvent& e) override { relay (e, &juce::MouseListener::mouseMove); }
    void mouseExit (const juce::MouseEvent& e) override { relay (e, &juce::MouseListener::mouseExit); }
    void mouseDown (const juce::MouseEvent& e) override { relay (e, &juce::MouseListener::mouseDown); }
    void mouseDrag (const juce::MouseEvent& e) override { relay (e, &juce::MouseListener::mouseDrag); }
    void mouseUp (const juce::MouseEvent& e) override { relay (e, &juce::MouseListener::mouseUp); }

private:
    void relay (const juce::MouseEvent& e, void (juce::MouseListener::*handler) (const juce::MouseEvent&))
    {
        if (e.eventComponent != &owner)
            (listener.*handler) (e);
    }

    juce::Component& owner;
    juce::MouseListener& listener;

    JUCE_DECLARE_NON_COPYABLE (ChildMouseRelay)
};
} // namespace tessival
