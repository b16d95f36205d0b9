/*
 * Creates, fills and binds a one-row float texture on the GL thread. create must come before
 * upload or bind, and a failed create leaves the texture invalid, so upload then does nothing.
 */
#include "gl/GlFloatTexture1D.h"

using namespace juce::gl;

namespace tessival
{
void GlFloatTexture1D::create (int texels, int channelsPerTexel)
{
    release();
    // Checked after release, so bad arguments leave no texture rather than the old one.
    if (texels < 1 || (channelsPerTexel != 1 && channelsPerTexel != 4))
        return;
    channels = channelsPerTexel;
    glGenTextures (1, &id);
    glBindTexture (GL_TEXTURE_1D, id);
    glTexParameteri (GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Allocates storage without data, so texels are undefined until the first upload.
    glTexImage1D (GL_TEXTURE_1D, 0, channels == 1 ? GL_R32F : GL_RGBA32F, texels, 0, format(), GL_FLOAT, nullptr);
    glBindTexture (GL_TEXTURE_1D, 0);
    width = texels;
}

void GlFloatTexture1D::release()
{
    if (id != 0)
        glDeleteTextures (1, &id);
    id = 0;
    width = 0;
}

void GlFloatTexture1D::upload (std::span<const float> values)
{
    // The span must fill every texel: 256 four-channel texels take 1024 floats.
    if (id == 0 || (int) values.size() != width * channels)
        return;
    glBindTexture (GL_TEXTURE_1D, id);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage1D (GL_TEXTURE_1D, 0, 0, width, format(), GL_FLOAT, values.data());
    glBindTexture (GL_TEXTURE_1D, 0);
}

void GlFloatTexture1D::bind (int unit) const
{
    glActiveTexture ((GLenum) (GL_TEXTURE0 + unit));
    glBindTexture (GL_TEXTURE_1D, id);
}

void GlFloatTexture1D::unbind (int unit)
{
    glActiveTexture ((GLenum) (GL_TEXTURE0 + unit));
    glBindTexture (GL_TEXTURE_1D, 0);
    // Makes unit 0 active again, since bind leaves the given unit active.
    glActiveTexture (GL_TEXTURE0);
}
} // namespace tessival
