/*
 * Hosts the plugin's editor. It owns the top bar, curve editors, panels and parameter controls,
 * lays them out from a computed EditorLayout, and drives an OpenGL context that renders into the
 * GL region. The message thread publishes an EditorFrameState snapshot under a spin lock and bumps
 * a version; renderOpenGL reads the snapshot on the context's render thread. A timer polls the
 * model for host restores, sidechain and layout changes, then asks for a GL frame only when the
 * summed drawn-state version moved or other drawing is owed, setting its own interval through
 * TickRate. Each edit from controls and toggles is wrapped in one named UndoStep held in
 * controlEdit.
 */
#include "ui/shell/TessivalAudioProcessorEditor.h"

#include "gl/CurveViewWindow.h"
#include "gl/DisplayLevels.h"
#include "ui/shell/WindowSystemEvents.h"

#include "model/UndoStep.h"
#include "processor/ParameterIds.h"

namespace tessival
{
namespace
{
using C = PanelControl;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// A negative index means the layout has no channel of that type.
bool layoutHasCentre (const juce::AudioChannelSet& set)
{
    return set.getChannelIndexForType (juce::AudioChannelSet::centre) >= 0;
}

// LFE2 counts too, so a layout with only the second LFE still reports an LFE.
bool layoutHasLfe (const juce::AudioChannelSet& set)
{
    return set.getChannelIndexForType (juce::AudioChannelSet::LFE) >= 0 ||
           set.getChannelIndexForType (juce::AudioChannelSet::LFE2) >= 0;
}

// Reads the atomic raw value; an unknown id reads 0, which every caller's test against 0.5 treats
// as off.
float parameterValue (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* raw = parameters.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}
} // namespace

TessivalAudioProcessorEditor::TessivalAudioProcessorEditor (TessivalAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    // 1
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // 2
    addAndMakeVisible (topBar);
    topBar.toFront (false);
    topBar.setMargins (12, 7);
    topBar.onReset = [this] { showResetMenu(); };
    topBar.onSwitchAB = [this] (int slot) { switchAB (slot); };
    topBar.onCopy = [this] { copyAB(); };
    topBar.onPresets = [this] { togglePresetBrowser(); };
    topBar.onBypass = [this] (bool bypassed) { setBypassFromButton (bypassed); };

    // 3
    if (auto* bypass = processor.parameters.getParameter (ParamIds::bypass))
    {
        bypassAttachment = std::make_unique<juce::ParameterAttachment> (*bypass, [this] (float value)
                                                                        { handleBypassParameter (value); });
        // Runs the callback once with the current value, so the bypass button starts in step with
        // the parameter.
        bypassAttachment->sendInitialUpdate();
    }

    // 4
    addAndMakeVisible (glRegion);
    // Sent to the back so that everything added later stacks above it.
    glRegion.toBack();
    openGLContext.setRenderer (this);
    // Frames are asked for only when something drawn changed (see requestFrameIfOwed).
    openGLContext.setContinuousRepainting (false);
    // The context draws only what the render pass draws, never the components' own paint output.
    openGLContext.setComponentPaintingEnabled (false);
    openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    // Attached only after the renderer and options are set.
    openGLContext.attachTo (glRegion);

    // 5
    for (auto& panel : panels)
    {
        panel.setColours (juce::Colour (0x4c000000), juce::Colour (0x4cffffff));
        panel.setCornerRadius (10.0f);
        addAndMakeVisible (panel);
    }

    // 6
    addAndMakeVisible (gainChangeMeter);
    // A meter change republishes the frame state so the GL pass sees the new meter info.
    gainChangeMeter.onChange = [this] { publishFrameState(); };
    connectCurveEditors();

    // 7 to 12
    controls.addTo (*this);
    controls.onEditStarts = [this] (const juce::String& undoName) { beginControlEdit (undoName); };
    controls.onEditEnds = [this] { endControlEdit(); };
    // The picker has already switched the toggles; recording the choice here keeps the timer from
    // treating it as an outside change and redoing the work.
    controls.onSidechainSourcePicked = [this] (bool external)
    {
        externalSidechainShown = external;
        repaint();
    };
    gainMatchRows.onMatched = [this] { updatePresetLabel(); };
    curveSelector.onSelect = [this] (int index) { selectCurve (index); };
    curveSelector.onChanged = [this] { repaint(); };

    // 13
    aboutLink.setText ("about", juce::dontSendNotification);
    aboutLink.setJustificationType (juce::Justification::centredLeft);
    aboutLink.setFont (makeFont (12.5f));
    aboutLink.setColours (juce::Colour (0x8cffffff), juce::Colour (0xf2ffffff));
    aboutLink.onClick = [this] { toggleAboutPanel(); };
    addAndMakeVisible (aboutLink);

    // 14: the first layout already has the size the instance or the user's default asks for, so
    // an editor that never shows parameters never lays them out.
    const auto initialChoice = initialUiChoice();
    uiPresetIndex = initialChoice.uiPreset;
    showParams = initialChoice.showParams;
    readChannelLayout();
    applyVisibility();
    // Forced, because nothing has been laid out yet: resized runs even if no visibility changed.
    updateSidechainControls (true);

    // 15
    processor.addChangeListener (this);
    // Restores counted before this editor opened are not replayed by the timer.
    restoresShown = processor.state().restoreCount();
    tickRate.activity (nowMs());
    startTimer (TickRate::activeMs);

    // 16
    setResizable (false, false);

    // 17
    applyUiPreset (initialChoice.uiPreset, initialChoice.showParams, false);
    // An instance without a valid stored preset adopts the one chosen, without the defaults file
    // being written again.
    if (! isValidUiPreset (processor.state().getUiPreset()))
    {
        processor.state().setUiPreset (initialChoice.uiPreset);
        processor.state().setUiShowParams (initialChoice.showParams);
    }

    // 18
    processor.parameters.state.addListener (this);
    topBar.setActiveSlot (processor.state().activeSlot());
    topBar.updateCopyLabel();
    updatePresetLabel();

    // 19: frames queued while no editor was open are old news.
    processor.analysisFeed().ring().requestSkipToNewest();
}

TessivalAudioProcessorEditor::~TessivalAudioProcessorEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();
    dismissCallout (presetBrowserCallout);
    dismissCallout (aboutCallout);
    dismissUiSizeCallout();
    setLookAndFeel (nullptr);

