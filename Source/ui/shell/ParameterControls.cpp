/*
 * Builds the parameter panels' sliders, toggles and pickers from three constant tables, and keeps
 * them in arrays in the same order, so row i of a table and element i of its array always belong
 * together. addTo creates every control as a child of the editor and attaches toggles and pickers
 * to their parameters when those exist. It then wires edit-start and edit-end callbacks so the
 * owner can open and close one named undo step per edit. controlFor maps a panel slot to its
 * component by searching the tables, then falls back to the gain-match rows and the compensation
 * label. The sidechain source picker drives a rule that disables the centre and LFE toggles while
 * the external source is chosen.
 */
#include "ui/shell/ParameterControls.h"

#include "processor/ParameterIds.h"
#include "ui/controls/EditorStyle.h"
#include "ui/controls/PanelValueTexts.h"

namespace tessival
{
namespace
{
using C = PanelControl;

// Spliced between words in the routing toggles' texts below.
const juce::String arrow = juce::CharPointer_UTF8 (" \xe2\x86\x92 ");
// Replaces the centre and LFE toggles' own tips while an external source keeps them disabled.
const juce::String sidechainToggleDisabledTip = "Disabled: External sidechain selected";

// One row per value slider: caption text, parameter id, display decimals and suffix, an optional
// formatter, the undo step's name, and the two panel slots the caption and slider fill.
struct ValueControlRow
{
    const char* caption;
    const char* parameterId;
    int decimals;
    const char* suffix;
    // Null leaves the slider without a formatter; a non-null function is handed to setFormatter.
    juce::String (*text) (float);
    const char* undoName;
    // controlFor matches a requested PanelControl against these two slots to return the caption
    // label or the slider.
    C captionSlot, valueSlot;
};

// Construction order; "RMS Time" and "RMS Mix" come last.
const std::array<ValueControlRow, 11> valueControlTable { {
    { "Attack", ParamIds::attack, 1, " ms", panelTexts::time, "Edit Attack", C::attackCaption, C::attack },
    { "Release", ParamIds::release, 1, " ms", panelTexts::time, "Edit Release", C::releaseCaption, C::release },
    { "Release 2", ParamIds::release2, 1, " ms", panelTexts::time, "Edit Release 2", C::release2Caption, C::release2 },
    { "Rel 2 Mix", ParamIds::release2Mix, 0, " %", nullptr, "Edit Release 2 Mix", C::release2MixCaption,
      C::release2Mix },
    { "Wet / Dry", ParamIds::mix, 0, " %", nullptr, "Edit Mix", C::mixCaption, C::mix },
    { "Stereo Link", ParamIds::chLink, 1, " %", nullptr, "Edit Channel Link", C::linkCaption, C::link },
    { "Out Gain", ParamIds::outGain, 1, " dB", nullptr, "Edit Output Gain", C::outGainCaption, C::outGain },
    { "SC Trim", ParamIds::scTrim, 1, " dB", nullptr, "Edit Sidechain Trim", C::scTrimCaption, C::scTrim },
    { "SC Low Cut", ParamIds::lowCut, 0, " Hz", panelTexts::lowCut, "Edit Low Cut", C::lowCutCaption, C::lowCut },
    { "RMS Time", ParamIds::rmsTime, 1, " ms", panelTexts::rmsTime, "Edit RMS Time", C::rmsTimeCaption, C::rmsTime },
    { "RMS Mix", ParamIds::rmsBlend, 0, " %", nullptr, "Edit RMS Mix", C::rmsMixCaption, C::rmsMix },
} };

// One row per toggle button; its position must match ToggleIndex, because showSidechainSource
// reaches rows through those enum values.
struct ToggleRow
{
    // A juce::String rather than a pointer, so the row texts can be built by concatenating with
    // arrow.
    juce::String text;
    const char* parameterId;
    // Empty for Mid to Side; showSidechainSource puts this tip back once the internal source is
    // chosen again.
    juce::String tooltip;
    const char* undoName;
    C slot;
};

// Positions in toggleTable and toggles; reordering the table without this enum would make
// showSidechainSource disable the wrong buttons.
enum ToggleIndex
{
    asymToggle,
    midToSideToggle,
    centerToggle,
    lfeToggle,
    autoGainToggle
};

const std::array<ToggleRow, 5> toggleTable { {
    { "Asym", ParamIds::asymMode, "Separate Envelope-Follower\nfor positive/negative halves", "Edit Asym Mode",
      C::asym },
    { "Mid" + arrow + "Side", ParamIds::midToSide, {}, "Edit Mid to Side", C::midToSide },
    { "Center" + arrow + "SC", ParamIds::centerToSC,
      "Include Center channel in INTERNAL detector (phantom center to L/R)", "Edit Center to SC", C::centerToSC },
    { "LFE" + arrow + "SC", ParamIds::lfeToSC, "Include LFE channel in INTERNAL detector (phantom center to L/R)",
      "Edit LFE to SC", C::lfeToSC },
    { "Auto Gain", ParamIds::gainCompEnable, "Auto Gain Compensation based on all three curves (Stereo/Mid/Side)",
      "Edit Auto Gain", C::autoGain },
} };

// One row per picker; the sidechain source picker has square corners (radius 0), the others a
// radius of 10.
struct PickerRow
{
    const char* caption;
    const char* parameterId;
    juce::StringArray items;
    float cornerRadius;
    const char* undoName;
    // captionSlot is C::count for pickers without a caption of their own, and addPickers then adds
    // no caption label for them.
    C captionSlot, slot;
};

// Positions in pickerTable and pickers; addPickers uses scSourcePicker to find the picker whose
// onChange drives the sidechain rule.
enum PickerIndex
{
    scSourcePicker,
    attackShapePicker,
    releaseShapePicker,
    oversamplingPicker
};

// The order of items fixes each choice's index: for the sidechain source, index 1 is the external
// source, as the onChange handler in addPickers assumes.
const std::array<PickerRow, 4> pickerTable { {
    { "SC Source",
      ParamIds::scSource,
      { "Int", "Ext" },
      0.0f,
      "Edit Sidechain Source",
      C::scSourceCaption,
      C::scSource },
    { "", ParamIds::attackDomain, { "snappy", "relaxed" }, 10.0f, "Edit Attack Shape", C::count, C::attackShape },
    { "", ParamIds::releaseDomain, { "Lin", "Log" }, 10.0f, "Edit Release Shape", C::count, C::releaseShape },
    { "Oversampling",
      ParamIds::oversampling,
      { "1x", "2x", "4x", "8x" },
      10.0f,
      "Edit Oversampling",
      C::oversamplingCaption,
      C::oversampling },
} };

// Shared styling for every caption label: it sets the text without notifying listeners, a 15-high
// font from makeFont, left alignment and a fixed colour, then adds the label to the editor as a
// visible child.
void addCaption (juce::Component& editor, juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setFont (makeFont (15.0f));
    caption.setJustificationType (juce::Justification::left);
    caption.setColour (juce::Label::textColourId, juce::Colour (0x80ffffff));
    editor.addAndMakeVisible (caption);
}
} // namespace

// Only stores the references. Nothing exists until addTo runs, so valueControl must not be called
// before it, and controlFor returns null for slider slots until then.
ParameterControls::ParameterControls (TessivalAudioProcessor& p, GainMatchRows& rows)
    : processor (p),
      gainMatchRows (rows)
{
}

// connectEdits reads the sliders and picker attachments that the earlier steps create, so it has
// to run last.
void ParameterControls::addTo (juce::Component& editor)
{
    addValueControls (editor);
    addToggles (editor);
    addGainCompensationLabel (editor);
    addPickers (editor);
    connectEdits();
}

// Builds one TextValueSlider per table row at the same index, so valueControls[i] always pairs
// with valueControlTable[i]; every slider gets 500 pixels per full range.
void ParameterControls::addValueControls (juce::Component& editor)
{
    for (std::size_t i = 0; i < valueControlTable.size(); ++i)
    {
        const auto& row = valueControlTable[i];
        auto& control = valueControls[i];
        control.slider =
            std::make_unique<TextValueSlider> (processor.parameters, row.parameterId, row.decimals, row.suffix);
        // Only Attack, Release, Release 2, SC Low Cut and RMS Time have a formatter in the table;
        // the other sliders keep their own text.
        if (row.text != nullptr)
            control.slider->setFormatter (row.text);
        control.slider->setPixelsPerFullRange (500.0f);
        control.slider->setTextColours (juce::Colour (0xccffffff), juce::Colour (0xebffffff));
        editor.addAndMakeVisible (*control.slider);

        addCaption (editor, control.caption, row.caption);
    }
}

// Styles each toggle and adds it to the editor; its press and release are bracketed by the editor
// through toggleEditAt, not wired here.
void ParameterControls::addToggles (juce::Component& editor)
{
    for (std::size_t i = 0; i < toggleTable.size(); ++i)
    {
        const auto& row = toggleTable[i];
        auto& toggle = toggles[i];
        toggle.button.setButtonText (row.text);
        toggle.button.setTooltip (row.tooltip);
        toggle.button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xccffffff));
        toggle.button.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xb3ffffff));
        toggle.button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0x59ffffff));
        editor.addAndMakeVisible (toggle.button);
        // A missing parameter leaves the button without an attachment.
        if (auto* parameter = processor.parameters.getParameter (row.parameterId))
            toggle.attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, toggle.button);
    }
}

