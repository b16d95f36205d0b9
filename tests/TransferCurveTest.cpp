// The curve maths: PCHIP slopes, straight segments, flat ends, and the gain compensation
// derived from the three curves, checked against numbers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "model/CurveModel.h"

using namespace tessival;

namespace
{
// Builds a curve from nodes and optional per-segment kinds; an empty kinds list is padded to all
// splines.
TransferCurve curveOf (std::vector<CurveNode> nodes, SegmentKinds kinds = {})
{
    return TransferCurve (std::move (nodes), std::move (kinds));
}

// Cubic Hermite form on one segment: t runs from 0 at the left node to 1 at the right, and the
// slopes are scaled by the width h so they stay in output-per-input units; t = 0 gives y0 and t =
// 1 gives y1.
double hermite (double t, double y0, double y1, double h, double m0, double m1)
{
    return (2 * t * t * t - 3 * t * t + 1) * y0 + (t * t * t - 2 * t * t + t) * h * m0
         + (-2 * t * t * t + 3 * t * t) * y1 + (t * t * t - t * t) * h * m1;
}
} // namespace

TEST (TransferCurve, InteriorSlopeIsThePchipHarmonicMeanAndEndsTakeTheAdjacentSecant)
{
    // Secants are (−40 − −90) / 50 = 1 and (−20 − −40) / 40 = 0.5, over widths 50 and 40.
    const auto curve = curveOf ({ { -90, -90 }, { -40, -40 }, { 0, -20 } });
    ASSERT_EQ (curve.tangents().size(), 3u);
    // The first node takes the secant of its only segment, 1.
    EXPECT_FLOAT_EQ (curve.tangents()[0], 1.0f);
    // Weighted harmonic mean 3(h0 + h1) / ((2h1 + h0)/d0 + (h1 + 2h0)/d1) = 270 / (130/1 +
    // 140/0.5) = 270 / 410, about 0.659.
    EXPECT_NEAR (curve.tangents()[1], 270.0 / 410.0, 1e-6);
    // The last node likewise takes the last secant, 0.5.
    EXPECT_FLOAT_EQ (curve.tangents()[2], 0.5f);

    // Between the nodes the value is the cubic Hermite form with those slopes.
    const double t = (-20.0 - -40.0) / 40.0;
    // −20 is halfway between −40 and 0, so t = 0.5 on a segment 40 wide.
    EXPECT_NEAR (curve.evaluate (-20.0f), hermite (t, -40, -20, 40, 270.0 / 410.0, 0.5), 1e-4);
    EXPECT_FLOAT_EQ (curve.evaluate (-40.0f), -40.0f);
}

TEST (TransferCurve, LocalExtremaAndFlatNeighboursGetZeroSlopeSoTheCurveNeverOvershoots)
{
    // Secants 80/50 = 1.6 and −20/40 = −0.5 change sign at the middle node, a local maximum, so it
    // gets slope 0.
    const auto peak = curveOf ({ { -90, -90 }, { -40, -10 }, { 0, -30 } });
    EXPECT_EQ (peak.tangents()[1], 0.0f);
    for (float x = -90.0f; x <= 0.0f; x += 0.25f)
        EXPECT_LE (peak.evaluate (x), -10.0f + 1e-5f) << x;

    // Secants 1.4, 0 and 0.5: both nodes of the flat middle segment touch a zero secant, so both
    // get slope 0, and the Hermite form between equal values with zero slopes is constant.
    const auto plateau = curveOf ({ { -90, -90 }, { -40, -20 }, { -20, -20 }, { 0, -10 } });
    EXPECT_EQ (plateau.tangents()[1], 0.0f);
    EXPECT_EQ (plateau.tangents()[2], 0.0f);
    for (float x = -40.0f; x <= -20.0f; x += 0.5f)
        EXPECT_NEAR (plateau.evaluate (x), -20.0f, 1e-5f) << x;
}

TEST (TransferCurve, IsFlatOutsideItsNodeRange)
{
    // The default curve's ends are (−90, −90) and (0, 0): below the first node the output stays
    // −90, above the last it stays 0.
    const auto curve = TransferCurve::makeDefault();
    EXPECT_EQ (curve.evaluate (-120.0f), -90.0f);
    EXPECT_EQ (curve.evaluate (12.0f), 0.0f);
    EXPECT_NEAR (curve.evaluate (-33.3f), -33.3f, 1e-4f); // identity in between

    // With no nodes every input evaluates to 0.
    const auto empty = curveOf ({});
    EXPECT_EQ (empty.evaluate (-10.0f), 0.0f);
}