    // A gesture cut short by closing (a drag, or a toggle whose step ends on a later message)
    // must not leave the history open to swallow every later edit: what it did is one step.
    for (auto& editor : curveEditors)
        editor.finishGesture();
    // A toggle's edit still open here is closed now, because its posted end never runs once the
    // editor is gone.
    controlEdit.reset();

    processor.removeChangeListener (this);
    stopTimer();
    processor.parameters.state.removeListener (this);
    // The context is detached last, after the listeners and the timer are gone.
    openGLContext.detach();
}

// emplace first destroys any step already held, so a second begin without an end closes the first
// step.
void TessivalAudioProcessorEditor::beginControlEdit (const juce::String& undoName)
{
    controlEdit.emplace (processor.undoHistory(), undoName);
}

// Closing the step records the edit; the preset label then shows whether the state now differs
// from the preset.
void TessivalAudioProcessorEditor::endControlEdit()
{
    controlEdit.reset();
    updatePresetLabel();
}

juce::Component* TessivalAudioProcessorEditor::controlFor (PanelControl control) const
{
    // controlFor in ParameterControls is not const; nothing is changed through this call.
    return const_cast<ParameterControls&> (controls).controlFor (control);
}

//==============================================================================
bool TessivalAudioProcessorEditor::isAutoGainOn() const
{
    return parameterValue (processor.parameters, ParamIds::gainCompEnable) > 0.5f;
}

bool TessivalAudioProcessorEditor::isExternalSidechain() const
{
    return parameterValue (processor.parameters, ParamIds::scSource) > 0.5f;
}

bool TessivalAudioProcessorEditor::readChannelLayout()
{
    // Returns true when any of the three cached layout facts changed, so the timer can call this
    // every tick and act only on change. The cache and the selector are updated either way.
    const auto multi = processor.getMainBusNumInputChannels() > 1;
    const auto output = processor.getChannelLayoutOfBus (false, 0);
    const auto centre = layoutHasCentre (output), lfe = layoutHasLfe (output);
    const auto changed = multi != multiChannelInput || centre != outputHasCentre || lfe != outputHasLfe;
    multiChannelInput = multi;
    curveSelector.setMultiChannelInput (multi);
    outputHasCentre = centre;
    outputHasLfe = lfe;
    return changed;
}

void TessivalAudioProcessorEditor::applyVisibility()
{
    // Every panel slot's visibility comes from visiblePanelControls, and slots without a component
    // are skipped; the panels follow showParams alone.
    const auto visible =
        visiblePanelControls ({ showParams, isAutoGainOn(), multiChannelInput, outputHasCentre, outputHasLfe });
    for (int i = 0; i < numPanelControls; ++i)
        if (auto* component = controlFor ((C) i))
            component->setVisible (visible[(std::size_t) i]);
    for (auto& panel : panels)
        panel.setVisible (showParams);
}

