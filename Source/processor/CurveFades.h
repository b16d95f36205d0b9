#pragma once

#include <vector>

#include "model/CurveModel.h"
#include "processor/DynamicsEngine.h"
#include "processor/SampleRamp.h"

namespace tessival
{
/*  Chooses the curves each block's stages evaluate, and fades the gain from one curve to the
    next over 10 ms instead of switching at a block boundary: a drag commit, an undo, an A/B
    switch, a preset or a host's state. A curve that is off (its enable bit, or a mid or side
    curve with two nodes) counts as a curve of unity gain, so switching one on or off fades too.
    A curve published while a fade runs waits until it has finished, and then fades in from
    where that one ended: the gain never jumps, and no fade ever needs more than two curves.
    Audio thread, except prepare.
*/
class CurveFades
{
public:
    static constexpr double fadeSeconds = 0.01;

    void prepare (double hostRate, int maxProcessingSamples);
    void growFor (int processingSamples);

    // The block's curves and fades over its n processing samples. With `settle` every curve
    // switches at once (nothing was playing).
    void apply (CurveModel& model, int enableMask, int numSamples, int rateFactor, bool settle, StageSettings& settings) noexcept;
    // Ends every fade at once.
    void settle (CurveModel& model) noexcept;

private:
    struct Fade
    {
        const TransferCurve* published = nullptr; // the slot's curve as last loaded
        const TransferCurve* current = nullptr;   // what the stage evaluates; null: unity gain
        const TransferCurve* from = nullptr;      // what it fades from
        bool keepingPrevious = false;             // the slot keeps `from` alive for us
        FadeClock clock;
        std::vector<float> shares;
    };

    void choose (CurveModel& model, int index, int enableMask, int rateFactor, bool settle) noexcept;
    bool samePublishedCurves (const CurveModel& model) const noexcept;
    void endFade (CurveModel& model, int index) noexcept;

    std::array<Fade, numCurves> fades;
    int fadeLength = 1;
    int lastMask = -1;
    bool idle = false; // no fade running and no curve kept after the last block
};
} // namespace tessival
