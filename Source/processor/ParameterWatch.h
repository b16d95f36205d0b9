#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessival
{
/*  Calls back with a parameter's plain value each time it changes, on the thread that changed
    it: the audio thread for host automation. It listens to the parameters themselves: the
    parameter tree's own listener lists allocate on a parameter's first notification, and the
    audio thread allocates nothing.
*/
class ParameterWatch final : private juce::AudioProcessorParameter::Listener
{
public:
    using Callback = std::function<void (const juce::String& parameterId, float plainValue)>;

    ParameterWatch (juce::AudioProcessorValueTreeState& parameters, std::span<const char* const> parameterIds, Callback onChange);
    ~ParameterWatch() override;

private:
    struct Watched
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float> lastValue { 0.0f }; // plain
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    std::vector<std::unique_ptr<Watched>> byIndex; // by the parameter's index in the processor
    Callback callback;

    JUCE_DECLARE_NON_COPYABLE (ParameterWatch)
};
} // namespace tessival
