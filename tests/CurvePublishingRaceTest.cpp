// Built with ThreadSanitizer: the message thread publishes curves while the audio thread
// evaluates whatever is published, block after block, as the engine does.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "AllocationCounter.h"
#include "model/CurveModel.h"

using namespace tessival;

TEST (CurvePublishing, EvaluatingWhileAnotherThreadPublishesNeverRacesOrSeesAHalfBuiltCurve)
{
    CurveModel model;
    std::atomic<bool> done { false };
    std::atomic<int> blocksEvaluated { 0 };

    std::thread audio ([&] {
        while (! done.load())
        {
            // One block: each slot loaded once, then evaluated sample by sample. Curves replaced
            // meanwhile are freed by the publishing thread, never by this one.
            test::ScopedAllocationCount count;
            {
                const TransferCurve* const curves[] { model.curveOnAudioThread (mainCurve), model.curveOnAudioThread (midCurve),
                                                      model.curveOnAudioThread (sideCurve) };
                const auto compensation = model.gainCompensation();
                float sum = 0.0f;
                for (int i = 0; i < 256; ++i)
                    for (const auto* curve : curves)
                        sum += curve->evaluate (-90.0f + 90.0f * (float) i / 255.0f);

                ASSERT_TRUE (std::isfinite (sum));
                ASSERT_TRUE (std::isfinite (compensation) && compensation > 0.0f);
            }
            ASSERT_EQ (count.allocations() + count.releases(), 0u);
            blocksEvaluated.fetch_add (1);
        }
    });

    for (int edit = 0; edit < 400; ++edit)
    {
        const auto depth = (float) (edit % 30);
        std::vector<CurveNode> nodes { { -90, -90 }, { -40, -40 - depth * 0.5f }, { -20, -20 - depth }, { 0, -depth } };
        ASSERT_TRUE (model.publish (edit % numCurves, nodes, { 0, (std::uint8_t) (edit % 2), 0 }));
    }

    while (blocksEvaluated.load() < 10)
        std::this_thread::yield();
    done = true;
    audio.join();
}
