#pragma once

#include "model/UndoHistory.h"

namespace tessival
{
/*  One named step of the undo history around an edit made in one go: the constructor opens the
    transaction and the destructor ends it (or cancels it, when asked to), so that no way out of
    the edit, an early return or an exception, can leave the history open and make it swallow
    every later edit. Message thread. */
class UndoStep
{
public:
    UndoStep (UndoHistory& historyToUse, const juce::String& name) : history (historyToUse)
    {
        JUCE_ASSERT_MESSAGE_THREAD;
        // Inside another step (or while undo applies a state) the history opens nothing, and
        // the outer owner closes what it opened.
        const auto alreadyOpen = history.isInTransaction();
        history.beginUndoTransaction (name);
        owns = ! alreadyOpen && history.isInTransaction();
    }

    ~UndoStep()
    {
        if (! owns)
            return;
        if (cancelled)
            history.cancelUndoTransaction();
        else
            history.endUndoTransaction();
    }

    // The edit failed or changed nothing worth a step: no entry is recorded.
    void cancel() noexcept { cancelled = true; }

private:
    UndoHistory& history;
    bool owns = false;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE (UndoStep)
};
} // namespace tessival
