/*
 * Keeps, for each curve slot, the curve last loaded, the curve the stage evaluates and the curve
 * being faded from. A FadeClock fills a per-sample share buffer that apply hands to the stage
 * settings. apply first checks cheaply whether anything can have changed, and only then runs
 * choose on every slot. choose acts only when no fade is running, or when settling. It ends the
 * finished fade, which hands any kept curve back to the model, and then picks the new target.
 * endFade is the only place that releases a kept curve.
 */
#include "processor/CurveFades.h"

#include <cmath>

namespace tessival
{
void CurveFades::prepare (double hostRate, int maxProcessingSamples)
{
    // The fade length is counted in host samples, at least 1: 48 kHz × 0.01 s = 480.
    fadeLength = std::max ((int) std::lround (hostRate * fadeSeconds), 1);
    for (auto& fade : fades)
        fade.shares.assign ((std::size_t) std::max (maxProcessingSamples, 1), 1.0f);
}

void CurveFades::growFor (int processingSamples)
{
    for (auto& fade : fades)
        if ((std::size_t) processingSamples > fade.shares.size())
            fade.shares.resize ((std::size_t) processingSamples, 1.0f);
}

void CurveFades::endFade (CurveModel& model, int index) noexcept
{
    auto& fade = fades[(std::size_t) index];
    fade.clock.finish();
    fade.from = nullptr;
    // The flag is cleared in the same step, so a kept curve is released only once.
    if (std::exchange (fade.keepingPrevious, false))
        model.releaseKeptOnAudioThread (index);
}

void CurveFades::choose (CurveModel& model, int index, int enableMask, int rateFactor, bool settle) noexcept
{
    auto& fade = fades[(std::size_t) index];
    // A new curve waits until the running fade ends, unless settling.
    if (fade.clock.running() && ! settle)
        return;
    // A fade that has ended lets go of what it kept, before the next load may keep another.
    if (fade.from != nullptr || fade.keepingPrevious)
        endFade (model, index);

    const auto* const latest = model.curveOnAudioThread (index, true);
    const auto enabled = (enableMask & (1 << index)) != 0;
    // The main curve always counts as drawn; a mid or side curve needs at least three nodes,
    // otherwise it means unity gain.
    const auto drawn = index == mainCurve || (latest != nullptr && latest->numNodes() >= 3);
    const auto* const wanted = enabled && drawn ? latest : nullptr;
    if (latest == fade.published && wanted == fade.current)
        return; // nothing changed

    // The slot must keep the old published curve while a new one replaces it, because a fade may
    // still read it.
    fade.keepingPrevious = latest != fade.published && fade.published != nullptr;
    fade.published = latest;

    // When settling, the target switches at once with no fade.
    if (wanted != fade.current && ! settle)
    {
        fade.from = fade.current;
        fade.clock.start (fadeLength, rateFactor);
    }
    fade.current = wanted;
    if (! fade.clock.running())
        endFade (model, index); // nothing to fade from: the previous curve need not be kept
}

bool CurveFades::samePublishedCurves (const CurveModel& model) const noexcept
{
    // Only a look: a load here would announce a new curve before choose() keeps the old one.
    auto same = true;
    for (int index = 0; index < numCurves; ++index)
        same &= model.isLatestOnAudioThread (index, fades[(std::size_t) index].published);
    return same;
}

void CurveFades::apply (CurveModel& model, int enableMask, int numSamples, int rateFactor, bool settle,
                        StageSettings& s) noexcept
{
    // Most blocks change nothing: the same curves, the same mask, no fade running.
    const auto steady = idle && ! settle && enableMask == lastMask && samePublishedCurves (model);
    if (! steady)
    {
        idle = true;
        for (int index = 0; index < numCurves; ++index)
        {
            choose (model, index, enableMask, rateFactor, settle);
            auto& fade = fades[(std::size_t) index];
            if (fade.clock.running())
            {
                // Fills shares for no more samples than the buffer holds.
                fade.clock.fill (fade.shares.data(), std::min (numSamples, (int) fade.shares.size()));
                s.curveFades[(std::size_t) index] = { fade.from, fade.shares.data() };
            }
            // The next block may skip all this only if no slot is fading or keeping a curve.
            idle = idle && ! fade.clock.running() && ! fade.keepingPrevious;
        }
        lastMask = enableMask;
    }
    // The current curves go to the settings every block, steady or not.
    s.stereoCurve = fades[mainCurve].current;
    s.midCurve = fades[midCurve].current;
    s.sideCurve = fades[sideCurve].current;
}

void CurveFades::settle (CurveModel& model) noexcept
{
    // Every fade ends and every kept curve is released, whatever state each slot is in.
    for (int index = 0; index < numCurves; ++index)
        endFade (model, index);
}
} // namespace tessival