TEST (TransferCurve, StraightSegmentIsExactlyLinearWhileNeighboursStillUseItsSecant)
{
    // The middle segment runs from (−50, −50) to (−30, −40), a line rising 10 over 20.
    const std::vector<CurveNode> nodes { { -90, -90 }, { -50, -50 }, { -30, -40 }, { 0, -35 } };
    const auto spline = curveOf (nodes);
    const auto withStraight = curveOf (nodes, { 0, 1, 0 });

    for (float x = -50.0f; x <= -30.0f; x += 1.0f)
        EXPECT_FLOAT_EQ (withStraight.evaluate (x), -50.0f + 10.0f * (x + 50.0f) / 20.0f) << x;

    // Same slopes, so the neighbouring spline segments are unchanged.
    EXPECT_EQ (withStraight.tangents(), spline.tangents());
    // −70 lies in the first segment and −10 in the last; both keep their spline values because the
    // straight segment's nodes still take PCHIP slopes from the secants.
    EXPECT_EQ (withStraight.evaluate (-70.0f), spline.evaluate (-70.0f));
    EXPECT_EQ (withStraight.evaluate (-10.0f), spline.evaluate (-10.0f));
}

TEST (TransferCurve, SegmentKindsArePaddedWithSplinesOrCutToOnePerSegment)
{
    const std::vector<CurveNode> three { { -90, -90 }, { -30, -12 }, { 0, 0 } };
    // Three nodes make two segments; a missing kind becomes 0, a spline, and kinds past the last
    // segment are dropped.
    EXPECT_EQ (curveOf (three, {}).segmentKinds(), (SegmentKinds { 0, 0 }));
    EXPECT_EQ (curveOf (three, { 1 }).segmentKinds(), (SegmentKinds { 1, 0 }));
    EXPECT_EQ (curveOf (three, { 0, 1, 1, 1 }).segmentKinds(), (SegmentKinds { 0, 1 }));
    // A single node has no segment, so every kind given is dropped.
    EXPECT_TRUE (curveOf ({ { 0, 0 } }, { 1 }).segmentKinds().empty());
}

TEST (TransferCurve, OnlyFiniteStrictlyRisingNodeListsCanBuildACurve)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // In the last case a rise of about 3e38 over a run of 1e-5 gives a secant near 3e43, beyond
    // the largest float of about 3.4e38, although every coordinate is finite.
    const struct
    {
        const char* what;
        std::vector<CurveNode> nodes;
        bool ok;
    } cases[] = {
        { "default", { { -90, -90 }, { 0, 0 } }, true },
        { "none", {}, false },
        { "one node", { { -90, -90 } }, false },
        { "NaN x", { { nan, -90 }, { 0, 0 } }, false },
        { "Inf y", { { -90, -90 }, { 0, inf } }, false },
        { "equal x", { { -90, -90 }, { -40, -40 }, { -40, -30 }, { 0, 0 } }, false },
        { "falling x", { { -90, -90 }, { -20, -20 }, { -40, -30 }, { 0, 0 } }, false },
        { "secant beyond float range", { { -90, -90 }, { -90 + 1e-5f, 3e38f }, { 0, 0 } }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TransferCurve::canBeBuiltFrom (c.nodes), c.ok) << c.what;
}

TEST (GainCompensation, DefaultCurvesNeedNone)
{
    // Zero up to the single-precision evaluation of the identity spline.
    CurveModel model;
    for (auto offset : model.curveGainOffsetsDb())
        EXPECT_NEAR (offset, 0.0f, 1e-5f);
    EXPECT_NEAR (model.gainCompensationDb(), 0.0f, 1e-5f);
    EXPECT_NEAR (model.gainCompensation(), 1.0f, 1e-6f);
}

