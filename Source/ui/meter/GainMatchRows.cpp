/*
 * Builds two rows, peak and energy, each with a caption, a value label and a Match control, all
 * added to the parent rather than to this object. update reads the processor's gain-match deltas
 * and show writes them, touching a control only when its text or state differs. Match moves Out
 * Gain against the delta last shown, as one undo step. It then tells the gain-match measurement
 * how far the gain actually moved and refreshes the rows.
 */
#include "ui/meter/GainMatchRows.h"

#include <cmath>

#include "model/UndoStep.h"
#include "processor/ParameterIds.h"
#include "processor/TessivalAudioProcessor.h"
#include "ui/shell/Fonts.h"

namespace tessival
{
namespace
{
struct RowText
{
    juce::String caption;
    const char* undoName;
    const char* tooltip;
};

// The order matches the readings in show, peak first. applyGainMatch tells the rows apart by their
// undo names.
const std::array<RowText, 2> rowTexts { {
    { juce::CharPointer_UTF8 ("\xce\x94 Peak"), "Match Peak", "Adjust Out Gain to match \xce\x94 Peak" },
    { juce::CharPointer_UTF8 ("\xce\x94 RMS"), "Match Energy", "Adjust Out Gain to match \xce\x94 Energy" },
} };
} // namespace

GainMatchRows::GainMatchRows (TessivalAudioProcessor& p, juce::Component& parent) : processor (p)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        row.caption.setText (rowTexts[i].caption, juce::dontSendNotification);
        row.caption.setJustificationType (juce::Justification::centredLeft);
        row.caption.setColour (juce::Label::textColourId, juce::Colour (0xccffffff));
        row.value.setText (deltaText (0.0f), juce::dontSendNotification);
        row.value.setJustificationType (juce::Justification::centredRight);
        row.value.setColour (juce::Label::textColourId, juce::Colour (0x80ffffff));
        for (auto* label : { &row.caption, &row.value })
        {
            label->setFont (makeFont (15.5f));
            // Labels let clicks pass to the parent.
            label->setInterceptsMouseClicks (false, false);
            parent.addAndMakeVisible (*label);
        }
        row.match.setText ("Match", juce::dontSendNotification);
        row.match.setJustificationType (juce::Justification::centredRight);
        row.match.setFont (makeFont (13.5f));
        row.match.setColours (juce::Colour (0x8cffffff), juce::Colour (0xf2ffffff));
        row.match.setTooltip (juce::CharPointer_UTF8 (rowTexts[i].tooltip));
        // The value shown is the one matched, not a fresher reading the user has not seen.
        row.match.onClick = [this, i] { applyGainMatch (rows[i].lastDeltaDb, rowTexts[i].undoName); };
        parent.addAndMakeVisible (row.match);
    }
}

juce::String GainMatchRows::deltaText (float deltaDb)
{
    // Rounding to tenths comes first, so any value under 0.05 dB in size shows as 0.0 dB with no
    // sign. Thus 1.26 gives +1.3 dB and -2.04 gives -2.0 dB.
    const auto rounded = std::round (deltaDb * 10.0f) / 10.0f;
    if (rounded == 0.0f)
        return "0.0 dB";
    return (rounded > 0.0f ? "+" : "") + juce::String (rounded, 1) + " dB";
}

void GainMatchRows::update (bool showParams)
{
    show (processor.gainMatch().deltaPeakDb(), processor.gainMatch().deltaEnergyDb(), showParams);
}

void GainMatchRows::show (float deltaPeakDb, float deltaEnergyDb, bool showParams)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Kept so that the refresh after a Match click keeps the same enabled state.
    linksEnabled = showParams;
    const std::array<float, 2> readings { deltaPeakDb, deltaEnergyDb };
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        // A reading that is not a number keeps the last one that was, on screen and for Match.
        if (std::isfinite (readings[i]))
            row.lastDeltaDb = readings[i];
        const auto text = deltaText (row.lastDeltaDb);
        if (row.value.getText() != text)
            row.value.setText (text, juce::dontSendNotification);

        if (row.match.isEnabled() != showParams)
            row.match.setEnabled (showParams);
        // Hidden parameters leave Match disabled and dimmed to 35 % opacity.
        const auto alpha = showParams ? 1.0f : 0.35f;
        if (row.match.getAlpha() != alpha)
            row.match.setAlpha (alpha);
    }
}

void GainMatchRows::applyGainMatch (float deltaDb, const juce::String& undoName)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    auto* outGain = processor.parameters.getParameter (ParamIds::outGain);
    jassert (outGain != nullptr);
    if (outGain == nullptr || ! std::isfinite (deltaDb))
        return;

    const auto& range = outGain->getNormalisableRange();
    const auto before = outGain->convertFrom0to1 (outGain->getValue());
    // Output moves against the delta and is clamped to the parameter's range. Out Gain at 0 dB
    // with a delta of +3.2 dB targets -3.2 dB.
    const auto target = juce::jlimit (range.start, range.end, before - deltaDb);
    {
        // The scope wraps the gesture and the value change in one undo step named after the row.
        UndoStep step (processor.undoHistory(), undoName);
        outGain->beginChangeGesture();
        outGain->setValueNotifyingHost (outGain->convertTo0to1 (range.snapToLegalValue (target)));
        outGain->endChangeGesture();
    }
    if (onMatched != nullptr)
        onMatched();

    // The peak holds would keep the old output peak for seconds: measure afresh. The one-second
    // energy is moved by the gain instead, so the row shows the match at once.
    if (undoName.contains ("Peak"))
        processor.gainMatch().resetPeakHolds();
    // Passes the change actually applied after clamping and snapping, which can be smaller than
    // the delta.
    processor.gainMatch().outputGainMoved (outGain->convertFrom0to1 (outGain->getValue()) - before);
    update (linksEnabled);
}
} // namespace tessival
