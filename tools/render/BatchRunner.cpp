/*
 * Runs a batch of renders and draws its progress. With one job, the inputs render in turn in this
 * process. With more, each input goes to a child process of this same executable, launched with
 * the worker option, its index and a result file path. A child prints "progress <fraction>" lines
 * on a pipe, which the parent reads through poll, and it leaves its report entry as JSON in the
 * result file. The parent turns that file, or the child's exit status when the file holds no
 * object, into the entry given to `done`, while BatchProgress weighs each file's fraction by its
 * duration to draw the bar and estimate time left.
 */
#include "BatchRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AudioFiles.h"
#include "RenderJob.h"
#include "RenderOutputs.h"

// Passed to posix_spawn so workers get this process's environment.
extern char** environ;

namespace tessival::render
{
namespace
{
// The entry for an input that produced no report: the same two keys whether rendering threw, a
// worker could not start, or a worker left no result.
juce::var failedEntry (const juce::File& input, const juce::String& message)
{
    auto entry = new juce::DynamicObject();
    entry->setProperty ("inputFile", input.getFullPathName());
    entry->setProperty ("error", message);
    return entry;
}

// Expects `report` to hold a DynamicObject; the paths are added beside its own properties.
juce::var withFiles (juce::var report, const juce::File& input, const juce::File& output)
{
    report.getDynamicObject()->setProperty ("inputFile", input.getFullPathName());
    report.getDynamicObject()->setProperty ("outputFile", output.getFullPathName());
    return report;
}

juce::String clockText (double seconds)
{
    // Rounded up to whole seconds, then split into minutes and two-digit seconds: 75.2 becomes 76,
    // shown as "1:16".
    const auto whole = (int) std::ceil (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

double secondsOf (const juce::File& file)
{
    // A file's duration is its sample count over its rate, used only to weight the bar; one that
    // cannot be opened weighs zero.
    try
    {
        AudioFileReader reader (file, "input");
        return (double) reader.length() / reader.sampleRate();
    }
    catch (const std::exception&)
    {
        return 0.0; // it fails when its turn comes, and says why then
    }
}

// A worker process rendering one input, and what it has said of its progress so far.
class Worker
{
public:
    Worker (const RenderOptions& options, size_t inputIndex, const juce::File& resultFile) : index (inputIndex), result (resultFile)
    {
        int fds[2];
        // Both ends close on exec, so no worker inherits another's pipe; the dup2 onto stdout
        // gives the child its own write end without that flag.
        if (pipe2 (fds, O_CLOEXEC) != 0)
            throw RenderError ("cannot start a worker: no pipe");

        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        // This executable, the worker option, the input index and the result path come first, then
        // the batch's own arguments; `storage` owns the strings that `argv` points into until
        // spawn returns.
        juce::StringArray args { self, workerOption, juce::String ((int) index), result.getFullPathName() };
        args.addArray (options.arguments);
        std::vector<std::string> storage;
        for (const auto& arg : args)
            storage.push_back (arg.toStdString());
        std::vector<char*> argv;
        for (auto& arg : storage)
            argv.push_back (arg.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
        // The parent's write end is closed right after, spawned or not: while it stays open the
        // pipe never reaches end of file.
        const auto status = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);
        if (status != 0)
        {
            ::close (fds[0]);
            throw RenderError ("cannot start a worker process");
        }
        fd = fds[0];
    }

    int descriptor() const noexcept { return fd; }

    // Reads what the worker said; false once it has finished.
    bool read (const std::function<void (double)>& progress)
    {
        char chunk[512];
        const auto count = ::read (fd, chunk, sizeof (chunk));
        // A read interrupted by a signal counts as still running; zero bytes or any other error
        // means the worker is done.
        if (count < 0 && errno == EINTR)
            return true;
        if (count <= 0)
            return false;
        pending.append (chunk, (size_t) count);
        // Only whole lines are parsed; a partial line waits in `pending` for the rest, and lines
        // other than progress are ignored.
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            const juce::String line (pending.substr (0, end));
            pending.erase (0, end + 1);
            if (line.startsWith ("progress "))
                progress (line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
        }
        return true;
    }

    // Waits for the process and returns the entry it left.
    juce::var finish (const juce::File& input)
    {
        ::close (fd);
        int status = 0;
        // Retried on EINTR so the child is reaped before its result file is read.
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        // A parsed object wins whatever the exit status; only without one does the status explain
        // the failure.
        const auto entry = juce::JSON::parse (result);
        if (entry.isObject())
            return entry;
        const auto how = WIFSIGNALED (status) ? "was killed by signal " + juce::String (WTERMSIG (status))
                                              : "ended with status " + juce::String (WEXITSTATUS (status));
        return failedEntry (input, "the render's process " + how + " before it finished");
    }

    const size_t index;

private:
    juce::File result;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
};

void runInThisProcess (const RenderOptions& options, BatchProgress& progress, const std::function<void (size_t, const juce::var&)>& done)
{
    for (size_t index = 0; index < options.inputs.size(); ++index)
    {
        // Progress goes straight to the bar; in both runners fileDone comes before `done`.
        const auto entry = renderBatchEntry (options, index, [&progress, index] (double fraction) { progress.fileProgress (index, fraction); });
        progress.fileDone (index);
        done (index, entry);
    }
}

void runInWorkers (const RenderOptions& options, BatchProgress& progress, const std::function<void (size_t, const juce::var&)>& done)
{
    // A temporary path made into a directory that holds one "<index>.json" per worker, removed
    // with its contents when the batch ends.
    const auto results = juce::File::createTempFile ("tessival-render-batch");
    results.createDirectory();
    const auto jobs = (size_t) options.jobsToRun();
    std::vector<std::unique_ptr<Worker>> running;
    size_t next = 0;
    while (next < options.inputs.size() || ! running.empty())
    {
        // At most `jobs` workers run; one that fails to start is reported at once as failed, and
        // its slot is refilled in the same pass.
        while (running.size() < jobs && next < options.inputs.size())
        {
            const auto index = next++;
            try
            {
                running.push_back (std::make_unique<Worker> (options, index, results.getChildFile (juce::String ((int) index) + ".json")));
            }
            catch (const std::exception& e)
            {
                progress.fileDone (index);
                done (index, failedEntry (options.inputs[index], e.what()));
            }
        }

        std::vector<pollfd> polled;
        for (const auto& worker : running)
            polled.push_back ({ worker->descriptor(), POLLIN, 0 });
        // Blocks until a pipe is readable or closed; a failing poll, such as one interrupted by a
        // signal, restarts the outer loop.
        if (::poll (polled.data(), polled.size(), -1) < 0)
            continue; // interrupted: look again

        for (size_t w = 0; w < polled.size(); ++w)
        {
            if (polled[w].revents == 0)
                continue;
            auto& worker = *running[w];
            const auto index = worker.index;
            if (worker.read ([&progress, index] (double fraction) { progress.fileProgress (index, fraction); }))
                continue;
            const auto entry = worker.finish (options.inputs[index]);
            progress.fileDone (index);
            done (index, entry);
            // Finished workers are reset rather than erased here, so `running[w]` keeps matching
            // `polled[w]`; the nulls are swept after the loop.
            running[w].reset();
        }
        running.erase (std::remove (running.begin(), running.end(), nullptr), running.end());
    }
    results.deleteRecursively();
}
} // namespace

// Any exception during rendering becomes a failed entry instead of leaving this function.
juce::var renderBatchEntry (const RenderOptions& options, size_t index, const std::function<void (double)>& progress)
{
    const auto& input = options.inputs[index];
    const auto output = options.outputFor (input);
    try
    {
        const auto file = renderFile (options, input, output, progress);
        return withFiles (makeReport (file, options.blockSize), input, output);
    }
    catch (const std::exception& e)
    {
        // Messages carry file names, which are UTF-8.
        return failedEntry (input, juce::String::fromUTF8 (e.what()));
    }
}

// Every input's duration is read up front; all fractions start at zero.
BatchProgress::BatchProgress (const RenderOptions& options, ProgressBar& progressBar)
    : bar (progressBar), fractions (options.inputs.size(), 0.0), started (juce::Time::getMillisecondCounter())
{
    for (const auto& input : options.inputs)
        seconds.push_back (secondsOf (input));
    for (auto s : seconds)
        totalSeconds += s;
}

void BatchProgress::fileProgress (size_t index, double fraction)
{
    // Out-of-range fractions are clamped; unsigned subtraction keeps the interval right across the
    // counter's wrap.
    fractions[index] = std::clamp (fraction, 0.0, 1.0);
    // A render tells its progress every block: the line changes ten times a second at most.
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastDrawn >= 100)
        redraw();
}

void BatchProgress::fileDone (size_t index)
{
    // A failed file is also marked complete, so the bar still reaches its end.
    fractions[index] = 1.0;
    ++filesDone;
    redraw();
}

void BatchProgress::redraw()
{
    if (! bar.isShown())
        return;
    lastDrawn = juce::Time::getMillisecondCounter();
    // Seconds of audio done: each file's duration times its fraction.
    double done = 0.0;
    for (size_t i = 0; i < seconds.size(); ++i)
        done += seconds[i] * fractions[i];
    const auto elapsed = (juce::Time::getMillisecondCounter() - started) / 1000.0;
    auto text = juce::String (filesDone) + "/" + juce::String (seconds.size()) + " files, " + juce::String (done, 1) + " of "
                + juce::String (totalSeconds, 1) + " s of audio";
    // Time left extrapolates the rate so far: 30 of 120 s done after 10 s gives 10 × 90 / 30 = 30
    // s, shown "0:30"; nothing is shown in the first second or before any progress.
    if (done > 0.0 && elapsed > 1.0)
        text << ", " << clockText (elapsed * (totalSeconds - done) / done) << " left";
    // With no durations known, the bar shows the share of files done; the max with 1 avoids
    // dividing by zero for an empty batch.
    bar.update (totalSeconds > 0.0 ? done / totalSeconds : (double) filesDone / (double) std::max<size_t> (1, seconds.size()), text);
}

void runBatch (const RenderOptions& options, BatchProgress& progress, const std::function<void (size_t, const juce::var&)>& done)
{
    if (options.jobsToRun() == 1)
        runInThisProcess (options, progress, done);
    else
        runInWorkers (options, progress, done);
}

int runWorker (const RenderOptions& options)
{
    // Starting at -1 makes the first report always print.
    auto told = -1.0;
    const auto entry = renderBatchEntry (options, (size_t) options.workerIndex, [&told] (double fraction) {
        // Reports are thinned to steps of 0.002, but 1.0 always goes out; each line is flushed so
        // the parent sees it during the render.
        if (fraction - told < 0.002 && fraction < 1.0)
            return;
        told = fraction;
        std::printf ("progress %.4f\n", fraction);
        std::fflush (stdout);
    });
    // Exit status 0 only when the entry was written; a failed render still exits 0, its error
    // carried in the entry.
    return options.workerResult.replaceWithText (juce::JSON::toString (entry)) ? 0 : 1;
}
} // namespace tessival::render
