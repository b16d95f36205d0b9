#pragma once

#include <array>
#include <functional>
#include <memory>

#include "processor/TessivalAudioProcessor.h"
#include "ui/controls/IOSPicker.h"
#include "ui/controls/TextValueSlider.h"
#include "ui/meter/GainMatchRows.h"
#include "ui/shell/EditorLayout.h"

namespace tessival
{
/*  The controls of the parameter panels, built from tables: value texts, toggles and pickers,
    each attached to its parameter, and the rule between the sidechain source and the channel
    toggles. They are children of the editor, which lays them out by their panel slot and wraps
    each edit in one named undo step. Message thread.
*/
class ParameterControls
{
public:
    ParameterControls (TessivalAudioProcessor& processor, GainMatchRows& gainMatchRows);

    // Creates the controls as children of the editor.
    void addTo (juce::Component& editor);

    // Around each edit from the mouse or the keyboard (a toggle's press and release are the
    // editor's to report): the undo step's name, then its end.
    std::function<void (const juce::String& undoName)> onEditStarts;
    std::function<void()> onEditEnds;
    // The user moved the sidechain source picker.
    std::function<void (bool external)> onSidechainSourcePicked;

    juce::Component* controlFor (PanelControl control);
    TextValueSlider& valueControl (const juce::String& parameterId);
    // The undo step's name when a press lands on a toggle; empty otherwise.
    juce::String toggleEditAt (const juce::Component& pressed) const;

    // The channel toggles only mean something for the internal detector. True when it changed anything.
    bool showSidechainSource (bool external);
    void showGainCompensation (bool shown, float db);

private:
    struct ValueControl
    {
        std::unique_ptr<TextValueSlider> slider;
        juce::Label caption;
    };

    struct Toggle
    {
        juce::ToggleButton button;
        std::unique_ptr<juce::ButtonParameterAttachment> attachment;
    };

    struct Picker
    {
        IOSPicker picker;
        std::unique_ptr<IOSPicker::Attachment> attachment;
        juce::Label caption;
    };

    void addValueControls (juce::Component& editor);
    void addToggles (juce::Component& editor);
    void addPickers (juce::Component& editor);
    void addGainCompensationLabel (juce::Component& editor);
    void connectEdits();

    TessivalAudioProcessor& processor;
    GainMatchRows& gainMatchRows;
    std::array<ValueControl, 11> valueControls;
    std::array<Toggle, 5> toggles;
    std::array<Picker, 4> pickers;
    juce::Label gainCompLabel;
};
} // namespace tessival
