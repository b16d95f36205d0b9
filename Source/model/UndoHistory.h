#pragma once

#include <functional>
#include <vector>

#include "model/StateModel.h"

namespace tessival
{
// One step of the history: a change of settings (two whole snapshots) or an A/B switch.
struct UndoEntry
{
    enum Kind
    {
        stateChange = 0,
        slotSwitch = 1
    };

    int kind = stateChange;
    juce::String name;
    int slot = 0;                 // state change: the slot that was active
    int fromSlot = 0, toSlot = 0; // A/B switch
    juce::ValueTree before, after;
    PresetIdentity identityBefore, identityAfter; // state change: the slot's preset with each
};

/*  The instance's own undo and redo, independent of the host's: every user gesture is a named
    transaction whose before and after snapshots become one entry if the settings changed.
    Lives only in memory. Message thread.
*/
class UndoHistory
{
public:
    static constexpr int maxEntries = 64;

    UndoHistory (StateModel& state, juce::ChangeBroadcaster& changes, std::function<void()> notifyCurveEdited);

    void beginUndoTransaction (const juce::String& name);
    void endUndoTransaction();
    void cancelUndoTransaction();
    void recordSlotSwitch (int fromSlot, int toSlot);

    bool undo();
    bool redo();
    void clearUndoHistory();

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }
    int numUndoSteps() const noexcept { return (int) undoStack.size(); }
    // What undo would take back next; empty when nothing.
    juce::String nextUndoName() const { return undoStack.empty() ? juce::String() : undoStack.back().name; }
    bool isInTransaction() const noexcept { return inTransaction; }
    bool isApplyingUndo() const noexcept { return applyingUndo; }

private:
    void push (UndoEntry entry);
    bool applyUndoEntry (const UndoEntry& entry, bool forward);

    StateModel& state;
    juce::ChangeBroadcaster& changes;
    std::function<void()> notifyCurveEdited;

    std::vector<UndoEntry> undoStack, redoStack;
    UndoEntry pendingEntry;
    bool inTransaction = false;
    bool applyingUndo = false;
};
} // namespace tessival
