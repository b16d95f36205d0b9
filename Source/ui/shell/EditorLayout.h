#pragma once

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
// Every control that lives in a parameter panel, in the order the editor stacks them (later ones
// above earlier ones).
enum class PanelControl
{
    attackCaption,
    attack,
    attackShape,
    releaseCaption,
    release,
    release2Caption,
    release2,
    release2MixCaption,
    release2Mix,
    releaseShape,
    rmsTimeCaption,
    rmsTime,
    rmsMixCaption,
    rmsMix,
    oversamplingCaption,
    oversampling,
    asym,
    scSourceCaption,
    scSource,
    lowCutCaption,
    lowCut,
    scTrimCaption,
    scTrim,
    linkCaption,
    link,
    midToSide,
    centerToSC,
    lfeToSC,
    autoGain,
    gainCompLabel,
    peakCaption,
    peakValue,
    peakMatch,
    rmsCaption,
    rmsValue,
    rmsMatch,
    mixCaption,
    mix,
    outGainCaption,
    outGain,
    count
};

inline constexpr int numPanelControls = (int) PanelControl::count;
inline constexpr int numPanels = 6; // attack, release, RMS, oversampling, sidechain, output

template <typename T> using PerPanelControl = std::array<T, (std::size_t) numPanelControls>;

// What decides which panel controls show.
struct ControlVisibilityInput
{
    bool showParams = true;
    bool autoGainOn = false;
    bool multiChannelInput = true;
    bool outputHasCentre = false;
    bool outputHasLfe = false;
};

PerPanelControl<bool> visiblePanelControls (const ControlVisibilityInput&);

struct EditorLayoutInput
{
    int width = 0;
    int height = 0;
    int uiPreset = 1;
    bool showParams = true;
    PerPanelControl<bool> visible {};
    // Physical pixels per logical pixel of the editor's monitor; the GL region is widened to whole
    // physical pixels with it.
    float physicalPixelScale = 1.0f;
};

struct EditorLayout
{
    static constexpr int topBarHeight = 38;
    static constexpr int contentTop = 42;
    static constexpr int meterWidth = 150;
    static constexpr int uiSizeButtonSide = 22;
    static constexpr int curveSelectorWidth = 220;
    static constexpr int curveSelectorHeight = 26;
    static constexpr int meterLabelBottomStrip = 38; // kept free of tick labels under the UI-size button

    juce::Rectangle<int> topBar, meter, uiSizeButton, curveView, glRegion, curveSelector, aboutLink;
    std::array<juce::Rectangle<int>, (std::size_t) numPanels> panels {};
    PerPanelControl<juce::Rectangle<int>> controls {};
    bool panelsLaidOut = false; // the top bar then takes its wide margins
};

EditorLayout computeEditorLayout (const EditorLayoutInput&);

// Widens a rectangle to whole physical pixels at scale k (no change for k <= 0).
juce::Rectangle<int> snapToPhysicalPixels (juce::Rectangle<int> area, float k);
} // namespace tessival
