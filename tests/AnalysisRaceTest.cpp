// Built with ThreadSanitizer: the audio thread produces frames while the render thread drains
// them and reads the published values; every drained frame must be one the producer wrote whole.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "processor/AnalysisFeed.h"

using namespace tessival;

TEST (AnalysisRace, DrainingWhileProducingNeverRacesOrTearsAFrame)
{
    AnalysisFeed feed;
    feed.prepare (48000.0, 64);
    std::atomic<bool> done { false };
    constexpr int blocks = 20000;

    std::thread audio ([&] {
        int written = 0;
        for (int block = 0; block < blocks; ++block)
        {
            feed.beginBlock (64, 48000.0, block % 3 == 0 ? 8 : 1, false, false);
            feed.runFrameClock (64, [&] (int i) {
                AnalysisFrame frame;
                frame.values.fill ((float) ++written); // the same number everywhere: a torn copy shows
                feed.takeStereoFrame (i, frame, false, false, false);
            });
        }
        done = true;
    });

    std::vector<AnalysisFrame> frames (AnalysisRing::capacity);
    float lastSeen = 0.0f, sink = 0.0f;
    while (! done.load())
    {
        const auto count = feed.ring().drain (frames.data(), (int) frames.size());
        for (int f = 0; f < count; ++f)
        {
            // The fields a symmetric stereo frame carries from the producer must agree.
            const auto& values = frames[(size_t) f].values;
            for (auto field : { AnalysisFrame::stereoLevel1, AnalysisFrame::stereoGainDb0, AnalysisFrame::stereoGainDb1 })
                ASSERT_EQ (values[(size_t) field], values[0]);
            ASSERT_GT (values[0], lastSeen); // in order, never twice
            lastSeen = values[0];
        }
        sink += feed.latest (AnalysisFrame::stereoLevel0) + (float) feed.framesPerBlock() + (float) feed.lastBlockSize();
    }
    audio.join();
    EXPECT_TRUE (std::isfinite (sink));
}
