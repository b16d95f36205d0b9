#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's Linux message loop step; not in a public header, but it lets tests deliver posted
// messages deterministically without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace tessival::test
{
// Delivers every message already posted to the message thread (and those they post in turn).
inline void pumpMessages()
{
    for (int i = 0; i < 10000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Delivers messages for a while, so that timers (which count real time) get to fire.
inline void letTimersRun (double ms)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < ms)
    {
        pumpMessages();
        juce::Thread::sleep (5);
    }
    pumpMessages();
}
} // namespace tessival::test