// Rechecks only the five slots the channel layout affects and counts a change when any visibility
// flips, then applies the sidechain source. Layout and repaint happen only on change or when
// forced, but the frame state is published every time.
void TessivalAudioProcessorEditor::updateSidechainControls (bool forceLayout)
{
    readChannelLayout();

    bool changed = false;
    const auto visible =
        visiblePanelControls ({ showParams, isAutoGainOn(), multiChannelInput, outputHasCentre, outputHasLfe });
    for (auto control : { C::linkCaption, C::link, C::midToSide, C::centerToSC, C::lfeToSC })
    {
        // All five slots are in the control tables, so controlFor returns a component here once
        // the controls exist.
        auto* component = controlFor (control);
        if (component->isVisible() != visible[(std::size_t) control])
        {
            component->setVisible (visible[(std::size_t) control]);
            changed = true;
        }
    }

    if (applySidechainSource (isExternalSidechain()))
        changed = true;

    // setSize already lays out when the size changes, so a forced or changed call below can lay
    // out a second time.
    updateEditorSize();
    if (forceLayout || changed)
    {
        resized();
        repaint();
    }
    publishFrameState();
}

// Records which source the UI now reflects; the timer compares this with the parameter to catch
// outside changes.
bool TessivalAudioProcessorEditor::applySidechainSource (bool external)
{
    externalSidechainShown = external;
    return controls.showSidechainSource (external);
}

// The size depends on the UI preset, whether parameters show, and the output channel count;
// setSize is called only when it differs, which avoids a needless layout.
void TessivalAudioProcessorEditor::updateEditorSize()
{
    const auto size = editorSizeFor (uiPresetIndex, showParams, processor.getMainBusNumOutputChannels());
    if (getWidth() != size.width || getHeight() != size.height)
        setSize (size.width, size.height);
}

// The constructor passes persist false, so opening an editor writes nothing. With persist true,
// the choice goes into the instance state and, with its window size, into the user's defaults
// file.
void TessivalAudioProcessorEditor::applyUiPreset (int preset, bool showParamsNow, bool persist)
{
    uiPresetIndex = preset;
    showParams = showParamsNow;
    applyVisibility();
    // Every choice has its own window size, so the resize lays the window out.
    updateSidechainControls (false);
    updateEditorSize();

    if (persist)
    {
        processor.state().setUiPreset (clampUiPreset (preset));
        processor.state().setUiShowParams (showParamsNow);
        settingsFile.writeDefaults ({ preset, showParamsNow },
                                    editorSizeFor (preset, showParamsNow, processor.getMainBusNumOutputChannels()));
    }
}

// The instance's own valid stored preset takes precedence; otherwise the user's defaults come from
// the settings file.
EditorSettings::Choice TessivalAudioProcessorEditor::initialUiChoice() const
{
    const auto& state = processor.state();
    const auto stored = state.getUiPreset();
    if (isValidUiPreset (stored))
        return { stored, state.getUiShowParams() };
    return settingsFile.readDefaults();
}

// Physical pixels per logical pixel of the monitor showing the editor; 0 when unknown.
double TessivalAudioProcessorEditor::displayScale() const
{
    // With no peer the editor is not on screen, so the scale is unknown.
    if (getPeer() == nullptr)
        return 0.0;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    // Non-finite or non-positive scales count as unknown.
    return display != nullptr && std::isfinite (display->scale) && display->scale > 0.0 ? display->scale : 0.0;
}

float TessivalAudioProcessorEditor::uiScale() const
{
    const auto scale = displayScale();
    // Clamped to 0.75–3 and 1 when unknown: a display scale of 5 gives 3, and 0.5 gives 0.75.
    return scale > 0.0 ? juce::jlimit (0.75f, 3.0f, (float) scale) : 1.0f;
}

float TessivalAudioProcessorEditor::findPhysicalPixelScale() const
{
    const auto scale = displayScale();
    // The same reading clamped to 0.75–4: a display scale of 5 gives 4.
    return scale > 0.0 ? juce::jlimit (0.75f, 4.0f, (float) scale) : 1.0f;
}

