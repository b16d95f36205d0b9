/*
 * Measures the plugin editor under a real message loop on Linux. BenchEditor opens an editor
 * window on a processor loaded with the drum-bus factory preset. Its run() dispatches system
 * events for a set time, optionally playing the demo and requesting frames, and returns frame
 * counts, the process's CPU time from getrusage and per-thread times from /proc. runEditorBench
 * measures the demo signal path alone, then UI preset 1 idle and playing, then UI preset 3 waiting
 * on the GL per frame and per stage, and finally a node drag. Every figure is the difference
 * between counters read before and after a span, and a warm-up run comes before each measured one.
 */
#include "EditorBench.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

#include "DemoPlayer.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"

namespace tessival::shot
{
namespace
{
// A high-resolution wall clock; only differences between two readings are ever used.
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// CPU time of the calling thread: on a machine whose cores the software renderer keeps busy, wall
// time would count the waits for a core too.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    // For example, 2 s and 500000000 ns give 2500 ms.
    return 1000.0 * (double) now.tv_sec + (double) now.tv_nsec / 1.0e6;
}

// The whole process's CPU time: every thread, the software renderer's included.
double processCpuMilliseconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return 1000.0 * (double) t.tv_sec + (double) t.tv_usec / 1000.0; };
    // User plus system time, summed over all of the process's threads.
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

// The process's CPU time so far by kind of thread: the message thread, the GL context's render
// thread, the software renderer's workers, and the rest.
struct ThreadTimes
{
    double message = 0.0, render = 0.0, rasteriser = 0.0, other = 0.0;

    static ThreadTimes now()
    {
        ThreadTimes times;
        // With, say, 100 clock ticks per second this is 0.1 ticks per ms, and dividing a tick
        // count by it gives milliseconds.
        const auto ticksPerMs = (double) sysconf (_SC_CLK_TCK) / 1000.0;
        // Each subdirectory of /proc/self/task is one thread of this process. The list is read
        // again on every call, so threads started since the last reading are included.
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            const auto name = task.getChildFile ("comm").loadFileAsString().trim();
            // Fields 14 and 15 (user and system time) follow the name in parentheses.
            const auto stat = juce::StringArray::fromTokens (
                task.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);
            const auto ms = (stat[11].getDoubleValue() + stat[12].getDoubleValue()) / ticksPerMs;
            // The thread whose id equals the process id is the main thread, which runs the message
            // loop here. It is matched by id rather than by name.
            if (task.getFileName().getIntValue() == (int) getpid())
                times.message += ms;
            else if (name.startsWith ("OpenGL"))
                times.render += ms;
            else if (name.startsWith ("llvmpipe"))
                times.rasteriser += ms;
            else
                times.other += ms;
        }
        return times;
    }

    ThreadTimes operator- (const ThreadTimes& earlier) const
    {
        // A field-by-field difference that turns two running totals into the time spent between
        // them.
        return { message - earlier.message, render - earlier.render, rasteriser - earlier.rasteriser, other - earlier.other };
    }
};

