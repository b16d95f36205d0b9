#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include "gl/EditorRenderPass.h"
#include "gl/FrameScheduler.h"
#include "ui/shell/TickRate.h"
#include "model/UndoStep.h"
#include "processor/TessivalAudioProcessor.h"
#include "ui/controls/BypassButton.h"
#include "ui/controls/ChildMouseRelay.h"
#include "ui/controls/ClickableLabel.h"
#include "ui/controls/GlSegmentedControl.h"
#include "ui/controls/IOSPicker.h"
#include "ui/controls/UiPanel.h"
#include "ui/curve/CurveEditor.h"
#include "ui/curve/CurveSelector.h"
#include "ui/curve/CurveToShow.h"
#include "ui/meter/GainChangeMeter.h"
#include "ui/meter/GainMatchRows.h"
#include "ui/shell/AudioStopWatch.h"
#include "ui/shell/EditorCallout.h"
#include "ui/shell/EditorLayout.h"
#include "ui/shell/EditorSettings.h"
#include "ui/shell/GLRegion.h"
#include "ui/shell/ParameterControls.h"
#include "ui/shell/PluginLookAndFeel.h"
#include "ui/shell/RestingTooltips.h"
#include "ui/shell/TopBarComponent.h"

namespace tessival
{
/*  The plug-in window: top bar, the GL-drawn curve view and meter strip, and the parameter
    panels. Message thread, except the three OpenGL renderer callbacks, which run on the
    context's render thread and see the editor only through `frameState` and atomics. */
class TessivalAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::OpenGLRenderer,
                                           private juce::Timer,
                                           private juce::ValueTree::Listener,
                                           private juce::ChangeListener
{
public:
    explicit TessivalAudioProcessorEditor (TessivalAudioProcessor&);
    ~TessivalAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void applyUiPreset (int preset, bool showParamsNow, bool persist);
    void updateSidechainControls (bool forceLayout);
    void refreshFromModel();
    void updatePresetLabel();
    void selectCurve (int index);

    // The top bar's reset menu and preset browser, and the about panel (the "about" link).
    void showResetMenu();
    void togglePresetBrowser();
    void toggleAboutPanel();
    void closeAboutPanel();

    // What tests and tools look at.
    int getUiPresetIndex() const noexcept { return uiPresetIndex; }
    bool isShowingParams() const noexcept { return showParams; }
    int getSelectedCurve() const noexcept { return selectedCurve; }
    TopBarComponent& getTopBar() noexcept { return topBar; }
    const EditorLayout& currentLayout() const noexcept { return layout; }
    juce::Component* controlFor (PanelControl) const;
    const UiPanel& panel (int index) const { return panels[(std::size_t) index]; }
    CurveEditor& curveEditor (int index) { return curveEditors[(std::size_t) index]; }
    TextValueSlider& valueControl (const juce::String& parameterId) { return controls.valueControl (parameterId); }
    const GlSegmentedControl& getCurveSelector() const noexcept { return curveSelector.control(); }
    GainChangeMeter& getGainChangeMeter() noexcept { return gainChangeMeter; }
    GainMatchRows& getGainMatchRows() noexcept { return gainMatchRows; }
    // The record the render thread draws from.
    EditorFrameState frameStateSnapshot() const;
    // A frame at the next tick even if nothing changed (tools that measure frames).
    void requestFrame() noexcept { frameRequestedByCaller = true; }
    juce::Component* getUiSizeCallout() const { return uiSizeCallout.getComponent(); }
    juce::CallOutBox* getPresetBrowserCallout() const { return presetBrowserCallout.getComponent(); }
    juce::CallOutBox* getAboutCallout() const { return aboutCallout.getComponent(); }
    ClickableLabel& getAboutLink() noexcept { return aboutLink; }
    const EditorRenderPass& renderPassForTests() const noexcept { return renderPass; }
    EditorRenderPass& renderPassForBenchmarks() noexcept { return renderPass; }
    float uiScale() const;

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    EditorSettings::Choice initialUiChoice() const;
    void beginControlEdit (const juce::String& undoName);
    void endControlEdit();

    void updateEditorSize();
    void applyVisibility();
    bool isAutoGainOn() const;
    bool isExternalSidechain() const;
    bool readChannelLayout();
    void applyLayoutToComponents();
    void stackControls();
    double displayScale() const;
    float findPhysicalPixelScale() const;
    void publishFrameState();
    void connectCurveEditors();
    void reloadCurveEditors();
    void checkAudioStopped();
    void takeFocusBackAfterCallout();

    void toggleUiSizeCallout();
    void scheduleUiSizeChange (std::optional<int> preset, std::optional<bool> showParamsNow);
    bool applySidechainSource (bool external);
    void handleBypassParameter (float value);
    void setBypassFromButton (bool bypassed);
    void switchAB (int target);
    void copyAB();
    void dismissUiSizeCallout();
    void applyResetMenuChoice (int item);
    CurveShapes curveShapes() const;
    // Frames are drawn on demand: at most one per tick, and only when one is owed.
    // True when a frame was owed, whether or not the scheduler let it be asked for yet.
    bool requestFrameIfOwed();
    // Analysis frames wait that would change what is drawn.
    bool analysisMoves();
    // The pointer moved or pressed: the tick runs at the display's pace again at once.
    void wakeTick();
    bool drawnSwitchesChanged() const;
    std::uint32_t drawnStateVersion() const;
    EditorCallout& launchCallout (std::unique_ptr<juce::Component> content, juce::Rectangle<int> target,
                                     float arrowSize);
    static void dismissCallout (juce::Component::SafePointer<EditorCallout>& callout);

    // Made on the message thread at construction: posted calls copy it from any thread.
    const juce::Component::SafePointer<TessivalAudioProcessorEditor> safeThis { this };
    TessivalAudioProcessor& processor;
    PluginLookAndFeel lookAndFeel;
    juce::Component::SafePointer<EditorCallout> presetBrowserCallout;
    int selectedCurve = 0;
    GLRegion glRegion;
    juce::OpenGLContext openGLContext;
    float physicalPixelScale = 1.0f;
    std::atomic<bool> relayoutPending { false };
    GainChangeMeter gainChangeMeter { processor };
    std::array<CurveEditor, 3> curveEditors { CurveEditor (processor, 0), CurveEditor (processor, 1),
                                              CurveEditor (processor, 2) };
    EditorRenderPass renderPass;
    mutable juce::SpinLock frameStateLock;
    EditorFrameState frameState; // guarded by frameStateLock
    std::uint32_t frameStateVersion = 0; // guarded by frameStateLock
    FrameScheduler frameScheduler;
    TickRate tickRate;
    std::uint32_t versionAtLastRequest = 0;
    int framesAtLastRequest = -1;
    bool frameRequestedByCaller = true; // the first frame is owed
    // The step of the control being edited (a slider drag, a picker change, a toggle click);
    // whatever is left open when the editor closes ends with it.
    std::optional<UndoStep> controlEdit;
    bool pendingToggleEdit = false;
    GainMatchRows gainMatchRows { processor, *this };
    ParameterControls controls { processor, gainMatchRows };
    std::unique_ptr<juce::ParameterAttachment> bypassAttachment;
    CurveSelector curveSelector { processor.curveEnableMask };
    bool uiSizeButtonHovered = false, uiSizeButtonPressed = false;
    TopBarComponent topBar;
    std::array<UiPanel, numPanels> panels;
    bool multiChannelInput = false, outputHasCentre = false, outputHasLfe = false;
    bool externalSidechainShown = false;
    ClickableLabel aboutLink;
    juce::Component::SafePointer<EditorCallout> aboutCallout, uiSizeCallout;
    EditorSettings settingsFile;
    int uiPresetIndex = defaultUiPreset;
    bool showParams = true;
    double lastUiSizeChangeMs = 0.0, calloutKeepOpenUntilMs = 0.0;
    int uiSizeRequestToken = 0;
    std::atomic<bool> curveRefreshPending { false };
    int restoresShown = 0;
    int focusTicksLeft = 0; // timer ticks left to take the keys back after a call-out closed
    AudioStopWatch audioStopWatch;
    EditorLayout layout;
    ChildMouseRelay childMouse { *this, *this };
    // Inside the editor rather than on the desktop, so a host's embedding keeps it in the window.
    RestingTooltips tooltips { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivalAudioProcessorEditor)
};
} // namespace tessival