TEST (GainCompensation, AMainCurveSixDbBelowTheIdentityIsCompensatedByNinetyPercent)
{
    CurveModel model;
    // A straight main curve from (−90, −96) to (0, −6) lies 6 dB under the identity everywhere, so
    // its offset (index 0) is +6.
    ASSERT_TRUE (model.publish (mainCurve, { { -90, -96 }, { 0, -6 } }, { 1 }));
    EXPECT_NEAR (model.curveGainOffsetsDb()[0], 6.0f, 1e-4f);
    // Compensation takes 90 % of the main offset: 0.9 × 6 = 5.4 dB, a factor of 10^(5.4/20) =
    // 10^0.27 ≈ 1.862.
    EXPECT_NEAR (model.gainCompensationDb(), 5.4f, 1e-4f);
    EXPECT_NEAR (model.gainCompensation(), 1.862f, 1e-3f);
}

TEST (GainCompensation, IsClampedToTwentyFourDecibelsEitherWay)
{
    CurveModel model;
    // 100 dB below the identity asks for 0.9 × 100 = 90 dB, clamped to +24 dB, a factor of
    // 10^(24/20) ≈ 15.85.
    ASSERT_TRUE (model.publish (mainCurve, { { -90, -190 }, { 0, -100 } }, { 1 }));
    EXPECT_FLOAT_EQ (model.gainCompensationDb(), 24.0f);
    EXPECT_NEAR (model.gainCompensation(), 15.85f, 0.01f);

    // 100 dB above asks for −90 dB, clamped to −24 dB, a factor of about 0.0631.
    ASSERT_TRUE (model.publish (mainCurve, { { -90, 10 }, { 0, 100 } }, { 1 }));
    EXPECT_FLOAT_EQ (model.gainCompensationDb(), -24.0f);
    EXPECT_NEAR (model.gainCompensation(), 0.0631f, 1e-4f);
}

TEST (GainCompensation, MidAndSideCurvesCountOnlyWithMoreThanTwoNodes)
{
    CurveModel model;
    // With only two nodes the mid curve adds no offset, though it lies 30 dB low.
    ASSERT_TRUE (model.publish (midCurve, { { -90, -120 }, { 0, -60 } }, {}));
    EXPECT_EQ (model.curveGainOffsetsDb()[1], 0.0f);
    EXPECT_NEAR (model.gainCompensationDb(), 0.0f, 1e-5f);

    // Three collinear nodes 30 dB under the identity: offset 30, and the mid weight of 0.7 gives
    // 21 dB.
    ASSERT_TRUE (model.publish (midCurve, { { -90, -120 }, { -45, -75 }, { 0, -30 } }, { 1, 1 }));
    EXPECT_NEAR (model.curveGainOffsetsDb()[1], 30.0f, 1e-3f);
    EXPECT_NEAR (model.gainCompensationDb(), 21.0f, 1e-3f); // 0.7 x 30

    // A side curve 10 dB low at weight 0.3 adds 3 dB; the total of 24 also equals the clamp.
    ASSERT_TRUE (model.publish (sideCurve, { { -90, -100 }, { -45, -55 }, { 0, -10 } }, { 1, 1 }));
    EXPECT_NEAR (model.gainCompensationDb(), 24.0f, 1e-3f); // 21 + 0.3 x 10 = 24
}

TEST (CurveModel, RefusedNodesLeaveThePublishedCurveAsItWas)
{
    CurveModel model;
    ASSERT_TRUE (model.publish (sideCurve, { { -90, -90 }, { -30, -40 }, { 0, -20 } }, { 0, 1 }));
    const auto before = model.curve (sideCurve);

    // One node is refused, and so is a repeated x of −90; neither publish may touch the stored
    // curve or its kinds.
    EXPECT_FALSE (model.publish (sideCurve, { { -90, -90 } }, {}));
    EXPECT_FALSE (model.publish (sideCurve, { { -90, -90 }, { -90, -50 }, { 0, 0 } }, {}));
    EXPECT_EQ (model.curve (sideCurve), before);
    EXPECT_EQ (model.getCurveSegmentKinds (sideCurve), (SegmentKinds { 0, 1 }));
}

