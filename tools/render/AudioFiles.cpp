#include "AudioFiles.h"

#include "RenderOptions.h"

namespace tessival::render
{
AudioFileReader::AudioFileReader (const juce::File& source, const char* kind) : file (source), what (kind)
{
    const auto path = file.getFullPathName().toStdString();
    if (file.isDirectory())
        throw RenderError ("cannot read " + what + " " + path + ": it is a folder, not a file");
    if (! file.existsAsFile())
        throw RenderError ("cannot read " + what + " " + path + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    reader.reset (formats.createReaderFor (file));
    if (reader == nullptr)
        throw RenderError ("cannot read " + what + " " + path + ": not a WAV, AIFF, FLAC or Ogg Vorbis file");
    if (reader->numChannels == 0 || reader->lengthInSamples < 0)
        throw RenderError (what + " " + path + " holds no audio channels");
}

void AudioFileReader::read (juce::AudioBuffer<float>& destination, juce::int64 start, int n)
{
    jassert (destination.getNumChannels() == channels() && destination.getNumSamples() >= n);
    if (! reader->read (&destination, 0, n, start, true, true))
        throw RenderError ("cannot read " + what + " " + file.getFullPathName().toStdString());
}

void checkWritable (const juce::File& target)
{
    if (target.isDirectory())
        throw RenderError ("cannot write " + target.getFullPathName().toStdString() + ": it is a folder");
}

WavFileWriter::WavFileWriter (const juce::File& file, double sampleRate, int channels, int bits)
    : target (file), temporary (file), fixedPoint (bits < 32)
{
    checkWritable (target);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
        throw RenderError ("cannot write " + target.getFullPathName().toStdString());

    // The framework's WAV writer stores 32 bits per sample as IEEE float, and switches to RF64
    // past 4 GB.
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        throw RenderError ("cannot write WAV " + target.getFullPathName().toStdString());
    stream.release(); // now owned by the writer
}

void WavFileWriter::write (const juce::AudioBuffer<float>& audio, int start, int n)
{
    if (fixedPoint)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* samples = audio.getReadPointer (ch, start);
            for (int i = 0; i < n; ++i)
                clipped += std::abs (samples[i]) > 1.0f ? 1 : 0;
        }
    if (! writer->writeFromAudioSampleBuffer (audio, start, n))
        throw RenderError ("cannot write WAV " + target.getFullPathName().toStdString());
}

void WavFileWriter::commit()
{
    writer.reset(); // completes the header
    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + target.getFullPathName().toStdString());
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    WavFileWriter writer (file, sampleRate, audio.getNumChannels(), bits);
    writer.write (audio, 0, audio.getNumSamples());
    writer.commit();
}
} // namespace tessival::render
