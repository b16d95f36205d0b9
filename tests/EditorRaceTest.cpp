// The editor's three threads together, for ThreadSanitizer: audio plays on its own thread, the
// render thread drains the analysis frames and draws the curve view, and the message thread
// opens and closes the editor and drags the curve while both run.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "MessagePump.h"
#include "SyntheticMouse.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"

namespace tessival
{
TEST (EditorRace, OpeningClosingAndDraggingWhileAudioPlaysAndTheViewDraws)
{
    TessivalAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> playing { true };
    std::thread audio (
        [&]
        {
            juce::ScopedNoDenormals noDenormals;
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int n = 0; playing.load(); ++n)
            {
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (0, i, 0.5f * std::sin (0.03f * (float) (n * 256 + i)));
                buffer.copyFrom (1, 0, buffer, 0, 0, 256);
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<TessivalAudioProcessorEditor> editor (
            dynamic_cast<TessivalAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        for (int i = 0; i < 400 && editor->renderPassForTests().framesRendered() < 3; ++i)
            test::letTimersRun (10.0);
        EXPECT_GE (editor->renderPassForTests().framesRendered(), 3);

        auto& view = editor->curveEditor (0);
        test::SyntheticMouse mouse (view);
        const auto start = view.getLocalBounds().toFloat().getCentre();
        mouse.press (start.x, start.y);
        for (int step = 0; step < 20; ++step)
        {
            mouse.dragTo (start.x + (float) step, start.y + 2.0f * (float) step);
            test::letTimersRun (12.0);
        }
        if (round < 2) // the last round closes in the middle of the drag
            mouse.release();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        test::pumpMessages();
    }

    playing = false;
    audio.join();
    EXPECT_FALSE (processor.undoHistory().isInTransaction());
}
} // namespace tessival