//==============================================================================
void TessivalAudioProcessorEditor::resized()
{
    // A control counts as visible for layout only if it is visible and has a parent, so captions
    // never added to the editor stay out of the layout.
    EditorLayoutInput input;
    input.width = getWidth();
    input.height = getHeight();
    input.uiPreset = uiPresetIndex;
    input.showParams = showParams;
    for (int i = 0; i < numPanelControls; ++i)
        if (auto* component = controlFor ((C) i))
            input.visible[(std::size_t) i] = component->isVisible() && component->getParentComponent() != nullptr;
    // Stored so publishFrameState can hand the same scale to the render pass.
    physicalPixelScale = findPhysicalPixelScale();
    input.physicalPixelScale = physicalPixelScale;

    layout = computeEditorLayout (input);
    applyLayoutToComponents();
    // Restacked after the bounds change and then published, so the GL pass sees the new
    // rectangles; the selector gets its bounds last.
    stackControls();
    publishFrameState();
    curveSelector.setBounds (layout.curveSelector);
}

void TessivalAudioProcessorEditor::applyLayoutToComponents()
{
    topBar.setBounds (layout.topBar);
    gainChangeMeter.setBounds (layout.meter);
    // The excluded area is turned into meter coordinates by subtracting the meter's origin.
    gainChangeMeter.setExcludedArea (layout.uiSizeButton.translated (-layout.meter.getX(), -layout.meter.getY()));
    for (auto& editor : curveEditors)
        editor.setBounds (layout.curveView);
    glRegion.setBounds (layout.glRegion);

    // Panel and control bounds, and the wider top-bar margins, apply only when the layout placed
    // the panels.
    if (layout.panelsLaidOut)
    {
        for (std::size_t i = 0; i < panels.size(); ++i)
            panels[i].setBounds (layout.panels[i]);
        for (int i = 0; i < numPanelControls; ++i)
            if (auto* component = controlFor ((C) i))
                component->setBounds (layout.controls[(std::size_t) i]);
        topBar.setMargins (25, 7);
    }

    aboutLink.setBounds (layout.aboutLink);
    aboutLink.toFront (false);
}

// Curve editors go to the very back, behind even the GL region, which passes presses through to
// them. Panels come next and controls last in slot order, so controls sit over their panels.
void TessivalAudioProcessorEditor::stackControls()
{
    for (auto& editor : curveEditors)
        editor.toBack();
    for (auto& panel : panels)
        panel.toFront (false);
    for (int i = 0; i < numPanelControls; ++i)
        if (auto* component = controlFor ((C) i))
            component->toFront (false);
}

// Only index 0 starts visible and active. isReservedPoint shifts an editor-local point by the
// editor's position before testing the selector, so presses on the selector are left to it. The
// render pass receives each editor's overlay and table at that editor's index.
void TessivalAudioProcessorEditor::connectCurveEditors()
{
    std::array<CurveViewSource, 3> sources;
    const auto activatedAt = nowMs();
    for (auto& editor : curveEditors)
    {
        addChildComponent (editor);
        editor.setVisible (editor.index() == 0);
        editor.setActive (editor.index() == 0, activatedAt);
        // The selector is drawn over the view but pressed through the editor.
        editor.isReservedPoint = [this, &editor] (juce::Point<float> position)
        { return curveSelector.contains (position + editor.getPosition().toFloat()); };
        sources[(std::size_t) editor.index()] = { &editor.overlay(), &editor.curveTable() };
    }
    renderPass.setCurveViewSources (sources);
}

void TessivalAudioProcessorEditor::reloadCurveEditors()
{
    for (auto& editor : curveEditors)
        editor.reload();
}

// The state is gathered without the lock, then copied and versioned under the spin lock, so the
// render thread's snapshot is never half-written. The first visible curve editor sets visibleCurve
// and curveView; with none visible they keep EditorFrameState's defaults.
void TessivalAudioProcessorEditor::publishFrameState()
{
    EditorFrameState state;
    state.glRegion = layout.glRegion;
    state.uiSizeButton = layout.uiSizeButton;
    state.uiSizeButtonHovered = uiSizeButtonHovered;
    state.meter = layout.meter;
    state.meterInfo = gainChangeMeter.info();
    state.meterLabelBottomStrip = EditorLayout::meterLabelBottomStrip;
    for (auto& editor : curveEditors)
        if (editor.isVisible())
        {
            state.visibleCurve = editor.index();
            state.curveView = editor.getBounds();
            break;
        }
    state.multiChannelInput = multiChannelInput;
    state.inputChannels = processor.getMainBusNumInputChannels();
    state.physicalPixelScale = physicalPixelScale;
    state.bypassed = parameterValue (processor.parameters, ParamIds::bypass) > 0.5f;
    state.asymmetric = parameterValue (processor.parameters, ParamIds::asymMode) > 0.5f;
    state.curveEnableMask = processor.curveEnableMask.load();

    const juce::SpinLock::ScopedLockType lock (frameStateLock);
    frameState = state;
    ++frameStateVersion;
}

