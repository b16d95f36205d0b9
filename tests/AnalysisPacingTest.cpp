// How analysis frames reach the display: bursts from the audio thread are shown at 60 per
// second of wall time, resets come from the ring's consumer only, and a stopped host is noticed
// once, after a timeout that follows its block size.
#include <gtest/gtest.h>

#include "gl/FramePacer.h"
#include "gl/FrameScheduler.h"
#include "processor/AnalysisRing.h"
#include "ui/shell/AudioStopWatch.h"

namespace tessival
{
namespace
{
AnalysisFrame frameNumbered (int n)
{
    AnalysisFrame frame;
    frame.values[0] = (float) n;
    return frame;
}

std::vector<int> releasedBy (FramePacer& pacer, double nowMs)
{
    std::vector<int> numbers;
    pacer.release (nowMs, [&] (const AnalysisFrame& f) { numbers.push_back ((int) f.values[0]); });
    return numbers;
}
} // namespace

TEST (FramePacer, ABurstIsReleasedAtSixtyFramesPerSecondOfWallTime)
{
    FramePacer pacer;
    pacer.setCapacity (6);
    for (int i = 0; i < 6; ++i)
        pacer.add (frameNumbered (i));

    EXPECT_EQ (releasedBy (pacer, 1000.0), (std::vector<int> { 0 }));
    EXPECT_EQ (releasedBy (pacer, 1010.0), (std::vector<int> {}));
    EXPECT_EQ (releasedBy (pacer, 1017.0), (std::vector<int> { 1 }));
    EXPECT_EQ (releasedBy (pacer, 1050.0), (std::vector<int> { 2, 3 })); // a slow frame catches up
    EXPECT_EQ ((int) pacer.displayed().values[0], 3);
    EXPECT_EQ (releasedBy (pacer, 2000.0), (std::vector<int> { 4, 5 }));

    // An idle gap banks no time: the next frame shows at once, the one after a frame later.
    pacer.add (frameNumbered (6));
    pacer.add (frameNumbered (7));
    EXPECT_EQ (releasedBy (pacer, 3000.0), (std::vector<int> { 6 }));
    EXPECT_EQ (releasedBy (pacer, 3010.0), (std::vector<int> {}));
}

TEST (FramePacer, MoreThanOneBlockOfFramesDropsTheOldestAndARestartShowsItsFrame)
{
    FramePacer pacer;
    EXPECT_FALSE (pacer.hasDisplayed());
    pacer.setCapacity (3);
    for (int i = 0; i < 5; ++i)
        pacer.add (frameNumbered (i));
    EXPECT_EQ (pacer.queued(), 3);
    EXPECT_EQ (releasedBy (pacer, 0.0), (std::vector<int> { 2 }));

    pacer.restartWith (frameNumbered (42));
    EXPECT_EQ (pacer.queued(), 0);
    EXPECT_TRUE (pacer.hasDisplayed());
    EXPECT_EQ ((int) pacer.displayed().values[0], 42);
}

TEST (FrameScheduler, AsksOnlyWhenAFrameIsOwedAndNeverMoreThanSixtyTimesASecond)
{
    // Ticks whose spacing the timer does not keep: 16 ms, with every fourth one late or early.
    const auto requestsOver = [] (FrameScheduler& scheduler, double fromMs, double toMs, bool owed)
    {
        int requests = 0, tick = 0;
        for (auto t = fromMs; t < toMs; t += (++tick % 4 == 0 ? 23.0 : 14.0))
            requests += scheduler.shouldRequest (owed, t) ? 1 : 0;
        return requests;
    };
    FrameScheduler scheduler;
    EXPECT_EQ (requestsOver (scheduler, 0.0, 1000.0, false), 0);
    const auto busy = requestsOver (scheduler, 1000.0, 3000.0, true);
    EXPECT_LE (busy, 121); // 60 a second, and the first at once
    EXPECT_GE (busy, 100);

    // After a quiet spell the first frame comes at once, and no banked frames follow it.
    EXPECT_EQ (requestsOver (scheduler, 3000.0, 8000.0, false), 0);
    EXPECT_TRUE (scheduler.shouldRequest (true, 8000.0));
    EXPECT_FALSE (scheduler.shouldRequest (true, 8001.0));
    EXPECT_FALSE (scheduler.shouldRequest (true, 8016.0));
    EXPECT_TRUE (scheduler.shouldRequest (true, 8017.0));
}

TEST (AnalysisRing, OnlyTheConsumerSkipsAndOnlyWhatWasWrittenBeforeTheRequest)
{
    AnalysisRing ring;
    for (int i = 0; i < 5; ++i)
        ring.push (frameNumbered (i));
    ring.requestSkipToNewest();
    EXPECT_EQ (ring.readPosition(), 0); // nothing moves until the consumer drains
    ring.push (frameNumbered (5));

    std::array<AnalysisFrame, 8> out;
    ASSERT_EQ (ring.drain (out.data(), 8), 1);
    EXPECT_EQ ((int) out[0].values[0], 5);
    EXPECT_EQ (ring.readPosition(), ring.writePosition());

    // Each request drops only what was written before it.
    ring.push (frameNumbered (6));
    ring.requestSkipToNewest();
    ring.push (frameNumbered (7));
    ASSERT_EQ (ring.drain (out.data(), 1), 1);
    EXPECT_EQ ((int) out[0].values[0], 7);
    ring.push (frameNumbered (8));
    ASSERT_EQ (ring.drain (out.data(), 8), 1);
    EXPECT_EQ ((int) out[0].values[0], 8);
}

TEST (AudioStopWatch, NoticesAStoppedHostOnceAfterFourBlocksOrAFifthOfASecond)
{
    EXPECT_DOUBLE_EQ (AudioStopWatch::timeoutSeconds (48000.0, 512), 0.2);
    EXPECT_NEAR (AudioStopWatch::timeoutSeconds (44100.0, 4096), 0.3715, 1e-4);

    AudioStopWatch watch;
    EXPECT_FALSE (watch.check (48000.0, 512, 10.0, 10.2));
    EXPECT_TRUE (watch.check (48000.0, 512, 10.0, 10.21));
    EXPECT_FALSE (watch.check (48000.0, 512, 10.0, 15.0)); // once only
    EXPECT_TRUE (watch.isStopped());
    EXPECT_FALSE (watch.check (48000.0, 512, 15.0, 15.01));
    EXPECT_FALSE (watch.isStopped());
    EXPECT_TRUE (watch.check (48000.0, 512, 15.0, 16.0));

    AudioStopWatch unprepared;
    EXPECT_FALSE (unprepared.check (0.0, 512, 0.0, 100.0));
    EXPECT_FALSE (unprepared.check (48000.0, 0, 0.0, 100.0));
}
} // namespace tessival
