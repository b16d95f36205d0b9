// tessival-shot: opens the editor in a real window, lets it draw, and writes a PNG of exactly the
// window's content. Without a display it brings its own Xvfb with software OpenGL.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "DemoPlayer.h"
#include "EditorBench.h"
#include "MessagePump.h"
#include "PrivateDisplay.h"
#include "ScreenGrab.h"
#include "SyntheticMouse.h"
#include "model/FactoryPresets.h"
#include "processor/TessivalAudioProcessor.h"
#include "render/DemoSignal.h"
#include "ui/presets/PresetBrowserComponent.h"
#include "ui/shell/TessivalAudioProcessorEditor.h"

namespace tessival::shot
{
namespace
{
constexpr auto usage = "usage: tessival-shot [--size S|M|L|XL] [--params on|off] [--layout mono|stereo|5.1]\n"
                       "                     [--preset FILE|factory:NAME] [--preset-folder DIR] [--set ID=VALUE]... [--audio none|demo]\n"
                       "                     [--frames N] [--open none|presets|reset|about|question]\n"
                       "                     [--zoom IN_DB,OUT_DB,NOTCHES] [--pointer IN_DB,OUT_DB [--latch]] [--drag-bench]\n"
                       "                     -o OUT.png\n"
                       "       tessival-shot --editor-bench\n";

// What is opened over the editor before the picture is taken.
enum class Overlay
{
    none,
    presets,
    reset,
    about,
    question // the browser asking whether to replace the first preset it lists
};

struct Options
{
    int uiPreset = 1;
    bool showParams = true;
    juce::AudioChannelSet layout = juce::AudioChannelSet::stereo();
    juce::String preset; // a file's full path, or a factory preset's id
    juce::StringPairArray parameterValues; // plain values by parameter ID, after the preset
    juce::File presetFolder;
    bool demoAudio = false;
    int frames = 8;
    Overlay open = Overlay::none;
    std::optional<juce::Point<float>> pointerDb; // rests on the curve view at this point of its window
    std::optional<juce::Point<float>> zoomDb;    // where the wheel turns, in dB of the full view
    int zoomNotches = 0;
    bool latchReadout = false;
    bool dragBenchmark = false;
    bool editorBench = false;
    juce::File output;
};

std::optional<juce::Point<float>> parseDbPoint (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", "");
    if (parts.size() != 2 || ! parts[0].trim().containsOnly ("-.0123456789") || ! parts[1].trim().containsOnly ("-.0123456789"))
        return std::nullopt;
    return juce::Point<float> { parts[0].getFloatValue(), parts[1].getFloatValue() };
}

// "IN_DB,OUT_DB,NOTCHES": the point and a whole number of notches, up when positive.
bool parseZoom (const juce::String& text, Options& options)
{
    const auto notches = text.fromLastOccurrenceOf (",", false, false).trim();
    const auto point = parseDbPoint (text.upToLastOccurrenceOf (",", false, false));
    if (! point || notches.isEmpty() || ! notches.containsOnly ("-0123456789"))
        return false;
    options.zoomDb = point;
    options.zoomNotches = notches.getIntValue();
    return true;
}

std::optional<Options> parseOptions (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& flag = args[i];
        if (flag == "--latch" || flag == "--drag-bench")
        {
            (flag == "--latch" ? options.latchReadout : options.dragBenchmark) = true;
            continue;
        }
        if (flag == "--editor-bench")
        {
            options.editorBench = true;
            continue;
        }
        if (i + 1 >= args.size())
            return std::nullopt;
        const auto value = args[++i];

        if (flag == "--size")
        {
            options.uiPreset = juce::StringArray { "S", "M", "L", "XL" }.indexOf (value);
            if (options.uiPreset < 0)
                return std::nullopt;
        }
        else if (flag == "--params" && (value == "on" || value == "off"))
            options.showParams = value == "on";
        else if (flag == "--layout" && value == "mono")
            options.layout = juce::AudioChannelSet::mono();
        else if (flag == "--layout" && value == "stereo")
            options.layout = juce::AudioChannelSet::stereo();
        else if (flag == "--layout" && value == "5.1")
            options.layout = juce::AudioChannelSet::create5point1();
        else if (flag == "--set" && value.containsChar ('=') && value.upToFirstOccurrenceOf ("=", false, false).isNotEmpty())
            options.parameterValues.set (value.upToFirstOccurrenceOf ("=", false, false),
                                         value.fromFirstOccurrenceOf ("=", false, false));
        else if (flag == "--preset")
            options.preset = factorypresets::isFactoryId (value) ? value
                                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName();
        else if (flag == "--preset-folder")
            options.presetFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (flag == "--open" && juce::StringArray { "none", "presets", "reset", "about", "question" }.contains (value))
            options.open = (Overlay) juce::StringArray { "none", "presets", "reset", "about", "question" }.indexOf (value);
        else if (flag == "--audio" && (value == "none" || value == "demo"))
            options.demoAudio = value == "demo";
        else if (flag == "--frames" && value.containsOnly ("0123456789") && value.getIntValue() > 0)
            options.frames = value.getIntValue();
        else if (flag == "--zoom")
        {
            if (! parseZoom (value, options))
                return std::nullopt;
        }
        else if (flag == "--pointer" && parseDbPoint (value))
            options.pointerDb = parseDbPoint (value);
        else if (flag == "-o")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            return std::nullopt;
    }
    if (options.editorBench)
        return options;
    if (options.output == juce::File() || (options.latchReadout && ! options.pointerDb))
        return std::nullopt;
    return options;
}


// The window the overlay opened in, if it is (still) open.
juce::Component* overlayWindow (const TessivalAudioProcessorEditor& editor, Overlay overlay)
{
    switch (overlay)
    {
    case Overlay::presets:
    case Overlay::question:
        return editor.getPresetBrowserCallout();
    case Overlay::about:
        return editor.getAboutCallout();
    case Overlay::reset:
        return juce::Component::getCurrentlyModalComponent();
    case Overlay::none:
        break;
    }
    return nullptr;
}

int run (const Options& options)
{
    TessivalAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.getChannelSet (true, 0) = options.layout;
    layout.getChannelSet (false, 0) = options.layout;
    if (! processor.setBusesLayout (layout))
    {
        std::fprintf (stderr, "tessival-shot: the layout was refused\n");
        return 1;
    }
    processor.prepareToPlay (render::demoSampleRate, DemoPlayer::blockSize);
    if (options.presetFolder != juce::File())
        processor.presets().library().setPresetFolder (options.presetFolder);

    if (options.preset.isNotEmpty() && ! processor.presets().loadPresetFile (options.preset))
    {
        std::fprintf (stderr, "tessival-shot: cannot load preset %s\n", options.preset.toRawUTF8());
        return 1;
    }
    for (const auto& id : options.parameterValues.getAllKeys())
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "tessival-shot: no parameter %s\n", id.toRawUTF8());
            return 1;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (options.parameterValues[id].getFloatValue()));
    }
    processor.state().setUiPreset (options.uiPreset);
    processor.state().setUiShowParams (options.showParams);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* tessivalEditor = dynamic_cast<TessivalAudioProcessorEditor*> (editor.get());
    if (tessivalEditor == nullptr)
        return 1;
    tessivalEditor->renderPassForBenchmarks().setGpuWait (EditorRenderPass::GpuWait::perFrame);
    // The display's own pointer rests in the far corner, off the window, so no tooltip appears.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    if (options.zoomDb)
    {
        // The window the wheel leaves, notch by notch, as the curve view's own handler takes it.
        auto& view = tessivalEditor->curveEditor (tessivalEditor->getSelectedCurve());
        CurveViewMapping mapping { (float) view.getWidth(), (float) view.getHeight(), view.viewWindow() };
        const auto at = mapping.toPixel (options.zoomDb->x, options.zoomDb->y);
        constexpr float notch = 50.0f / 256.0f; // what the framework reports for one on X11
        for (int i = 0; i < std::abs (options.zoomNotches); ++i)
            mapping.window = curvegeometry::wheelViewWindow (mapping, at, { 0.0f, options.zoomNotches > 0 ? notch : -notch, false });
        view.setViewWindow (mapping.window);
    }

    DemoPlayer player (processor);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [start] { return juce::Time::getMillisecondCounterHiRes() - start; };
    // A few frames after the window settled; software GL is slow, so wait for frames, not time.
    // The editor draws only what changed: the tool asks for frames, so that it can count them.
    const auto drawUntil = [&] (int frames, double minimumMs)
    {
        while (elapsed() < 20000.0 &&
               (tessivalEditor->renderPassForTests().framesRendered() < frames || elapsed() < minimumMs))
        {
            tessivalEditor->requestFrame();
            test::pumpMessages();
            if (options.demoAudio)
                player.playUntil (elapsed());
            juce::Thread::sleep (5);
        }
        test::pumpMessages();
    };
    // With audio, long enough for the level history (four seconds at 60 frames) to fill the view.
    drawUntil (options.frames, options.demoAudio ? 4200.0 : 300.0);
    // The software renderer compiles each shader at its first draw: the figure is taken after that.
    const auto& pass = tessivalEditor->renderPassForTests();
    const auto warmUpFrames = pass.framesRendered();
    const auto warmUpMs = pass.renderMilliseconds();
    drawUntil (warmUpFrames + options.frames, 0.0);
    const auto measuredFrames = pass.framesRendered() - warmUpFrames;
    const auto msPerFrame = (pass.renderMilliseconds() - warmUpMs) / std::max (1, measuredFrames);

    if (options.dragBenchmark)
        benchmarkDrag (*tessivalEditor);

    if (options.pointerDb)
    {
        // The pointer rests long enough for the hover ring, the dwell and the toggle's fade-in.
        auto& view = tessivalEditor->curveEditor (tessivalEditor->getSelectedCurve());
        const CurveViewMapping mapping { (float) view.getWidth(), (float) view.getHeight(), view.viewWindow() };
        const auto at = mapping.toPixel (options.pointerDb->x, options.pointerDb->y);
        test::SyntheticMouse mouse (view);
        mouse.moveTo (at.x, at.y);
        if (options.latchReadout)
        {
            mouse.press (at.x, at.y, juce::ModifierKeys::rightButtonModifier);
            mouse.release();
        }
        drawUntil (tessivalEditor->renderPassForTests().framesRendered() + options.frames, elapsed() + 700.0);
    }

    if (options.open != Overlay::none)
    {
        // Call-outs and menus close while the process is in the background.
        editor->toFront (true);
        if (options.open == Overlay::presets || options.open == Overlay::question)
            tessivalEditor->togglePresetBrowser();
        else if (options.open == Overlay::reset)
            tessivalEditor->showResetMenu();
        else
            tessivalEditor->toggleAboutPanel();
        // The overlay is a window of its own, painted by the framework on the message thread.
        drawUntil (tessivalEditor->renderPassForTests().framesRendered() + options.frames, elapsed() + 400.0);
        if (options.open == Overlay::question)
            if (auto* box = tessivalEditor->getPresetBrowserCallout())
                if (auto* browser = dynamic_cast<PresetBrowserComponent*> (box->getChildComponent (0));
                    browser != nullptr && ! browser->visibleNames().empty())
                {
                    browser->getNameField().setText (browser->visibleNames().front(), true);
                    browser->getButton (PresetBrowserComponent::Action::save).triggerClick();
                    drawUntil (tessivalEditor->renderPassForTests().framesRendered() + options.frames, elapsed() + 400.0);
                }
    }

    // A menu near the window's edge may reach beyond it; the picture shows all of it.
    auto area = editor->getScreenBounds();
    if (const auto* overlay = overlayWindow (*tessivalEditor, options.open))
        area = area.getUnion (overlay->getScreenBounds());
    const auto image = grabScreenArea (area);
    const auto glErrors = pass.glErrors();
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    if (! image.isValid())
    {
        std::fprintf (stderr, "tessival-shot: cannot read the screen\n");
        return 1;
    }
    options.output.deleteFile();
    juce::FileOutputStream stream (options.output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "tessival-shot: cannot write %s\n", options.output.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("%s: %d x %d, GL errors: %d, render pass %.2f ms per frame over %d frames after %d to warm up\n",
                 options.output.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight(), glErrors, msPerFrame,
                 measuredFrames, warmUpFrames);
    return glErrors == 0 ? 0 : 1;
}
} // namespace
} // namespace tessival::shot

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto options = tessival::shot::parseOptions (args);
    if (! options)
    {
        std::fputs (tessival::shot::usage, stderr);
        return 2;
    }

    tessival::shot::PrivateDisplay display;
    if (! display.isReady())
        return 1;

    juce::ScopedJuceInitialiser_GUI gui;
    return options->editorBench ? tessival::shot::runEditorBench() : tessival::shot::run (*options);
}
