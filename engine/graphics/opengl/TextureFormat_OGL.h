#pragma once
// A texture format of the OpenGL driver: the pixel-format descriptor and the three values an
// upload hands to OpenGL (the internal format, the format argument and the pixel type; -1 until
// set; compressed formats have no pixel type).

#include "engine/graphics/TextureFormat.h"
#include "engine/graphics/opengl/GLEntryPoints.h"

namespace Engine
{
namespace Graphics
{

class CTextureFormat_OGL : public CTextureFormat
{
public:
    CTextureFormat_OGL() = default;
    CTextureFormat_OGL(const CPixelFormat& format, GLint internalFormat, GLint glFormat, GLint pixelType)
        : CTextureFormat(format), m_nGLFormat(glFormat), m_nInternalFormat(internalFormat), m_nPixelType(pixelType)
    {
    }

    GLint GetGLFormat() const { return m_nGLFormat; }
    GLint GetInternalFormat() const { return m_nInternalFormat; }
    GLint GetPixelType() const { return m_nPixelType; }

private:
    GLint m_nGLFormat = -1;
    GLint m_nInternalFormat = -1;
    GLint m_nPixelType = -1;
};

} // namespace Graphics
} // namespace Engine
