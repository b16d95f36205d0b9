#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tessival::render
{
// An audio file read a piece at a time, so that its length costs no memory. Throws RenderError
// with a one-line message naming the file as `what` ("input", "sidechain").
class AudioFileReader
{
public:
    AudioFileReader (const juce::File& file, const char* what);

    int channels() const noexcept { return (int) reader->numChannels; }
    double sampleRate() const noexcept { return reader->sampleRate; }
    juce::int64 length() const noexcept { return reader->lengthInSamples; }

    // Samples [start, start + n) into the first n samples of `destination`, which has this file's
    // channel count; past the file's end they are silence.
    void read (juce::AudioBuffer<float>& destination, juce::int64 start, int n);

private:
    juce::File file;
    std::string what;
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// A WAV file written a block at a time into a temporary file that replaces the target only on
// commit(); dropped without a commit, it leaves the target as it was. 32 bits are IEEE float, 16
// and 24 fixed point, where every sample beyond full scale is counted as clipped.
class WavFileWriter
{
public:
    WavFileWriter (const juce::File& target, double sampleRate, int channels, int bits);

    void write (const juce::AudioBuffer<float>& audio, int start, int n);
    juce::int64 clippedSamples() const noexcept { return clipped; }
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool fixedPoint;
    juce::int64 clipped = 0;
};

// Refuses a target the tool could only fail to replace at the end of a long render.
void checkWritable (const juce::File& target);

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);
} // namespace tessival::render