// Added as a hidden child: the owner's visibility pass and showGainCompensation decide when it
// shows. It ignores the mouse, so presses reach whatever lies under it.
void ParameterControls::addGainCompensationLabel (juce::Component& editor)
{
    gainCompLabel.setJustificationType (juce::Justification::centredRight);
    gainCompLabel.setFont (makeFont (15.5f));
    gainCompLabel.setColour (juce::Label::textColourId, juce::Colour (0x80ffffff));
    gainCompLabel.setInterceptsMouseClicks (false, false);
    editor.addChildComponent (gainCompLabel);
}

void ParameterControls::addPickers (juce::Component& editor)
{
    for (std::size_t i = 0; i < pickerTable.size(); ++i)
    {
        const auto& row = pickerTable[i];
        auto& entry = pickers[i];
        entry.picker.setItems (row.items);
        applyEditorPickerStyle (entry.picker);
        entry.picker.setCornerRadius (row.cornerRadius);
        editor.addAndMakeVisible (entry.picker);
        // The attachment exists only when the parameter does; connectEdits skips pickers without
        // one, so they open no undo step.
        if (processor.parameters.getParameter (row.parameterId) != nullptr)
            entry.attachment =
                std::make_unique<IOSPicker::Attachment> (entry.picker, processor.parameters, row.parameterId);

        // The attack and release shape pickers have captionSlot C::count, so their caption labels
        // are never added to the editor.
        if (row.captionSlot != C::count)
            addCaption (editor, entry.caption, row.caption);
    }

    // Index 1 is the external source in the table's items. The local rule runs first, so the
    // centre and LFE toggles are already updated when the owner is told.
    pickers[scSourcePicker].picker.onChange = [this] (int index)
    {
        showSidechainSource (index == 1);
        juce::NullCheckedInvocation::invoke (onSidechainSourcePicked, index == 1);
    };
}

