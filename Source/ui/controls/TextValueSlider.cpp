/*
 * A text label that shows one parameter's value and edits it. The ParameterAttachment reports host
 * changes to parameterChanged, which stores the normalised value and reformats the text through
 * ValueText. Drags and typed values go through applyValue inside a beginEdit/endEdit pair, so each
 * one is a single gesture. A press opens the gesture, a drag moves the value relative to where the
 * press began, and a release without movement opens the text editor. While that editor is shown,
 * it carries the OpeningClicks listener.
 */
#include "ui/controls/TextValueSlider.h"

#include "ui/shell/Fonts.h"

namespace tessival
{
TextValueSlider::TextValueSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                  int decimals, const juce::String& suffix)
    : parameter (state.getParameter (parameterID)),
      valueText (decimals, suffix)
{
    setJustificationType (juce::Justification::centred);
    setFont (makeFont (15.0f));
    setColour (juce::Label::textColourId, restingText);

    if (parameter == nullptr)
        return;

    attachment =
        std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float plain) { parameterChanged (plain); });
    // Runs parameterChanged once with the current value, so the text is filled before the host
    // changes anything.
    attachment->sendInitialUpdate();
}

TextValueSlider::~TextValueSlider()
{
    // The label deletes an open text editor after this class's members are gone.
    if (auto* textEditor = getCurrentTextEditor())
        textEditor->removeMouseListener (&openingClicks);
}

void TextValueSlider::setFormatter (ValueText::Formatter formatter)
{
    valueText.setFormatter (std::move (formatter));
    refreshText();
}

void TextValueSlider::setTextColours (juce::Colour resting, juce::Colour hovered)
{
    restingText = resting;
    hoveredText = hovered;
    setColour (juce::Label::textColourId, isMouseOver() ? hoveredText : restingText);
}

void TextValueSlider::setPixelsPerFullRange (float pixels) { pixelsPerFullRange = pixels; }

void TextValueSlider::mouseEnter (const juce::MouseEvent&) { setColour (juce::Label::textColourId, hoveredText); }

void TextValueSlider::mouseExit (const juce::MouseEvent&) { setColour (juce::Label::textColourId, restingText); }

void TextValueSlider::mouseDown (const juce::MouseEvent& e)
{
    // A null attachment means the parameter was not found; every mouse handler then does nothing.
    if (attachment == nullptr)
        return;

    dragStartY = e.position.y;
    // The drag works in normalised units, relative to the value at the press.
    dragStartValue = value;
    moved = false;
    // The gesture opens at the press even if no drag follows; mouseUp closes it in both cases.
    beginEdit();
}

void TextValueSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (attachment == nullptr)
        return;

    // Screen y grows downwards, so dragging up raises the value. Example: at 300 pixels per full
    // range, a 60-pixel drag up from 0.5 gives 0.5 + 60 / 300 = 0.7, clamped to [0, 1].
    const auto dragged = juce::jlimit (0.0f, 1.0f, dragStartValue + (dragStartY - e.position.y) / pixelsPerFullRange);
    // A move that changes nothing leaves `moved` false, so the release still counts as a click.
    if (juce::approximatelyEqual (dragged, value))
        return;

    moved = true;
    applyValue (dragged);
}

void TextValueSlider::mouseUp (const juce::MouseEvent&)
{
    if (attachment == nullptr)
        return;

    endEdit();

    if (! moved)
    {
        // The label is editable only while this editor is open; editorAboutToBeHidden switches
        // editing off again.
        setEditable (true);
        showEditor();
    }
}

void TextValueSlider::OpeningClicks::keepAllSelected (const juce::MouseEvent& e)
{
    // The second click keeps everything selected only within the double-click timeout after the
    // editor appeared. Later double-clicks inside the editor still select a word.
    const auto sinceShown = juce::Time::getMillisecondCounter() - shownAt;
    if (e.getNumberOfClicks() > 1 && sinceShown < (juce::uint32) juce::MouseEvent::getDoubleClickTimeout())
        if (auto* textEditor = dynamic_cast<juce::TextEditor*> (e.eventComponent))
            textEditor->selectAll();
}

void TextValueSlider::editorShown (juce::TextEditor* textEditor)
{
    juce::Label::editorShown (textEditor);
    openingClicks.shownAt = juce::Time::getMillisecondCounter();
    // The listener is added after the timestamp is set, and only to the editor itself (not its
    // children).
    textEditor->addMouseListener (&openingClicks, false);
}

void TextValueSlider::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden (textEditor);
    setEditable (false);
}

// Only reached when the user changed the text and did not cancel: an untouched editor must not
// turn a rounded display (such as "10 ms" for 10.4) back into the value it shows.
void TextValueSlider::textWasEdited()
{
    if (attachment != nullptr)
    {
        const auto& range = parameter->getNormalisableRange();
        // range.start is the lowest value, so the formatter's word for it (such as "Off") reads
        // back as that value.
        const auto typed = valueText.parse (getText(), range.start);
        // The typed value is clamped to the range, snapped to a legal step, then normalised. Text
        // that does not parse keeps the current value, so nothing is sent.
        const auto typedValue =
            typed.has_value() ? range.convertTo0to1 (range.snapToLegalValue (juce::jlimit (range.start, range.end, *typed))) : value;

        if (! juce::approximatelyEqual (typedValue, value))
        {
            beginEdit();
            applyValue (typedValue);
            endEdit();
        }
    }

    // The label still holds what was typed.
    refreshText();
}

void TextValueSlider::parameterChanged (float plainValue)
{
    value = parameter->convertTo0to1 (plainValue);
    refreshText();
}

void TextValueSlider::applyValue (float newValue)
{
    value = newValue;
    // Only called between beginEdit and endEdit, while the attachment's gesture is open.
    attachment->setValueAsPartOfGesture (parameter->convertFrom0to1 (newValue));
    refreshText();
}

void TextValueSlider::beginEdit()
{
    // onDragStart fires before the gesture opens and onDragEnd after it closes, so the owner's
    // transaction encloses the whole gesture.
    juce::NullCheckedInvocation::invoke (onDragStart);
    attachment->beginGesture();
}

void TextValueSlider::endEdit()
{
    attachment->endGesture();
    juce::NullCheckedInvocation::invoke (onDragEnd);
}

void TextValueSlider::refreshText()
{
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // The shown text is snapped to a legal value, so a stepped parameter shows its step rather
    // than a value between steps.
    setText (valueText.format (range.snapToLegalValue (range.convertFrom0to1 (value))), juce::dontSendNotification);
}
} // namespace tessival