// Compares the published bypass, asym and curve mask with the live values, catching changes from
// the host or automation that no UI callback reported.
bool TessivalAudioProcessorEditor::drawnSwitchesChanged() const
{
    const auto shown = frameStateSnapshot();
    return shown.bypassed != (parameterValue (processor.parameters, ParamIds::bypass) > 0.5f) ||
           shown.asymmetric != (parameterValue (processor.parameters, ParamIds::asymMode) > 0.5f) ||
           shown.curveEnableMask != processor.curveEnableMask.load();
}

// The selector's version plus each editor's version plus the frame-state version. Any increment
// changes the sum, so an equal sum means nothing drawn has moved.
std::uint32_t TessivalAudioProcessorEditor::drawnStateVersion() const
{
    auto version = curveSelector.control().version();
    for (const auto& editor : curveEditors)
        version += editor.publishedVersion();
    const juce::SpinLock::ScopedLockType lock (frameStateLock);
    return version + frameStateVersion;
}

// If the scheduler declines, the owed flag is still returned so the timer stays fast, and the
// bookkeeping is left untouched so the next tick asks again.
bool TessivalAudioProcessorEditor::requestFrameIfOwed()
{
    if (drawnSwitchesChanged())
        publishFrameState();

    // A request made before the context could draw (the window not yet mapped) is dropped by
    // the framework: it is made again until a frame has come.
    const auto framesNow = renderPass.framesRendered();
    // Example: framesAtLastRequest 40 with framesRendered still 40 means the previous trigger drew
    // nothing, so a frame is owed again.
    const auto lastRequestUnanswered = framesNow == framesAtLastRequest;
    const auto version = drawnStateVersion();
    const auto owed = version != versionAtLastRequest || frameRequestedByCaller || lastRequestUnanswered ||
                      analysisMoves() || renderPass.wantsAnotherFrame();
    if (! frameScheduler.shouldRequest (owed, nowMs()))
        return owed;
    versionAtLastRequest = version;
    frameRequestedByCaller = false;
    framesAtLastRequest = framesNow;
    openGLContext.triggerRepaint();
    return true;
}

// Silence playing changes nothing drawn once the histories hold only silence: then its frames are
// not drawn, and are dropped at the next frame drawn instead of being shown late. Only the frame
// drawn drains the ring, so one is drawn before it fills and the audio thread would drop the
// start of the next sound.
bool TessivalAudioProcessorEditor::analysisMoves()
{
    auto& feed = processor.analysisFeed();
    if (! feed.ring().hasUnread())
        return false;
    if (feed.ring().unread() > AnalysisRing::capacity / 2)
        return true;
    using F = AnalysisFrame::Field;
    // Any level field above the display floor is visible movement. Unread frames are skipped only
    // when all levels sit at the floor and the histories are quiet.
    for (int field = F::stereoLevel0; field <= F::sideLevel; ++field)
        if (displayDb (feed.latest ((F) field)) > ViewWindow::floorDb)
            return true;
    if (! renderPass.historiesQuiet())
        return true;
    feed.ring().requestSkipToNewest();
    return false;
}

// Marks activity and brings back the fast interval at once, instead of waiting for a slow tick to
// notice.
void TessivalAudioProcessorEditor::wakeTick()
{
    tickRate.activity (nowMs());
    if (getTimerInterval() != TickRate::activeMs)
        startTimer (TickRate::activeMs);
}

EditorFrameState TessivalAudioProcessorEditor::frameStateSnapshot() const
{
    const juce::SpinLock::ScopedLockType lock (frameStateLock);
    return frameState;
}

void TessivalAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The top of the gradient follows bypass; handleBypassParameter repaints when bypass flips.
    const auto bypassed = parameterValue (processor.parameters, ParamIds::bypass) > 0.5f;
    const auto top = juce::Colour (bypassed ? 0xff202020 : 0xff360b28);
    g.setGradientFill (
        juce::ColourGradient (top, 0.0f, 0.0f, juce::Colour (0xff000000), 0.0f, (float) getHeight(), false));
    g.fillAll();
}

