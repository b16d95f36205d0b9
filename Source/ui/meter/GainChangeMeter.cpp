/*
 * Shows the engine's current gain changes. update pulls the latest analysis values, valuesFrom
 * picks the ones that apply, and the result goes into snapshot. Every snapshot change goes through
 * changed, which repaints and calls onChange. Layout is redone only on resize or a mono/stereo
 * switch, and vertical drags zoom the range relative to the range at the press.
 */
#include "ui/meter/GainChangeMeter.h"

#include "processor/ParameterIds.h"
#include "processor/TessivalAudioProcessor.h"

namespace tessival
{
GainChangeMeter::GainChangeMeter (TessivalAudioProcessor& p) : processor (p)
{
    snapshot.range = meterGeometry::defaultRange;
}

std::array<float, numMeterValues> GainChangeMeter::valuesFrom (const float* latest, int inputChannels,
                                                               bool asymmetric) noexcept
{
    using F = AnalysisFrame::Field;
    const auto stereo = inputChannels >= 2;
    // Fields that do not apply read 0. A mono input gets only its first channel, and
    // positive/negative gains appear only in asymmetric mode.
    const auto pick = [latest] (bool wanted, F field) { return wanted ? latest[field] : 0.0f; };
    return { latest[F::stereoGainDb0],
             pick (stereo, F::stereoGainDb1),
             pick (stereo, F::midGainDb),
             pick (stereo, F::sideGainDb),
             pick (asymmetric, F::positiveGainDb0),
             pick (asymmetric && stereo, F::positiveGainDb1),
             pick (asymmetric, F::negativeGainDb0),
             pick (asymmetric && stereo, F::negativeGainDb1) };
}

void GainChangeMeter::update()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    std::array<float, AnalysisFrame::numFields> latest {};
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        latest[(std::size_t) field] = processor.analysisFeed().latest ((AnalysisFrame::Field) field);

    const auto* asymMode = processor.parameters.getRawParameterValue (ParamIds::asymMode);
    jassert (asymMode != nullptr);
    const auto channels = processor.getMainBusNumInputChannels();
    // A missing parameter counts as symmetric.
    const auto asymmetric = asymMode != nullptr && asymMode->load() > 0.5f;
    const auto values = valuesFrom (latest.data(), channels, asymmetric);
    const auto stereo = channels > 1;

    // Exact equality skips the repaint and onChange when nothing moved.
    if (values == snapshot.values && asymmetric == snapshot.asymmetric && stereo == snapshot.stereo)
        return;
    const auto layoutChanged = stereo != snapshot.stereo;
    snapshot.values = values;
    snapshot.asymmetric = asymmetric;
    snapshot.stereo = stereo;
    if (layoutChanged)
        meterGeometry::layOut (snapshot, getWidth(), getHeight());
    changed();
}

void GainChangeMeter::resized()
{
    meterGeometry::layOut (snapshot, getWidth(), getHeight());
    changed();
}

// Returning false inside the excluded area lets the press fall through to the editor.
bool GainChangeMeter::hitTest (int x, int y) { return ! excludedArea.contains (x, y); }

void GainChangeMeter::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    dragStartY = e.position.y;
    rangeAtDragStart = snapshot.range;
}

void GainChangeMeter::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setRange (meterGeometry::rangeAfterDrag (rangeAtDragStart, dragStartY, e.position.y));
}

void GainChangeMeter::mouseUp (const juce::MouseEvent&) { dragging = false; }

void GainChangeMeter::mouseDoubleClick (const juce::MouseEvent&) { setRange (meterGeometry::defaultRange); }

void GainChangeMeter::setRange (float newRange)
{
    // A range equal to the current one, such as a double-click already at the default, notifies
    // nothing.
    if (newRange == snapshot.range)
        return;
    snapshot.range = newRange;
    changed();
}

void GainChangeMeter::changed()
{
    repaint();
    if (onChange != nullptr)
        onChange();
}
} // namespace tessival