// The drum-bus preset on a stereo instance, its editor in a window at the given size.
class BenchEditor
{
public:
    explicit BenchEditor (int uiPreset)
    {
        // Prepared at the demo's sample rate and block size, so that the DemoPlayer's blocks match
        // what the processor expects.
        processor.prepareToPlay (render::demoSampleRate, DemoPlayer::blockSize);
        processor.presets().loadPresetFile ("factory:Drum Bus");
        // Set before the editor is created, so it opens at that size with its parameters shown.
        processor.state().setUiPreset (uiPreset);
        processor.state().setUiShowParams (true);
        editor.reset (dynamic_cast<TessivalAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~BenchEditor()
    {
        // The processor is told before the editor is deleted. Messages are then pumped while the
        // processor is still alive, since members are destroyed only after this body runs.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        test::pumpMessages();
    }

    int frames() const { return editor->renderPassForTests().framesRendered(); }

    /*  Runs the message loop as a host's would, blocking between events, for ms; with audio the
        demo plays in real time. Returns the frames drawn and the process's CPU time meanwhile. */
    struct Span
    {
        // frames counts every frame drawn, and wholeFrames counts those the render pass reports as
        // drawn whole.
        int frames = 0, wholeFrames = 0;
        double seconds = 0.0, cpuMs = 0.0;
        ThreadTimes threads;

        double perSecond() const { return frames / seconds; }
        // cpuMs / (10 × seconds) is a percentage of one core: 5000 ms of CPU over 10 s gives 50 %.
        double coreShare() const { return cpuMs / (10.0 * seconds); } // in percent
    };

    Span run (double ms, bool audio, bool askForFrames)
    {
        const auto framesBefore = frames();
        const auto wholeBefore = editor->renderPassForTests().wholeFramesRendered();
        const auto cpuBefore = processCpuMilliseconds();
        const auto threadsBefore = ThreadTimes::now();
        const auto start = nowMs();
        // The time check happens only after an event is dispatched, so a span can overrun ms by
        // one wait. For that reason seconds is measured after the loop ends.
        while (nowMs() - start < ms)
        {
            // Requesting a frame on every pass keeps the editor drawing continuously, not only
            // when something changes.
            if (askForFrames)
                editor->requestFrame();
            // Blocks until the next event: the editor's own timer brings one every 16 ms.
            juce::detail::dispatchNextMessageOnSystemQueue (false);
            if (audio)
                player.playUntil (nowMs() - start);
        }
        return { frames() - framesBefore, editor->renderPassForTests().wholeFramesRendered() - wholeBefore,
                 (nowMs() - start) / 1000.0, processCpuMilliseconds() - cpuBefore, ThreadTimes::now() - threadsBefore };
    }

    // Until no frame has been drawn for half a second: the window placed, the first frames out.
    void settle()
    {
        // At most 20 half-second runs, so 10 s in all; it stops at the first half second with no
        // frames drawn. The body is empty because the condition does the work.
        for (int i = 0; i < 20 && run (500.0, false, false).frames > 0; ++i)
        {
        }
    }

    TessivalAudioProcessor processor;
    std::unique_ptr<TessivalAudioProcessorEditor> editor;
    // Declared after processor, so it is built after it and can hold a reference to it.
    DemoPlayer player { processor };
};

void printSpan (const char* what, const BenchEditor::Span& span)
{
    // For example, 600 frames in 10.0 s prints "60.0 per second".
    std::printf ("%-44s %5d frames in %.1f s (%.1f per second, %d drawn whole), %.1f %% of a core\n", what,
                 span.frames, span.seconds, span.perSecond(), span.wholeFrames, span.coreShare());
    // Applies the same percent-of-a-core conversion to each kind of thread.
    const auto share = [&span] (double ms) { return ms / (10.0 * span.seconds); };
    std::printf ("    message thread %.1f %%, GL render thread %.1f %%, software GL workers %.1f %%, others %.1f %%\n",
                 share (span.threads.message), share (span.threads.render), share (span.threads.rasteriser),
                 share (span.threads.other));
}
} // namespace

void benchmarkDrag (TessivalAudioProcessorEditor& editor)
{
    auto& view = editor.curveEditor (editor.getSelectedCurve());
    // The mapping is built from the view's current size and view window, so the press lands on the
    // pixel of the last node.
    const CurveViewMapping mapping { (float) view.getWidth(), (float) view.getHeight(), view.viewWindow() };
    const auto& last = view.workingCopy().nodes().back();
    const auto start = mapping.toPixel (last.x, last.y);
    test::SyntheticMouse mouse (view);
    mouse.press (start.x, start.y);

    // 125 ticks of 16 ms each is 2 s.
    constexpr int ticks = 125;
    double cpuMs = 0.0, worstCpuMs = 0.0, wallMs = 0.0;
    for (int tick = 0; tick < ticks; ++tick)
    {
        const auto began = nowMs();
        const auto cpuBegan = threadCpuMilliseconds();
        // The pointer's y moves by 60·sin(0.2·tick) + 30, so it swings between 30 px above the
        // start and 90 px below it, beginning at 30 px below.
        mouse.dragTo (start.x, start.y + 60.0f * std::sin ((float) tick * 0.2f) + 30.0f);
        // Pumping inside the timed region means the editor's handling of each move counts toward
        // the thread's CPU time.
        test::pumpMessages();
        const auto cpu = threadCpuMilliseconds() - cpuBegan;
        const auto wall = nowMs() - began;
        cpuMs += cpu;
        worstCpuMs = std::max (worstCpuMs, cpu);
        wallMs += wall;
        // Sleeps for the rest of the 16 ms tick; a tick that already took 16 ms or more does not
        // sleep.
        juce::Thread::sleep (std::max (0, 16 - (int) wall));
    }
    mouse.release();
    test::pumpMessages();
    std::printf ("message thread while dragging: %.3f ms of CPU per 16 ms tick on average, %.3f ms at worst, "
                 "%.3f ms of wall time on average, over %d ticks\n",
                 cpuMs / ticks, worstCpuMs, wallMs / ticks, ticks);
}

// What the editor's figures include besides the editor: the demo's signal path in real time.
void benchmarkDemoAlone()
{
    TessivalAudioProcessor processor;
    // Same rate, block size and preset as BenchEditor but with no editor, so the editor's cost can
    // be read as the difference.
    processor.prepareToPlay (render::demoSampleRate, DemoPlayer::blockSize);
    processor.presets().loadPresetFile ("factory:Drum Bus");
    DemoPlayer player { processor };
    const auto cpuBefore = processCpuMilliseconds();
    const auto start = nowMs();
    while (nowMs() - start < 10000.0)
    {
        juce::Thread::sleep (16);
        // Sleeps 16 ms, about one frame, then lets audio catch up to the wall clock, as
        // BenchEditor::run does.
        player.playUntil (nowMs() - start);
    }
    std::printf ("%-44s %.1f %% of a core\n", "the demo's signal path alone, no editor, 10 s:",
                 (processCpuMilliseconds() - cpuBefore) / (nowMs() - start) * 100.0);
}

int runEditorBench()
{
    benchmarkDemoAlone();
    {
        // This scope destroys the first editor before the second one is created.
        BenchEditor m (1);
        m.settle();
        printSpan ("idle at M (no audio, no pointer), 10 s:", m.run (10000.0, false, false));
        m.run (4200.0, true, false); // the history fills
        printSpan ("playing the demo at M, 10 s:", m.run (10000.0, true, false));
    }

    BenchEditor xl (3);
    auto& pass = xl.editor->renderPassForBenchmarks();
    using Wait = EditorRenderPass::GpuWait;
    // perFrame is set before the warm-up, so shaders compile under the same wait mode that is
    // measured first.
    pass.setGpuWait (Wait::perFrame);
    xl.run (4200.0, true, true); // shaders compiled, the history full
    const auto measure = [&] (Wait wait, auto&& report)
    {
        pass.setGpuWait (wait);
        // The first 500 ms after switching wait mode is discarded, then 5 s is measured and
        // averaged per frame.
        xl.run (500.0, true, true);
        using Stage = EditorRenderPass::Stage;
        std::array<double, (std::size_t) Stage::count> stagesBefore {};
        for (int s = 0; s < (int) Stage::count; ++s)
            stagesBefore[(std::size_t) s] = pass.stageMilliseconds ((Stage) s);
        const auto framesBefore = pass.framesRendered();
        const auto msBefore = pass.renderMilliseconds();
        xl.run (5000.0, true, true);
        // Never less than 1, so the per-frame averages avoid dividing by zero when no frame was
        // drawn.
        const auto frames = std::max (1, pass.framesRendered() - framesBefore);
        std::array<double, (std::size_t) Stage::count> stages {};
        for (int s = 0; s < (int) Stage::count; ++s)
            stages[(std::size_t) s] = (pass.stageMilliseconds ((Stage) s) - stagesBefore[(std::size_t) s]) / frames;
        report ((pass.renderMilliseconds() - msBefore) / frames, frames, stages);
    };
    const auto wholeBefore = pass.wholeFramesRendered();
    measure (Wait::perFrame,
             [&] (double ms, int frames, const auto&)
             {
                 std::printf ("frame at XL with the demo playing: %.2f ms over %d frames (waiting for the GL each frame), "
                              "%d of them drawn whole\n",
                              ms, frames, pass.wholeFramesRendered() - wholeBefore);
             });
    measure (Wait::perStage,
             [] (double ms, int, const auto& stages)
             {
                 std::printf ("    by stage, waiting for the GL after each (%.2f ms in all):\n", ms);
                 for (std::size_t s = 0; s < stages.size(); ++s)
                     std::printf ("    %-20s %6.2f ms\n", EditorRenderPass::stageName ((EditorRenderPass::Stage) s), stages[s]);
             });
    // No GL wait is set for the drag, so its figures leave out any forced waits.
    pass.setGpuWait (Wait::none);

    std::printf ("at XL: ");
    benchmarkDrag (*xl.editor);
    // The exit status is 1 if the render pass recorded any GL error, and 0 otherwise.
    return pass.glErrors() == 0 ? 0 : 1;
}
} // namespace tessival::shot
