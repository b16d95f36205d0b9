#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/SegmentedModel.h"

namespace tessival
{
/*  A row of segments of which one is selected, drawn in software. Clicking or dragging across
    it selects the segment under the mouse. */
class IOSPicker : public juce::Component, private SegmentedModel<IOSPicker>
{
    using Model = SegmentedModel<IOSPicker>;

public:
    class Attachment;
    using Model::addListener;
    using Model::Listener;
    using Model::removeListener;
    // Called with the new index on every notified change, before the listeners.
    using Model::onChange;

    IOSPicker();

    void setItems (const juce::StringArray& newItems);
    const juce::StringArray& getItems() const noexcept { return items(); }
    int getNumItems() const noexcept { return size(); }
    int getSelectedIndex() const noexcept { return selected(); }

    // Clamps the index to the items; only a change repaints and, with notify, is reported.
    void select (int index, bool notify);

    void setColours (juce::Colour background, juce::Colour selectedSegment);
    void setTextColours (juce::Colour text, juce::Colour selectedText);
    void setCornerRadius (float radius);
    void setBorder (float thickness, juce::Colour colour);
    void setDivider (float width, juce::Colour colour);
    void setFont (const juce::Font& font);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void selectAt (float x);

    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOSPicker)
};

/*  Keeps a picker and a choice parameter in step. A change from the host only moves the
    picker; a change from the picker is one gesture on the parameter, announced before and
    after so that the owner can wrap it in an undo transaction. Without the parameter it was
    asked for, the picker is left alone. */
class IOSPicker::Attachment
{
public:
    Attachment (IOSPicker& picker, juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    ~Attachment();

    std::function<void()> onBeforeChange, onAfterChange;

private:
    struct PickerListener final : public IOSPicker::Listener
    {
        explicit PickerListener (Attachment& a) : attachment (a) {}
        void segmentSelected (IOSPicker&, int newIndex) override { attachment.pickerChanged (newIndex); }
        Attachment& attachment;
    };

    void parameterChanged (float plainValue);
    void pickerChanged (int index);

    IOSPicker& picker;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool updatingPicker = false;
    PickerListener listener { *this };

    JUCE_DECLARE_NON_COPYABLE (Attachment)
};
} // namespace tessival
