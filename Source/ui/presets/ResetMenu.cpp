/*
 * Builds the reset popup menu from one table of rows and runs the model resets it offers. build
 * walks the table, adding each row's id and text, with a separator where the row asks for one.
 * runModelReset takes the id the menu returned, opens an undo step named with that row's text,
 * then runReset dispatches to the processor's matching reset. The window-size row is listed in the
 * menu but is not run here.
 */
#include "ui/presets/ResetMenu.h"

#include "model/UndoStep.h"

namespace tessival::resetMenu
{
namespace
{
struct Row
{
    Item item;
    const char* text; // also the name of its undo step
    bool separatorAfter;
};

// Indexed by item - thisCurve in runModelReset, so the rows must stay in enum order starting at
// thisCurve; for example parameters (3) reads rows[2].
constexpr Row rows[] {
    { thisCurve, "Reset this curve", false },  { allCurves, "Reset all curves", true },
    { parameters, "Reset parameters", false }, { activeSlot, "Reset active A/B", false },
    { plugin, "Reset plugin", true },          { windowSize, "Reset window size", false },
};

void runReset (TessivalAudioProcessor& processor, int item, int selectedCurve)
{
    switch (item)
    {
    case thisCurve:
        processor.resetCurve (clampCurveIndex (selectedCurve), true);
        break;
    case allCurves:
        processor.resetAllCurves (true);
        break;
    case parameters:
        processor.commands().resetParameters (true);
        break;
    case activeSlot:
        processor.commands().resetActiveSlot();
        break;
    case plugin:
        processor.commands().resetPlugin();
        break;
    default:
        break;
    }
}
} // namespace

juce::PopupMenu build()
{
    juce::PopupMenu menu;
    for (const auto& row : rows)
    {
        menu.addItem (row.item, row.text, true, false);
        if (row.separatorAfter)
            menu.addSeparator();
    }
    return menu;
}

bool runModelReset (TessivalAudioProcessor& processor, int item, int selectedCurve)
{
    // Ids outside thisCurve..plugin, including 0 from a dismissed menu and windowSize, return
    // false before any undo step is opened.
    JUCE_ASSERT_MESSAGE_THREAD
    if (item < thisCurve || item > plugin)
        return false;

    // Declared before runReset, so the step is still in scope while the reset runs; the range
    // check above keeps the index within the first five rows.
    UndoStep step (processor.undoHistory(), rows[item - thisCurve].text);
    runReset (processor, item, selectedCurve);
    return true;
}
} // namespace tessival::resetMenu
