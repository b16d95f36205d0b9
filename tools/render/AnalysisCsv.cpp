#include "AnalysisCsv.h"

#include <charconv>

#include "AudioFiles.h"
#include "RenderOptions.h"

namespace tessival::render
{
namespace
{
// RFC 4180's line ends, as the CSV has always had.
constexpr const char* lineEnd = "\r\n";

const char* fieldName (int field)
{
    static const char* names[] { "stereoLevel0",   "stereoLevel1",   "positiveLevel0",  "positiveLevel1",
                                 "negativeLevel0", "negativeLevel1", "midLevel",        "sideLevel",
                                 "stereoGainDb0",  "stereoGainDb1",  "positiveGainDb0", "positiveGainDb1",
                                 "negativeGainDb0", "negativeGainDb1", "midGainDb",     "sideGainDb" };
    return names[field];
}
} // namespace

double frameTimeSeconds (juce::int64 frameIndex)
{
    return (double) (frameIndex + 1) / 60.0;
}

AnalysisCsvWriter::AnalysisCsvWriter (const juce::File& file) : target (file), temporary (file)
{
    checkWritable (target);
    stream = temporary.getFile().createOutputStream (1 << 16);
    if (stream == nullptr)
        throw RenderError ("cannot write " + target.getFullPathName().toStdString());

    line = "time";
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        line.append (",").append (fieldName (field));
    line += lineEnd;
    stream->write (line.data(), line.size());
}

void AnalysisCsvWriter::add (const AnalysisFrame& frame)
{
    // The levels reach down past -84 dB: six digits would round them to other floats.
    char number[32];
    std::snprintf (number, sizeof (number), "%.6f", frameTimeSeconds (rows++));
    line = number;
    for (auto value : frame.values)
    {
        const auto end = std::to_chars (number, number + sizeof (number), value).ptr;
        line += ',';
        line.append (number, end);
    }
    line += lineEnd;
    stream->write (line.data(), line.size());
}

void AnalysisCsvWriter::commit()
{
    stream->flush();
    const auto failed = stream->getStatus().failed();
    stream.reset();
    if (failed || ! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot write " + target.getFullPathName().toStdString());
}
} // namespace tessival::render
