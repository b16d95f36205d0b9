// Arbitrary bytes as a host chunk.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = tessival::fuzz::instance();
    fuzz.restart();
    fuzz.processor.setStateInformation (data, (int) std::min (size, (std::size_t) 1 << 20));
    fuzz.checkStillWorks();
    return 0;
}
