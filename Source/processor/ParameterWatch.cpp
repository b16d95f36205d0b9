/*
 * Registers as a listener on each named parameter and keeps that parameter's last plain value.
 * Only real changes are passed on to the single callback. The destructor removes every listener
 * the constructor added.
 */
#include "processor/ParameterWatch.h"

namespace tessival
{
ParameterWatch::ParameterWatch (juce::AudioProcessorValueTreeState& parameters, std::span<const char* const> parameterIds,
                                Callback onChange)
    : callback (std::move (onChange))
{
    for (auto* parameterId : parameterIds)
    {
        auto* parameter = parameters.getParameter (parameterId);
        jassert (parameter != nullptr);
        if (parameter == nullptr)
            continue;

        // Each processor index gets its own slot. Indices that were not asked for stay null and
        // are ignored when notified.
        const auto index = (std::size_t) parameter->getParameterIndex();
        if (index >= byIndex.size())
            byIndex.resize (index + 1);
        auto watched = std::make_unique<Watched>();
        watched->parameter = parameter;
        // Seeded with the current value, so a first notification that equals it is not reported.
        watched->lastValue = parameter->convertFrom0to1 (parameter->getValue());
        byIndex[index] = std::move (watched);
        parameter->addListener (this);
    }
}

ParameterWatch::~ParameterWatch()
{
    for (auto& watched : byIndex)
        if (watched != nullptr)
            watched->parameter->removeListener (this);
}

void ParameterWatch::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex < 0 || (std::size_t) parameterIndex >= byIndex.size() || byIndex[(std::size_t) parameterIndex] == nullptr)
        return;

    auto& watched = *byIndex[(std::size_t) parameterIndex];
    // newValue arrives normalised to 0..1, and the callback gets the plain value. For example, 0.5
    // on Mix (%), range 0..100 with no skew, becomes 50.
    const auto plain = watched.parameter->convertFrom0to1 (newValue);
    // As the parameter tree does: a value set again unchanged is no change.
    if (juce::approximatelyEqual (watched.lastValue.exchange (plain, std::memory_order_relaxed), plain))
        return;
    callback (watched.parameter->paramID, plain);
}
} // namespace tessival
