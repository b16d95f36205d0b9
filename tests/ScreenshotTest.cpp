// What users see: tessival-shot draws the editor in a real window (its own Xvfb and software GL
// when no display answers), and the pictures are checked against the layout and a few kept
// reference images.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/EditorLayout.h"
#include "ui/shell/EditorSizes.h"

namespace
{
using namespace tessival;

struct Shot
{
    const char* size;
    bool params;
    const char* layout;
    const char* reference; // kept picture to compare with, or nullptr
};

juce::String nameOf (const Shot& shot)
{
    return juce::String (shot.size) + (shot.params ? "-params" : "-plain") + "-" +
           juce::String (shot.layout).replace (".", "");
}

void PrintTo (const Shot& shot, std::ostream* out) { *out << nameOf (shot); }

juce::Image takeShot (const Shot& shot, const juce::File& folder)
{
    const auto file = folder.getChildFile (nameOf (shot) + ".png");
    juce::ChildProcess tool;
    const juce::StringArray command { TESSIVAL_SHOT_TOOL,         "--size",   shot.size,   "--params",
                                      shot.params ? "on" : "off", "--layout", shot.layout, "-o",
                                      file.getFullPathName() };
    if (! tool.start (command))
        return {};
    const auto output = tool.readAllProcessOutput();
    if (tool.getExitCode() != 0)
    {
        ADD_FAILURE() << output;
        return {};
    }
    return juce::ImageFileFormat::loadFrom (file);
}

int outputChannels (const Shot& shot)
{
    return juce::String (shot.layout) == "5.1" ? 6 : juce::String (shot.layout) == "mono" ? 1 : 2;
}

int uiPresetOf (const Shot& shot) { return juce::StringArray { "S", "M", "L", "XL" }.indexOf (shot.size); }

// Distance between two colours: the largest difference of one channel.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

void expectColourNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance, const char* what)
{
    const auto actual = image.getPixelAt (x, y);
    EXPECT_LE (colourDistance (actual, expected), tolerance)
        << what << " at " << x << "," << y << ": " << actual.toDisplayString (false) << " instead of "
        << expected.toDisplayString (false);
}

class Screenshots : public ::testing::TestWithParam<Shot>
{
protected:
    static juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tessival-shots");
    }
    static void SetUpTestSuite() { folder().createDirectory(); }
    static void TearDownTestSuite() { folder().deleteRecursively(); }
};

TEST_P (Screenshots, WindowSizeBackgroundsAndPanelsMatchTheLayout)
{
    const auto shot = GetParam();
    const auto image = takeShot (shot, folder());
    ASSERT_TRUE (image.isValid());

    const auto size = editorSizeFor (uiPresetOf (shot), shot.params, outputChannels (shot));
    ASSERT_EQ (image.getWidth(), size.width);
    ASSERT_EQ (image.getHeight(), size.height);
    const auto w = size.width, h = size.height;

    // The editor's own gradient runs from plum at the top to black at the bottom; the GL area's
    // runs the other way. Samples are taken where nothing is drawn over them.
    expectColourNear (image, 1, 1, juce::Colour (0xff360b28), 3, "editor top");
    const auto curveLeft = std::max (0, w - EditorLayout::meterWidth - (h - EditorLayout::contentTop));
    // Just below the 0 dB grid line that runs along the top of the curve view.
    expectColourNear (image, curveLeft + 4, EditorLayout::contentTop + 3, juce::Colour (0xff000000), 3, "GL top");
    expectColourNear (image, curveLeft + 4, h - 1, juce::Colour (0xff360b28), 3, "GL bottom");
    // The meter's own background runs the other way again, left of its bars.
    expectColourNear (image, w - EditorLayout::meterWidth + 2, EditorLayout::contentTop, juce::Colour (0xff360b28), 3,
                      "meter top");
    expectColourNear (image, w - EditorLayout::meterWidth + 2, h - 1, juce::Colour (0xff000000), 3, "meter bottom");

    // Panels darken what lies behind them: a pixel just inside panel 0's top-left corner against
    // one just left of it.
    if (shot.params)
    {
        expectColourNear (image, 1, h - 1, juce::Colour (0xff000000), 3, "editor bottom");
        const auto inside = image.getPixelAt (20, 60), outside = image.getPixelAt (8, 60);
        EXPECT_LT (inside.getBrightness(), outside.getBrightness());
    }
    else
    {
        EXPECT_EQ (curveLeft, 0);
    }

    if (shot.reference != nullptr)
    {
        const auto reference = juce::ImageFileFormat::loadFrom (
            juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("tests/reference").getChildFile (shot.reference));
        ASSERT_TRUE (reference.isValid()) << shot.reference;
        ASSERT_EQ (reference.getBounds(), image.getBounds());

        // Software rendering is exact on one machine, but font hinting and driver versions may
        // move edges by a step; more than a sliver of changed pixels means the picture changed.
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (colourDistance (image.getPixelAt (x, y), reference.getPixelAt (x, y)) > 24)
                    ++differing;
        EXPECT_LE (differing, w * h / 500)
            << nameOf (shot) << ": " << differing << " pixels differ from " << shot.reference;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Editor, Screenshots,
    ::testing::Values (Shot { "S", true, "stereo", "S-params-stereo.png" }, Shot { "S", false, "stereo", nullptr },
                       Shot { "M", true, "stereo", "M-params-stereo.png" }, Shot { "M", false, "stereo", nullptr },
                       Shot { "L", true, "stereo", nullptr }, Shot { "L", false, "stereo", nullptr },
                       Shot { "XL", true, "stereo", nullptr }, Shot { "XL", false, "stereo", "XL-plain-stereo.png" },
                       Shot { "M", true, "mono", nullptr }, Shot { "M", true, "5.1", "M-params-51.png" }),
    [] (const auto& testInfo) { return nameOf (testInfo.param).replace ("-", "_").toStdString(); });
} // namespace