// starts builds a separate callback per undo name, capturing the name by value so each control
// reports its own row's name; ends is one callback shared by all. Sliders report at drag start and
// end, and pickers around their attachment's change.
void ParameterControls::connectEdits()
{
    const auto starts = [this] (const juce::String& name)
    { return [this, name] { juce::NullCheckedInvocation::invoke (onEditStarts, name); }; };
    const auto ends = [this] { juce::NullCheckedInvocation::invoke (onEditEnds); };
    for (std::size_t i = 0; i < valueControls.size(); ++i)
    {
        valueControls[i].slider->onDragStart = starts (valueControlTable[i].undoName);
        valueControls[i].slider->onDragEnd = ends;
    }
    for (std::size_t i = 0; i < pickers.size(); ++i)
        if (auto& attachment = pickers[i].attachment; attachment != nullptr)
        {
            attachment->onBeforeChange = starts (pickerTable[i].undoName);
            attachment->onAfterChange = ends;
        }
}

// Searches the three tables in order (value controls, toggles, pickers), and the first matching
// slot wins. It then uses a switch for slots owned elsewhere: the gain-compensation label and the
// peak and energy gain-match rows. Any other slot yields nullptr, and callers skip it.
juce::Component* ParameterControls::controlFor (PanelControl control)
{
    for (std::size_t i = 0; i < valueControlTable.size(); ++i)
    {
        if (valueControlTable[i].captionSlot == control)
            return &valueControls[i].caption;
        if (valueControlTable[i].valueSlot == control)
            return valueControls[i].slider.get();
    }
    for (std::size_t i = 0; i < toggleTable.size(); ++i)
        if (toggleTable[i].slot == control)
            return &toggles[i].button;
    for (std::size_t i = 0; i < pickerTable.size(); ++i)
    {
        if (pickerTable[i].captionSlot == control)
            return &pickers[i].caption;
        if (pickerTable[i].slot == control)
            return &pickers[i].picker;
    }
    switch (control)
    {
    case C::gainCompLabel:
        return &gainCompLabel;
    case C::peakCaption:
        return &gainMatchRows.caption (GainMatchRows::peak);
    case C::peakValue:
        return &gainMatchRows.value (GainMatchRows::peak);
    case C::peakMatch:
        return &gainMatchRows.match (GainMatchRows::peak);
    case C::rmsCaption:
        return &gainMatchRows.caption (GainMatchRows::energy);
    case C::rmsValue:
        return &gainMatchRows.value (GainMatchRows::energy);
    case C::rmsMatch:
        return &gainMatchRows.match (GainMatchRows::energy);
    default:
        return nullptr;
    }
}

