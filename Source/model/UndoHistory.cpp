/*
 * Records the instance's undo history: a transaction captures the settings and the active slot's
 * preset identity when it begins and again when it ends, and pushes one entry only if the two
 * snapshots differ. A/B switches are pushed as entries of their own. Undo and redo pop an entry,
 * apply it with applyingUndo set so that nothing applied records itself, and move it to the other
 * stack only if applying succeeded. Every push clears redo and keeps at most maxEntries entries.
 */
#include "model/UndoHistory.h"

namespace tessival
{
UndoHistory::UndoHistory (StateModel& s, juce::ChangeBroadcaster& c, std::function<void()> notify)
    : state (s),
      changes (c),
      notifyCurveEdited (std::move (notify))
{
}

void UndoHistory::beginUndoTransaction (const juce::String& name)
{
    // Only the outermost begin records a before snapshot; during undo or suppressed tracking none
    // opens at all.
    if (applyingUndo || state.suppressChangeTracking() || inTransaction)
        return; // never nested: the outer transaction goes on

    state.ensureSlots();
    pendingEntry = {};
    pendingEntry.name = name;
    pendingEntry.slot = state.activeSlot();
    // The snapshot leaves out the compare part, so only the live settings are compared and
    // restored.
    pendingEntry.before = state.captureState (false);
    pendingEntry.identityBefore = state.slotIdentity (pendingEntry.slot);
    inTransaction = true;
}

void UndoHistory::endUndoTransaction()
{
    if (! inTransaction)
        return;
    // Cleared first, so the transaction counts as closed whatever the steps below do.
    inTransaction = false;

    pendingEntry.after = state.captureState (false);
    pendingEntry.identityAfter = state.slotIdentity (pendingEntry.slot);
    const auto& before = pendingEntry.before;
    const auto& after = pendingEntry.after;
    // Comparing the XML text means a gesture that ends where it started, such as a drag returned
    // to its origin, records nothing.
    if (before.isValid() && after.isValid() && before.toXmlString() != after.toXmlString())
    {
        // The slot that was active keeps a stored copy matching the after snapshot.
        state.storeSlot (pendingEntry.slot);
        push (pendingEntry);
    }
    pendingEntry = {};
}

void UndoHistory::cancelUndoTransaction()
{
    // Closes without comparing or pushing; harmless when nothing is open.
    inTransaction = false;
    pendingEntry = {};
}

void UndoHistory::recordSlotSwitch (int fromSlot, int toSlot)
{
    if (applyingUndo || state.suppressChangeTracking())
        return;

    fromSlot = SlotTree::clampSlot (fromSlot);
    toSlot = SlotTree::clampSlot (toSlot);
    // Compared after clamping, so two values that clamp to the same slot count as no switch.
    if (fromSlot == toSlot)
        return;

    UndoEntry entry;
    entry.kind = UndoEntry::slotSwitch;
    entry.name = "Switch A/B";
    entry.fromSlot = fromSlot;
    entry.toSlot = toSlot;
    push (std::move (entry));
}

void UndoHistory::push (UndoEntry entry)
{
    if (applyingUndo)
        return;

    undoStack.push_back (std::move (entry));
    // With 64 entries kept, the 65th push drops the oldest one.
    if ((int) undoStack.size() > maxEntries)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
}

bool UndoHistory::applyUndoEntry (const UndoEntry& entry, bool forward)
{
    // Restored on every return; while set, push and beginUndoTransaction do nothing, so the calls
    // below record no entries.
    const juce::ScopedValueSetter<bool> applying (applyingUndo, true);
    state.ensureSlots();

    if (entry.kind == UndoEntry::slotSwitch)
    {
        state.switchSlot (forward ? entry.toSlot : entry.fromSlot);
        changes.sendChangeMessage();
        return true;
    }

    const auto& tree = forward ? entry.after : entry.before;
    if (! tree.isValid())
        return false;

    // The slot the change was made in becomes active again; the slot being left keeps the live settings.
    const auto slot = SlotTree::clampSlot (entry.slot);
    state.switchSlot (slot);
    // Switching first makes the snapshot land in the slot the edit was made in.
    if (! state.applyState (tree))
        return false;

    // The settings come back with the preset they were: a loaded preset's name, "modified" or not.
    state.setSlotIdentity (slot, forward ? entry.identityAfter : entry.identityBefore);
    state.storeSlot (slot);
    notifyCurveEdited();
    changes.sendChangeMessage();
    return true;
}

bool UndoHistory::undo()
{
    if (undoStack.empty())
        return false;

    auto entry = std::move (undoStack.back());
    undoStack.pop_back();
    // The entry was already popped, so one that fails to apply ends on neither stack.
    if (! applyUndoEntry (entry, false))
        return false;

    redoStack.push_back (std::move (entry));
    return true;
}

bool UndoHistory::redo()
{
    if (redoStack.empty())
        return false;

    auto entry = std::move (redoStack.back());
    redoStack.pop_back();
    if (! applyUndoEntry (entry, true))
        return false;

    undoStack.push_back (std::move (entry));
    return true;
}

void UndoHistory::clearUndoHistory()
{
    undoStack.clear();
    redoStack.clear();
    // Also drops an open transaction, so the next begin starts fresh.
    cancelUndoTransaction();
}
} // namespace tessival
