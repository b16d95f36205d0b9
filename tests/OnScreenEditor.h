#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "MessagePump.h"
#include "ui/shell/EditorSettings.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"

namespace tessival::test
{
// Pumps messages until the condition holds, giving the display server and the framework's
// timers a moment between rounds; false if it never did (after about two seconds).
inline bool pumpUntil (const std::function<bool()>& condition)
{
    for (int round = 0; round < 400; ++round)
    {
        pumpMessages();
        if (condition())
            return true;
        juce::Thread::sleep (5);
    }
    return false;
}

// The showing component of that type (a message box, a menu, a call-out), if any: a window of
// its own or inside one.
template <typename Window> Window* showingWindow()
{
    const std::function<Window* (juce::Component&)> find = [&find] (juce::Component& component) -> Window*
    {
        if (auto* window = dynamic_cast<Window*> (&component); window != nullptr && window->isShowing())
            return window;
        for (auto* child : component.getChildren())
            if (auto* window = find (*child))
                return window;
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = find (*desktop.getComponent (i)))
            return window;
    return nullptr;
}

/*  A processor with its editor in a real window, its presets in a private folder and the editor
    settings file out of the way; everything the editor opened is gone again after each test. */
class OnScreenEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFile().deleteFile();
        presetFolder = juce::File::createTempFile ("tessival-presets");
        ASSERT_TRUE (presetFolder.createDirectory());
        processor.presets().library().setPresetFolder (presetFolder);
    }

    void TearDown() override
    {
        closeEditor();
        presetFolder.deleteRecursively();
        settingsFile().deleteFile();
    }

    static juce::File settingsFile() { return EditorSettings::options().getDefaultFile(); }

    TessivalAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<TessivalAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        // Call-outs close themselves while the process is in the background.
        EXPECT_TRUE (pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
        return *editor;
    }

    // Until the window manager has placed the window and it draws: real pointer events need both.
    void waitUntilPlacedAndDrawing()
    {
        // The editor draws only what changed: it is asked for frames until a few have come, the
        // GL window being up by then, and the window manager may still move the window after
        // them, so its position must hold for a while too.
        auto position = editor->getScreenPosition();
        for (int i = 0, steady = 0; i < 400 && (editor->renderPassForTests().framesRendered() < 3 || steady < 10); ++i)
        {
            editor->requestFrame();
            letTimersRun (20.0);
            steady = editor->getScreenPosition() == position ? steady + 1 : 0;
            position = editor->getScreenPosition();
        }
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages();
    }

    TessivalAudioProcessor processor;
    std::unique_ptr<TessivalAudioProcessorEditor> editor;
    juce::File presetFolder;
};
} // namespace tessival::test