// Compares the id as a string against each table row. An unknown id fails the debug assertion;
// otherwise the first slider, Attack, is returned.
TextValueSlider& ParameterControls::valueControl (const juce::String& parameterId)
{
    for (std::size_t i = 0; i < valueControlTable.size(); ++i)
        if (parameterId == valueControlTable[i].parameterId)
            return *valueControls[i].slider;
    jassertfalse;
    return *valueControls.front().slider;
}

// A press counts when it lands on the button itself or on any component inside it. The row's undo
// name is returned; an empty string tells the editor the press was not on a toggle.
juce::String ParameterControls::toggleEditAt (const juce::Component& pressed) const
{
    for (std::size_t i = 0; i < toggles.size(); ++i)
        if (&pressed == &toggles[i].button || toggles[i].button.isParentOf (&pressed))
            return toggleTable[i].undoName;
    return {};
}

// Only the centre and LFE toggles are touched. A button changes only when its enabled state
// disagrees with the new source, so the result is true just when at least one button flipped; the
// tooltip is set every time. Example: external true with both buttons enabled disables both and
// returns true, and a repeat call returns false.
bool ParameterControls::showSidechainSource (bool external)
{
    bool changed = false;
    for (auto index : { centerToggle, lfeToggle })
    {
        auto& button = toggles[(std::size_t) index].button;
        if (button.isEnabled() == external)
        {
            button.setEnabled (! external);
            changed = true;
        }
        button.setTooltip (external ? sidechainToggleDisabledTip : toggleTable[(std::size_t) index].tooltip);
    }
    return changed;
}

// Visibility and text are set only when they differ, because the editor calls this on every timer
// tick. Example: 3.0 dB shows "+3.0 dB" and -2.5 dB shows "-2.5 dB".
void ParameterControls::showGainCompensation (bool shown, float db)
{
    if (gainCompLabel.isVisible() != shown)
        gainCompLabel.setVisible (shown);
    const auto text = (db >= 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
    if (gainCompLabel.getText() != text)
        gainCompLabel.setText (text, juce::dontSendNotification);
}
} // namespace tessival
