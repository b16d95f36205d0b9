// The gain-match rows on their own, fed readings the engine never produces today.
#include <gtest/gtest.h>

#include "SyntheticMouse.h"
#include "processor/ParameterIds.h"
#include "processor/TessivalAudioProcessor.h"
#include "ui/meter/GainMatchRows.h"

namespace tessival
{
TEST (GainMatchRows, AReadingThatIsNotANumberLeavesTheLastOneShownAndMatched)
{
    TessivalAudioProcessor processor;
    juce::Component parent;
    GainMatchRows rows (processor, parent);

    // A valid pair first: the peak shows rounded to one decimal with a sign, so 3.04 reads "+3.0
    // dB".
    rows.show (3.04f, -1.5f, true);
    for (const auto broken : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // NaN and infinity both leave the earlier text untouched.
        rows.show (broken, broken, true);
        EXPECT_EQ (rows.value (GainMatchRows::peak).getText(), "+3.0 dB");
        EXPECT_EQ (rows.value (GainMatchRows::energy).getText(), "-1.5 dB");
    }

    // Matching energy sets the output gain to the negated last valid reading, -(-1.5) = +1.5 dB,
    // as one undoable step named after the row.
    test::SyntheticMouse (rows.match (GainMatchRows::energy)).click (5.0f, 5.0f);
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIds::outGain)->load(), 1.5f, 1e-5f);
    EXPECT_EQ (processor.undoHistory().nextUndoName(), "Match Energy");
}
} // namespace tessival