namespace
{
// The curve formulas evaluated straightforwardly in double precision: the reference for the
// engine's faster gain path.
double referenceGainDb (const std::vector<CurveNode>& nodes, const SegmentKinds& kinds, double x)
{
    const auto n = nodes.size();
    // Gain in dB, output minus input; outside the nodes the output is the end node's y, so the
    // gain falls one decibel per decibel of input.
    if (x <= nodes.front().x) return nodes.front().y - x;
    if (x >= nodes.back().x) return nodes.back().y - x;

    // Widths h, secants d, and node slopes m that start at 0 and stay 0 at interior nodes whose
    // neighbouring secants differ in sign or include a zero.
    std::vector<double> h (n - 1), d (n - 1), m (n, 0.0);
    for (size_t k = 0; k + 1 < n; ++k)
    {
        h[k] = (double) nodes[k + 1].x - nodes[k].x;
        d[k] = ((double) nodes[k + 1].y - nodes[k].y) / h[k];
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (size_t k = 1; k + 1 < n; ++k)
        if (d[k - 1] * d[k] > 0)
            m[k] = 3 * (h[k - 1] + h[k]) / ((2 * h[k] + h[k - 1]) / d[k - 1] + (h[k] + 2 * h[k - 1]) / d[k]);

    // Finds k with nodes[k].x < x ≤ nodes[k + 1].x; the loop ends because x lies below the last
    // node's x.
    size_t k = 0;
    while (x > nodes[k + 1].x)
        ++k;
    const auto t = (x - nodes[k].x) / h[k];
    const auto y = kinds[k] != 0 ? nodes[k].y + (nodes[k + 1].y - nodes[k].y) * t
                                 : hermite (t, nodes[k].y, nodes[k + 1].y, h[k], m[k], m[k + 1]);
    return y - x;
}
} // namespace

TEST (TransferCurve, TabulatedGainStaysWithinAHundredthOfADecibelOfTheDoublePrecisionFormula)
{
    const std::vector<std::pair<std::vector<CurveNode>, SegmentKinds>> curves {
        { { { -90, -90 }, { 0, 0 } }, { 0 } },
        { { { -90, -90 }, { -40, -40 }, { -20, -27 }, { 0, -21 } }, { 0, 0, 1 } },
        { { { -90, -90 }, { -60, -90 }, { -50, -50 }, { 0, 0 } }, { 1, 0, 1 } },                  // gate
        { { { -90, -60 }, { -50, -30 }, { -10, -10 }, { 0, -9 } }, { 0, 1, 0 } },                  // upward, kinks
        { { { -90, -90 }, { -30, -30 }, { -29.99f, -60 }, { 0, -50 } }, { 1, 1, 0 } },              // cliff
        { { { -60, -80 }, { -20, -20 }, { 10, -5 } }, { 0, 0 } },                                   // beyond 0 dB
    };

    for (const auto& [nodes, kinds] : curves)
    {
        const TransferCurve curve (nodes, kinds);
        double worst = 0.0;
        // An irregular 0.00731 dB step gives about 15,600 levels that rarely fall on a node, and
        // runs 30 dB past the highest node to cover the flat top.
        for (double level = -84.0; level <= 30.0; level += 0.00731)
        {
            const auto factor = curve.gainFactor ((float) level);
            // The reference takes the level rounded to float, the exact input gainFactor saw.
            const auto referenceDb = referenceGainDb (nodes, kinds, (double) (float) level);
            // Gains at or below −100 dB must come out as silence, below 1e-5, and are left out of
            // the dB error.
            if (referenceDb <= -100.0)
            {
                ASSERT_LT (factor, 1e-5f);
                continue;
            }
            const auto errorDb = std::abs (20.0 * std::log10 (factor) - referenceDb);
            worst = std::max (worst, errorDb);
            ASSERT_LT (errorDb, 0.01) << "level " << level;
        }
        // Records each curve's worst error in the test report.
        RecordProperty ("worstErrorDb", std::to_string (worst));
    }
}

TEST (TransferCurve, GainIsSilenceAtMinusOneHundredAndCappedFarAboveAnyDrawnCurve)
{
    const TransferCurve cut ({ { -90, -200 }, { 0, -200 } }, { 1 });
    // Output −200 at input −50 is a gain of −150 dB, past −100, so the factor is exactly 0.
    EXPECT_EQ (cut.gainFactor (-50.0f), 0.0f);
    const TransferCurve absurd ({ { -90, 1000 }, { 0, 1000 } }, { 1 });
    // A gain of 1050 dB is capped at maximumGainDb; even at −84 the capped factor survives a
    // million-fold product without overflow.
    EXPECT_FLOAT_EQ (absurd.gainFactor (-50.0f), std::pow (10.0f, TransferCurve::maximumGainDb / 20.0f));
    EXPECT_TRUE (std::isfinite (absurd.gainFactor (-84.0f) * 1e6f));
}
