/*
 * A segmented picker painted with juce::Graphics. It inherits its model, built with itself,
 * repaints after each style or item change, and selects the segment under the mouse on press and
 * drag. Attachment ties one picker to one parameter in both directions. A parameter change moves
 * the picker without notifying back, and a picker change becomes a one-step gesture on the
 * parameter.
 */
#include "ui/controls/IOSPicker.h"

namespace tessival
{
IOSPicker::IOSPicker() : Model (*this) {}

void IOSPicker::setItems (const juce::StringArray& newItems)
{
    Model::setItems (newItems);
    repaint();
}

void IOSPicker::select (int index, bool notify)
{
    // Repaints only when the model reports that the selection changed.
    if (Model::select (index, notify))
        repaint();
}

void IOSPicker::setColours (juce::Colour background, juce::Colour selectedSegment)
{
    style.background = background;
    style.selectedSegment = selectedSegment;
    repaint();
}

void IOSPicker::setTextColours (juce::Colour text, juce::Colour selectedText)
{
    style.text = text;
    style.selectedText = selectedText;
    repaint();
}

void IOSPicker::setCornerRadius (float radius)
{
    style.cornerRadius = std::max (radius, 0.0f);
    repaint();
}

void IOSPicker::setBorder (float thickness, juce::Colour colour)
{
    style.borderThickness = std::max (thickness, 0.0f);
    style.border = colour;
    repaint();
}

void IOSPicker::setDivider (float width, juce::Colour colour)
{
    style.dividerWidth = std::max (width, 0.0f);
    style.divider = colour;
    repaint();
}

void IOSPicker::setFont (const juce::Font& font)
{
    style.font = font;
    repaint();
}

void IOSPicker::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // A radius of 0 gives pill ends of half the height.
    const auto outerRadius = style.cornerRadius > 0.0f ? style.cornerRadius : bounds.getHeight() * 0.5f;

    g.setColour (style.background);
    g.fillRoundedRectangle (bounds, outerRadius);

    if (style.borderThickness > 0.0f)
    {
        g.setColour (style.border);
        // The stroke is inset by half its thickness, so all of it falls inside the component.
        g.drawRoundedRectangle (bounds.reduced (style.borderThickness * 0.5f), outerRadius, style.borderThickness);
    }

    const auto count = size();
    // With no items only the background and border are drawn.
    if (count == 0)
        return;

    // Segments split the inset area evenly. For example, 206 px wide with an inset of 3 and 4
    // items gives 50 px segments.
    const auto inner = bounds.reduced (style.inset);
    const auto segmentWidth = inner.getWidth() / (float) count;
    const auto segment = [&] (int i)
    { return inner.withX (inner.getX() + (float) i * segmentWidth).withWidth (segmentWidth); };

    // The selection is clipped to the rounded inner shape so the end segments follow the
    // control's rounded ends instead of poking out as squares.
    const auto innerRadius = std::min (inner.getHeight() * 0.5f, outerRadius);
    {
        juce::Path innerShape;
        innerShape.addRoundedRectangle (inner, innerRadius);
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (innerShape);
        g.setColour (style.selectedSegment);
        g.fillRoundedRectangle (segment (selected()), innerRadius);
    }

    if (style.dividerWidth > 0.0f && ! style.divider.isTransparent())
    {
        g.setColour (style.divider);
        // Dividers are centred on each boundary between segments, so n items get n - 1 dividers.
        for (int i = 1; i < count; ++i)
            g.fillRect (segment (i).withWidth (style.dividerWidth).translated (-style.dividerWidth * 0.5f, 0.0f));
    }

    g.setFont (style.font);
    for (int i = 0; i < count; ++i)
    {
        g.setColour (i == selected() ? style.selectedText : style.text);
        // Each label is fitted to one line within its segment.
        g.drawFittedText (items()[i], segment (i).toNearestInt(), juce::Justification::centred, 1);
    }
}

void IOSPicker::mouseDown (const juce::MouseEvent& e)
{
    // A press on an empty picker is ignored and starts no drag.
    if (size() == 0)
        return;

    dragging = true;
    selectAt (e.position.x);
}

void IOSPicker::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        selectAt (e.position.x);
}

void IOSPicker::mouseUp (const juce::MouseEvent&) { dragging = false; }

// Uses component coordinates, so the span runs from 0 to the component's width, and the model is
// asked to notify.
void IOSPicker::selectAt (float x) { select (indexAt (x, 0.0f, (float) getWidth(), style.inset), true); }

//==============================================================================
IOSPicker::Attachment::Attachment (IOSPicker& pickerToBind, juce::AudioProcessorValueTreeState& state,
                                   const juce::String& parameterID)
    : picker (pickerToBind)
{
    auto* parameter = state.getParameter (parameterID);
    // An unknown parameter ID leaves the attachment inert: no parameter link is made and no
    // listener is added.
    if (parameter == nullptr)
        return;

    attachment =
        std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float plain) { parameterChanged (plain); });
    picker.addListener (&listener);
    // This pushes the parameter's current value through parameterChanged, so the picker starts on
    // it.
    attachment->sendInitialUpdate();
}

IOSPicker::Attachment::~Attachment() { picker.removeListener (&listener); }

void IOSPicker::Attachment::parameterChanged (float plainValue)
{
    // Moving the picker must not come back as an edit of the parameter.
    const juce::ScopedValueSetter<bool> guard (updatingPicker, true);
    // The plain value is rounded to the nearest index, so 1.6 selects 2.
    picker.select (juce::roundToInt (plainValue), false);
}

void IOSPicker::Attachment::pickerChanged (int index)
{
    if (updatingPicker)
        return;

    // onBeforeChange and onAfterChange bracket the edit, each running only when set. The begin,
    // set and end calls turn a single selection into one complete gesture on the parameter.
    juce::NullCheckedInvocation::invoke (onBeforeChange);
    attachment->beginGesture();
    attachment->setValueAsPartOfGesture ((float) index);
    attachment->endGesture();
    juce::NullCheckedInvocation::invoke (onAfterChange);
}
} // namespace tessival