//==============================================================================
void TessivalAudioProcessorEditor::timerCallback()
{
    // Within a tick, window events and stop detection come first, then model changes, then UI
    // updates, and only then the frame request.
    dispatchQueuedWindowSystemEvents();
    checkAudioStopped();
    takeFocusBackAfterCallout();

    // A host's restore (its own presets, undo, a recalled snapshot) replaces everything at once.
    if (const auto restores = processor.state().restoreCount(); restores != restoresShown)
    {
        restoresShown = restores;
        refreshFromModel();
    }

    // Undo, A/B, presets and automation move the sidechain source without the picker's callback.
    if (readChannelLayout() || isExternalSidechain() != externalSidechainShown)
        updateSidechainControls (false);

    gainMatchRows.update (showParams);

    // Shown only while parameters are visible and auto gain is on; the text is refreshed even
    // while hidden.
    controls.showGainCompensation (showParams && isAutoGainOn(), processor.curves().gainCompensationDb());

    curveSelector.tick (nowMs());
    // Everything a change shows is published before the frame is asked for, so it costs one.
    gainChangeMeter.update();
    const auto now = nowMs();
    // An owed frame counts as activity; intervalAt then picks the timer interval from the recorded
    // activity.
    if (requestFrameIfOwed())
        tickRate.activity (now);
    if (const auto interval = tickRate.intervalAt (now); interval != getTimerInterval())
        startTimer (interval);
}

// The window system may hand the focus back a little after the call-out's window has gone, or
// not at all: the editor asks for it until it has it, for half a second at most.
void TessivalAudioProcessorEditor::takeFocusBackAfterCallout()
{
    // Ticks while a modal component is up or the editor is hidden do not spend focusTicksLeft.
    // Asking stops once both the editor and its peer have the focus.
    if (focusTicksLeft <= 0 || juce::Component::getCurrentlyModalComponent() != nullptr || ! isShowing())
        return;
    --focusTicksLeft;
    auto* peer = getPeer();
    if (hasKeyboardFocus (true) && peer != nullptr && peer->isFocused())
    {
        focusTicksLeft = 0;
        return;
    }
    if (peer != nullptr)
        peer->grabFocus();
    grabKeyboardFocus();
}

// Nothing is changed unless audioStopWatch reports a stop from the sample rate, last block size
// and last process time against the clock.
void TessivalAudioProcessorEditor::checkAudioStopped()
{
    auto& feed = processor.analysisFeed();
    if (! audioStopWatch.check (processor.currentSampleRate(), feed.lastBlockSize(), feed.lastProcessTime(),
                                AnalysisFeed::clockSeconds()))
        return;

    // The display drops once to silence: levels at -84 dB and the gains the curves give there.
    using F = AnalysisFrame::Field;
    constexpr auto silence = -84.0f;
    // -84 dB is 10^(-84/20), about 6.3e-5 as a linear level.
    const auto silentLevel = std::pow (10.0f, silence / 20.0f);
    for (int field = F::stereoLevel0; field <= F::sideLevel; ++field)
        feed.setLatest ((F) field, silentLevel);
    // gains holds the stereo, mid and side curves' gains at -84 dB; every field from stereoGainDb0
    // to negativeGainDb1 takes the stereo gain.
    const auto gains = processor.getCurveGainsDb (silence);
    for (int field = F::stereoGainDb0; field <= F::negativeGainDb1; ++field)
        feed.setLatest ((F) field, gains[0]);
    feed.setLatest (F::midGainDb, gains[1]);
    feed.setLatest (F::sideGainDb, gains[2]);
    renderPass.requestDisplayReset();
}

// Work is posted to the message thread through safeThis, so a deleted editor does nothing.
// exchange(true) merges a burst of curveRev changes into one reload, and the posted call clears
// the flag. compareActive reads the slot now and posts one call for each change.
void TessivalAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == juce::Identifier ("curveRev"))
    {
        if (curveRefreshPending.exchange (true))
            return;
        juce::MessageManager::callAsync (
            [self = safeThis]
            {
                if (self == nullptr)
                    return;
                self->curveRefreshPending = false;
                self->reloadCurveEditors();
                self->topBar.updateCopyLabel();
                self->repaint();
            });
    }
    else if (property == juce::Identifier ("compareActive"))
    {
        const auto slot = processor.state().activeSlot();
        juce::MessageManager::callAsync (
            [self = safeThis, slot]
            {
                if (self == nullptr)
                    return;
                self->topBar.setActiveSlot (slot);
                self->topBar.updateCopyLabel();
                self->reloadCurveEditors();
            });
    }
}

void TessivalAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*) { updatePresetLabel(); }

void TessivalAudioProcessorEditor::updatePresetLabel()
{
    auto& state = processor.state();
    // A trailing asterisk marks a preset whose state has been modified.
    topBar.setPresetText (state.getPresetDisplayName() + (state.isPresetModified() ? "*" : ""));
}

