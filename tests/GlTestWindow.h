#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <juce_opengl/juce_opengl.h>

namespace tessival::test
{
// What glReadPixels saw, addressed with a top-left origin like the kit's pixel coordinates.
struct Framebuffer
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgba; // bottom row first, as GL returns it

    std::array<int, 3> rgbAt (int x, int yFromTop) const
    {
        const auto* p = rgba.data() + 4 * ((size_t) (height - 1 - yFromTop) * (size_t) width + (size_t) x);
        return { p[0], p[1], p[2] };
    }

    bool isUniform (std::array<int, 3> rgb) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rgbAt (x, y) != rgb)
                    return false;
        return true;
    }
};

/*  A small window on the desktop with an OpenGL 3.2 core context and no component painting,
    the way the editor configures its context. Tests hand it work to run on the GL thread, where
    they draw into the back buffer and read it back before anything is swapped.
*/
class GlTestWindow
{
public:
    static constexpr int width = 160, height = 80;

    GlTestWindow()
    {
        window.setOpaque (true);
        window.setBounds (40, 40, width, height);
        window.addToDesktop (0);
        window.setVisible (true);
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.setComponentPaintingEnabled (false);
        context.setContinuousRepainting (false);
        context.attachTo (window);
    }

    ~GlTestWindow() { context.detach(); }

    /*  Runs work on the GL thread with the context current and waits for it. False when the
        context never got to run it (no display, no 3.2 core profile); the work is then dropped
        with the context. */
    bool run (std::function<void (juce::OpenGLContext&)> work)
    {
        auto done = std::make_shared<juce::WaitableEvent>();
        context.executeOnGLThread (
            [done, work = std::move (work)] (juce::OpenGLContext& c)
            {
                work (c);
                done->signal();
            },
            false);
        return done->wait (20000);
    }

    // GL thread: the whole window as the viewport, cleared to opaque black.
    static void beginFrame()
    {
        using namespace juce::gl;
        glViewport (0, 0, width, height);
        glDisable (GL_SCISSOR_TEST);
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
    }

    // GL thread: the back buffer as drawn so far.
    static Framebuffer readBack()
    {
        using namespace juce::gl;
        Framebuffer frame { width, height, std::vector<juce::uint8> ((size_t) (width * height * 4)) };
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        return frame;
    }

private:
    juce::Component window;
    juce::OpenGLContext context;
};
} // namespace tessival::test
