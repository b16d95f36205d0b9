#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Runs the built tessival-render as a user would, and reads and writes the files it works on.
namespace tessival::test
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

inline ToolRun runTool (const juce::StringArray& args)
{
    juce::StringArray command { TESSIVAL_RENDER_TOOL };
    command.addArray (args);
    juce::ChildProcess process;
    ToolRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// 32-bit float WAV: what the test wrote is exactly what the tool reads.
inline bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate = 48000.0)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

struct ReadAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

inline ReadAudio readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    ReadAudio result { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples), reader->sampleRate };
    reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    return readAudioFile (file).audio;
}

// A folder of its own for each test, removed afterwards.
class ToolFolder
{
public:
    ToolFolder() : folder (juce::File::createTempFile ("tessival-render-test")) { folder.createDirectory(); }
    ~ToolFolder() { folder.deleteRecursively(); }

    juce::File file (const char* name) const { return folder.getChildFile (name); }
    juce::String path (const char* name) const { return file (name).getFullPathName(); }
    const juce::File& directory() const noexcept { return folder; }

private:
    juce::File folder;
};
} // namespace tessival::test
