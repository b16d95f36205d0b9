#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/ValueText.h"

namespace tessival
{
/*  A parameter shown as text: vertical drags change it, a click without a drag lets the user
    type a value. Every drag and every typed value is one change gesture for the host.
    Without the parameter it was asked for, the control stays blank and inert. */
class TextValueSlider final : public juce::Label
{
public:
    TextValueSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, int decimals,
                     const juce::String& suffix);
    ~TextValueSlider() override;

    void setFormatter (ValueText::Formatter formatter);
    // Vertical distance that sweeps the whole normalised range.
    void setPixelsPerFullRange (float pixels);
    // Text colour at rest and under the pointer.
    void setTextColours (juce::Colour resting, juce::Colour hovered);

    // Around each edit from the mouse or the keyboard, for undo transactions.
    std::function<void()> onDragStart, onDragEnd;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /*  The second click of the double-click that opened the text lands on the text editor,
        which would select only the word under the pointer: the whole value stays selected, so
        that typing replaces it. Called after the editor's own handling. */
    struct OpeningClicks final : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override { keepAllSelected (e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { keepAllSelected (e); }
        void keepAllSelected (const juce::MouseEvent& e);
        juce::uint32 shownAt = 0;
    };

    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    void textWasEdited() override;

    void parameterChanged (float plainValue);
    void applyValue (float newValue);
    void beginEdit();
    void endEdit();
    void refreshText();

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    ValueText valueText;
    OpeningClicks openingClicks;
    float value = 0.0f; // normalised
    float dragStartY = 0.0f, dragStartValue = 0.0f;
    bool moved = false;
    float pixelsPerFullRange = 300.0f;
    juce::Colour restingText { 0xb8ffffff }, hoveredText { 0xebffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextValueSlider)
};
} // namespace tessival
