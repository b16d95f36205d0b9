// Built with ThreadSanitizer and AddressSanitizer too: while a curve fades in, the audio thread
// evaluates the curve before it as well, and the message thread publishes meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "AllocationCounter.h"
#include "model/CurveModel.h"
#include "processor/CurveFades.h"

using namespace tessival;
TEST (CurvePublishing, TheCurveAFadeStartsFromStaysAliveWhileAnotherThreadPublishes)
{
    CurveModel model;
    CurveFades fades;
    constexpr int blockSize = 64;
    fades.prepare (48000.0, blockSize);
    std::atomic<bool> done { false }, audioStopped { false };
    std::atomic<int> blocksFading { 0 };

    std::thread audio ([&] {
        const juce::ScopeGuard stopped { [&] { audioStopped = true; } }; // a failed assertion returns early
        while (! done.load())
        {
            test::ScopedAllocationCount count;
            {
                StageSettings settings;
                fades.apply (model, 7, blockSize, 1, false, settings);
                float sum = 0.0f;
                auto evaluate = [&sum, blockSize] (const TransferCurve* curve) {
                    if (curve != nullptr)
                        for (int i = 0; i < blockSize; ++i)
                            sum += curve->evaluate (-90.0f + 90.0f * (float) i / (blockSize - 1));
                };
                for (const auto* curve : { settings.stereoCurve, settings.midCurve, settings.sideCurve })
                    evaluate (curve);
                auto fading = false;
                for (const auto& fade : settings.curveFades)
                    if (fade.shares != nullptr)
                    {
                        evaluate (fade.from);
                        fading = true;
                    }
                ASSERT_TRUE (std::isfinite (sum));
                if (fading)
                    blocksFading.fetch_add (1);
            }
            ASSERT_EQ (count.allocations() + count.releases(), 0u);
        }
    });

    for (int edit = 0; (edit < 2000 || blocksFading.load() < 10) && ! audioStopped.load(); ++edit)
    {
        const auto depth = (float) (edit % 30);
        std::vector<CurveNode> nodes { { -90, -90 }, { -40, -40 - depth * 0.5f }, { -20, -20 - depth }, { 0, -depth } };
        ASSERT_TRUE (model.publish (edit % numCurves, nodes, { 0, (std::uint8_t) (edit % 2), 0 }));
        if (edit % 50 == 0)
            std::this_thread::yield();
    }
    done = true;
    audio.join();
}

// The same, step by step: each curve a fade reads, from or to, is alive, however many curves
// are published while it fades and however fades follow one another.
TEST (CurvePublishing, EveryCurveAFadeReadsOutlivesThePublishesDuringIt)
{
    CurveModel model;
    CurveFades fades;
    constexpr int blockSize = 64;
    fades.prepare (48000.0, blockSize);
    std::map<const TransferCurve*, std::weak_ptr<const TransferCurve>> published;
    auto publish = [&] (float depth) {
        ASSERT_TRUE (model.publish (mainCurve, { { -90, -90 }, { -30, -30 - depth }, { 0, -depth } }, {}));
        const auto curve = model.curve (mainCurve);
        published[curve.get()] = curve;
    };
    auto isAlive = [&published] (const TransferCurve* curve) {
        const auto known = published.find (curve);
        return known != published.end() && ! known->second.expired();
    };

    publish (0.0f);
    auto fadesSeen = 0;
    for (int block = 0; block < 400; ++block)
    {
        // Publishing every block, every other, or every fifth: fades queue up behind each other.
        if (block % (1 + (block / 100) % 3 * 2) == 0)
            publish ((float) (block % 24));
        StageSettings settings;
        fades.apply (model, 7, blockSize, 1, false, settings);
        ASSERT_TRUE (isAlive (settings.stereoCurve)) << block;
        if (const auto& fade = settings.curveFades[mainCurve]; fade.shares != nullptr)
        {
            ASSERT_TRUE (fade.from == nullptr || isAlive (fade.from)) << block; // null: fading in from unity gain
            ++fadesSeen;
        }
    }
    EXPECT_GT (fadesSeen, 100);
}

// The slot's side of the bargain, with the publishes landing between the audio thread's loads:
// the curve kept by the first load after a change stays alive through any further loads and
// publishes until it is released, and then goes with the next publish.
TEST (CurvePublishing, AKeptCurveOutlivesEveryLoadAndPublishUntilReleased)
{
    PublishedCurves slots;
    auto publish = [&slots] (float depth) {
        auto curve = std::make_shared<const TransferCurve> (std::vector<CurveNode> { { -90, -90 }, { -30, -30 - depth }, { 0, -depth } },
                                                            SegmentKinds {});
        std::weak_ptr<const TransferCurve> watched = curve;
        slots.publish (mainCurve, std::move (curve));
        return watched;
    };

    const auto first = publish (1.0f);
    ASSERT_EQ (slots.loadOnAudioThread (mainCurve), first.lock().get());
    publish (2.0f);
    slots.loadOnAudioThread (mainCurve, true); // keeps the first
    const auto third = publish (3.0f);
    ASSERT_EQ (slots.loadOnAudioThread (mainCurve, true), third.lock().get()); // a second load: still the first kept
    for (int more = 0; more < 4; ++more)
        publish (4.0f + (float) more);
    EXPECT_FALSE (first.expired());

    slots.releaseKeptOnAudioThread (mainCurve);
    publish (9.0f);
    EXPECT_TRUE (first.expired());
    EXPECT_FALSE (third.expired()) << "still announced";
}