// Resyncs everything a wholesale state change may touch: the slot, copy label, bypass, preset
// label and curve editors.
void TessivalAudioProcessorEditor::refreshFromModel()
{
    topBar.setActiveSlot (processor.state().activeSlot());
    topBar.updateCopyLabel();
    if (processor.parameters.getParameter (ParamIds::bypass) != nullptr)
        handleBypassParameter (parameterValue (processor.parameters, ParamIds::bypass));
    updatePresetLabel();
    reloadCurveEditors();
    repaint();
}

// Reached from the parameter attachment and from refreshFromModel; only a real change updates the
// bar and repaints.
void TessivalAudioProcessorEditor::handleBypassParameter (float value)
{
    const auto bypassed = value > 0.5f;
    if (topBar.isBypassed() != bypassed)
    {
        topBar.setBypassed (bypassed);
        repaint(); // the background's top colour follows bypass
    }
}

void TessivalAudioProcessorEditor::setBypassFromButton (bool bypassed)
{
    auto* parameter = processor.parameters.getParameter (ParamIds::bypass);
    if (parameter == nullptr)
        return;

    {
        // The step wraps begin, set and end, so the whole gesture is one named undo step. It
        // closes at the end of this scope, before the label is updated.
        UndoStep step (processor.undoHistory(), "Edit Bypass");
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        parameter->endChangeGesture();
    }

    updatePresetLabel();
    repaint();
}

void TessivalAudioProcessorEditor::switchAB (int target)
{
    // Switching to the slot already active only refreshes the copy label.
    if (target == processor.state().activeSlot())
    {
        topBar.updateCopyLabel();
        return;
    }
    processor.commands().switchAB (target);
    refreshFromModel();
}

void TessivalAudioProcessorEditor::copyAB()
{
    processor.commands().copyFromOtherSlot();
    refreshFromModel();
}

void TessivalAudioProcessorEditor::selectCurve (int index)
{
    // Any index other than 1 or 2 falls back to 0, the stereo curve.
    selectedCurve = index == 1 || index == 2 ? index : 0;
    processor.soloMode.store (0);
    const auto now = nowMs();
    for (auto& editor : curveEditors)
    {
        editor.setVisible (editor.index() == selectedCurve);
        editor.setActive (editor.index() == selectedCurve, now);
    }
    publishFrameState();
    repaint();
    // Solo was reset to 0 above, so editors 1 and 2 publish their solo again.
    curveEditors[1].publishSolo();
    curveEditors[2].publishSolo();

    // Called now and again after pending messages, each time with the mouse position read at that
    // moment.
    curveSelector.keepDotsVisible (getMouseXYRelative().toFloat());
    juce::MessageManager::callAsync (
        [self = safeThis]
        {
            if (self != nullptr)
                self->curveSelector.keepDotsVisible (self->getMouseXYRelative().toFloat());
        });
}

//==============================================================================
void TessivalAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    wakeTick();
    const auto position = e.getEventRelativeTo (this).position;
    tooltips.pointerMoved (e.getScreenPosition());
    curveSelector.pointerMoved (position);
    // Hover is republished only when it changes, since the GL pass draws the size button from the
    // frame state.
    const auto hovered = layout.uiSizeButton.toFloat().contains (position);
    if (hovered != uiSizeButtonHovered)
    {
        uiSizeButtonHovered = hovered;
        publishFrameState();
        repaint();
    }
}

void TessivalAudioProcessorEditor::mouseExit (const juce::MouseEvent& e)
{
    curveSelector.pointerLeft (e.getEventRelativeTo (this).position);

    // Hover is cleared and republished only if it was set; the repaint below happens on every
    // exit.
    if (uiSizeButtonHovered)
    {
        uiSizeButtonHovered = false;
        publishFrameState();
    }
    repaint();
}

void TessivalAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    wakeTick();
    // A click into an open value field belongs to that field: taking the focus would close it.
    // The curve view keeps the focus its press took, so Delete reaches the pressed node.
    if (dynamic_cast<juce::TextEditor*> (e.eventComponent) == nullptr &&
        e.eventComponent->findParentComponentOfClass<juce::TextEditor>() == nullptr &&
        dynamic_cast<CurveEditor*> (e.eventComponent) == nullptr)
        grabKeyboardFocus();

    // A press on a toggle opens its undo step here, before the toggle flips its parameter on
    // release; mouseUp closes the step.
    if (const auto toggleEdit = controls.toggleEditAt (*e.eventComponent); toggleEdit.isNotEmpty())
    {
        pendingToggleEdit = true;
        beginControlEdit (toggleEdit);
    }

    const auto position = e.getEventRelativeTo (this).position;
    // A press on a selector dot is consumed here, and a press on the size button is kept for
    // mouseUp; only other presses reach the selector as a general press.
    if (curveSelector.pressDot (position))
        return;

    if (layout.uiSizeButton.toFloat().contains (position))
    {
        uiSizeButtonPressed = true;
        return;
    }

    curveSelector.pressSelector (position);
}

void TessivalAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    wakeTick();
    curveSelector.drag (e.getEventRelativeTo (this).position);
}

void TessivalAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (pendingToggleEdit)
    {
        // The toggle flips its parameter while it handles this same release: the step ends after.
        pendingToggleEdit = false;
        // The posted end runs after the toggle has handled this same release.
        juce::MessageManager::callAsync (
            [self = safeThis]
            {
                if (self != nullptr)
                    self->endControlEdit();
            });
    }

    if (uiSizeButtonPressed)
    {
        uiSizeButtonPressed = false;
        // The size call-out opens only if the release is still over the button.
        if (layout.uiSizeButton.toFloat().contains (e.getEventRelativeTo (this).position))
            toggleUiSizeCallout();
    }
    else
    {
        curveSelector.release();
    }
}

bool TessivalAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCtrlDown())
        return false;

    // Both the text character, lower-cased, and the key code are checked, so a key reported either
    // way still matches.
    const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const auto code = key.getKeyCode();
    const auto isZ = character == 'z' || code == 'Z' || code == 'z';
    const auto isY = character == 'y' || code == 'Y' || code == 'y';
    if (! isZ && ! isY)
        return false;

    // Undo in the middle of a drag would replace the state under the gesture's feet.
    auto& history = processor.undoHistory();
    // Returning true consumes the key even when nothing is applied.
    if (history.isInTransaction())
        return true;
    // Shapes are taken before and after so curveToShow can pick the curve the step changed.
    const auto before = curveShapes();
    // Ctrl+Y and Ctrl+Shift+Z redo; Ctrl+Z undoes.
    const auto applied = (isY || modifiers.isShiftDown()) ? history.redo() : history.undo();
    if (! applied)
        return true;
    refreshFromModel();
    // The mid and side curves are only reachable through the selector, with more than one channel.
    const auto shown = curveToShow (before, curveShapes(), selectedCurve);
    if (multiChannelInput && shown != selectedCurve)
    {
        curveSelector.control().select (shown, false);
        selectCurve (shown);
    }
    return true;
}

CurveShapes TessivalAudioProcessorEditor::curveShapes() const
{
    CurveShapes shapes;
    // One entry per curve index, holding its nodes and segment kinds.
    for (int index = 0; index < (int) shapes.size(); ++index)
        shapes[(std::size_t) index] = { processor.getCurveNodes (index), processor.getCurveSegmentKinds (index) };
    return shapes;
}

void TessivalAudioProcessorEditor::visibilityChanged()
{
    // Becoming visible needs no work; only hiding closes things.
    const auto showing = isVisible() && isShowing();
    if (showing)
        return;
    // A size call-out still inside its keep-open time survives the hide.
    if (uiSizeCallout != nullptr && calloutKeepOpenUntilMs > nowMs())
        return;
    dismissCallout (presetBrowserCallout);
    closeAboutPanel();
    if (uiSizeCallout != nullptr)
    {
        // The size call-out loses its look and feel before the pointer is dropped.
        uiSizeCallout->setLookAndFeel (nullptr);
        uiSizeCallout = nullptr;
    }
}

// Reparenting can hide or reveal the editor, so it takes the same path.
void TessivalAudioProcessorEditor::parentHierarchyChanged() { visibilityChanged(); }

//==============================================================================
void TessivalAudioProcessorEditor::newOpenGLContextCreated() { renderPass.contextCreated (openGLContext); }

void TessivalAudioProcessorEditor::renderOpenGL()
{
    const auto state = frameStateSnapshot();

    const auto scale = (float) openGLContext.getRenderingScale();
    // A needed relayout is posted to the message thread once; relayoutPending keeps later frames
    // from posting more until it has run.
    if (renderPass.wantsRelayout (scale, state) && ! relayoutPending.exchange (true))
    {
        renderPass.relayoutRequested (scale);
        juce::MessageManager::callAsync (
            [self = safeThis]
            {
                if (self == nullptr)
                    return;
                self->relayoutPending = false;
                self->resized();
            });
    }

    renderPass.render (openGLContext, state, processor.analysisFeed(), curveSelector.control());
}

void TessivalAudioProcessorEditor::openGLContextClosing()
{
    // Both the render pass and the selector's control are told before the context goes, so they
    // can release their GL state.
    renderPass.contextClosing();
    curveSelector.control().contextClosing();
}
} // namespace tessival
