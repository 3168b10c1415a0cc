/*
 * Builds and maintains one OpenGL texture for a hardware texture from its source bitmap.
 * CreateFromBitmap rounds both sides up to powers of two, converts the pixels, and uploads them
 * either as a GLU mipmap chain in red, green, blue, alpha bytes or in a format the driver picks,
 * possibly compressed. m_nTexture holds -1 when no GL texture exists, and DeleteTexture resets the
 * size and flags along with it. Restore rebuilds after ReleaseDeviceResources has dropped the
 * texture, UpdateRect patches a rectangle in place or rebuilds, and Recreate and the destructor
 * delete first.
 */
#include "engine/graphics/opengl/HardwareTexture_OGL.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/TextureUpload.h"
#include "engine/graphics/opengl/Graphics_OGL.h"

#include <GL/glu.h>

#include <algorithm>
#include <memory>
#include <new>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr const char* CREATE_CALLER = "Graphics::CHardwareTexture_OGL::CreateFromBitmap(...)";

// A null bitmap is logged with a size of 0 x 0.
void LogNotLoaded(const char* caller, const CBitmap* bitmap)
{
    CLog::GetInstance().WriteLine("%s : Bitmap is not loaded (%d, %d)", caller, bitmap ? bitmap->GetWidth() : 0,
                                  bitmap ? bitmap->GetHeight() : 0);
}
} // namespace

// -1 marks "no GL texture yet", the value every other method tests.
CHardwareTexture_OGL::CHardwareTexture_OGL(CGraphics_OGL* graphics)
    : CHardwareTexture(graphics), m_nTexture(-1), m_nTextureWidth(0), m_nTextureHeight(0),
      m_bCompressed(false), m_bMipmaps(false)
{
}

CHardwareTexture_OGL::~CHardwareTexture_OGL()
{
    CHardwareTexture_OGL::DestroyTexture();
}

// The cast result may be null once the driver is gone, which DeleteTexture and CreateFromBitmap
// both check.
CGraphics_OGL* CHardwareTexture_OGL::Driver() const
{
    return static_cast<CGraphics_OGL*>(m_pGraphics);
}

// Clearing the size and flags as well makes UpdateRect's match test fail, so the next update
// rebuilds through CreateFromBitmap.
void CHardwareTexture_OGL::DeleteTexture()
{
    if (m_nTexture == -1)
        return;
    // Without the driver the context, and the texture with it, are gone.
    if (m_pGraphics)
    {
        const GLuint name = static_cast<GLuint>(m_nTexture);
        glDeleteTextures(1, &name);
    }
    m_nTexture = -1;
    m_nTextureWidth = 0;
    m_nTextureHeight = 0;
    m_bCompressed = false;
    m_bMipmaps = false;
}

void CHardwareTexture_OGL::ReleaseDeviceResources()
{
    DeleteTexture();
}

void CHardwareTexture_OGL::Restore()
{
    // Restore only acts after the texture was dropped; missing pixels are logged and skipped here
    // rather than reaching CreateFromBitmap's checks.
    if (m_nTexture != -1)
        return;
    const CBitmap* bitmap = GetSourceBitmap();
    if (!HasBitmapPixels(bitmap))
    {
        LogNotLoaded("Graphics::CHardwareTexture_OGL::Restore()", bitmap);
        return;
    }
    CreateFromBitmap();
}

void CHardwareTexture_OGL::CreateFromBitmap()
{
    // An existing texture makes this a no-op, so callers that want a rebuild call DeleteTexture
    // first, as UpdateRect does.
    if (m_nTexture != -1)
        return;
    CGraphics_OGL* driver = Driver();
    if (!driver)
        throw CException("%s : FAILED : The graphics object is gone", CREATE_CALLER);
    CBitmap* bitmap = GetSourceBitmap();
    RequireBitmapPixels(bitmap, CREATE_CALLER);
    // A 300 x 200 bitmap gets a 512 x 256 texture; the limit is checked on the rounded sides but
    // reported with the bitmap's own.
    const int width = NextPowerOfTwo(bitmap->GetWidth());
    const int height = NextPowerOfTwo(bitmap->GetHeight());
    if (width > MAX_HARDWARE_TEXTURE_SIDE || height > MAX_HARDWARE_TEXTURE_SIDE)
        throw CException("%s : FAILED : Texture too large (%d, %d)", CREATE_CALLER, bitmap->GetWidth(),
                         bitmap->GetHeight());

    GLuint name = 0;
    glGenTextures(1, &name);
    // The name is stored before any upload so that the catch block's DeleteTexture frees it when a
    // later step throws.
    m_nTexture = static_cast<GLint>(name);
    glBindTexture(GL_TEXTURE_2D, name);
    try
    {
        CUploadPixels pixels(*bitmap, width, height);
        // Mipmaps are built only from uncompressed sources; compressed ones always take the
        // single-level path.
        if (!pixels.GetFormat().IsCompressed() && m_Description.m_bBuildMipmaps)
        {
            // GLU reads bytes red, green, blue, alpha: other layouts are converted first.
            pixels.ConvertTo(g_PixelFormatStandard32, m_Description.m_nColorDither, m_Description.m_nAlphaDither);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.GetPixels());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            m_bMipmaps = true;
        }
        else
        {
            const CGraphics::CParams& params = driver->GetParams();
            // The format is chosen from the pixels' own format, the colour plus alpha bits of the
            // display and the alpha bits the description asks for.
            const int index = driver->ChooseTextureFormat(pixels.GetFormat(), params.m_nColorBits + params.m_nAlphaBits,
                                                          m_Description.m_nAlphaBits);
            const ref_ptr<CTextureFormat> chosen = driver->GetTextureFormat(index);
            const auto* format = dynamic_cast<const CTextureFormat_OGL*>(chosen.Get());
            if (!format)
                throw CException("%s : FAILED : No texture format of this driver", CREATE_CALLER);
            pixels.ConvertTo(format->GetPixelFormat(), m_Description.m_nColorDither, m_Description.m_nAlphaDither);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (format->GetPixelFormat().IsCompressed())
            {
                const auto upload = driver->GetGLEntryPoints().glCompressedTexImage2DARB;
                // Compressed upload needs the extension entry point; without it the exception
                // leaves through the catch, which deletes the half-made texture.
                if (!upload)
                    throw CException("%s : FAILED : No compressed textures", CREATE_CALLER);
                upload(GL_TEXTURE_2D, 0, static_cast<GLenum>(format->GetInternalFormat()), width, height, 0,
                       static_cast<GLsizei>(pixels.GetByteCount()), pixels.GetPixels());
                m_bCompressed = true;
            }
            else
            {
                glTexImage2D(GL_TEXTURE_2D, 0, format->GetInternalFormat(), width, height, 0,
                             static_cast<GLenum>(format->GetGLFormat()), static_cast<GLenum>(format->GetPixelType()),
                             pixels.GetPixels());
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }
    catch (...)
    {
        DeleteTexture();
        throw;
    }
    // The power-of-two size is recorded only after a successful upload.
    m_nTextureWidth = width;
    m_nTextureHeight = height;
    // Pixels are freed only after the upload succeeded, so a failed attempt keeps them for another
    // try.
    if (m_Description.m_bFreeBitmapPixels)
        FreeBitmapPixels(*bitmap);
}

void CHardwareTexture_OGL::UpdateRect(const Geometry::CRect& rect)
{
    CBitmap* bitmap = GetSourceBitmap();
    if (!HasBitmapPixels(bitmap))
    {
        LogNotLoaded("Graphics::CHardwareTexture_OGL::UpdateRect(...)", bitmap);
        return;
    }
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    const CPixelFormat& format = bitmap->GetPixelFormat();
    // A resized, compressed or mipmapped texture has no texels that match the bitmap's one by one.
    if (m_nTexture == -1 || m_nTextureWidth != width || m_nTextureHeight != height || m_bCompressed || m_bMipmaps ||
        format.IsCompressed())
    {
        DeleteTexture();
        CreateFromBitmap();
        return;
    }
    Geometry::CRect part;
    // When ClampToBitmap returns false the texture is left untouched.
    if (!ClampToBitmap(rect, width, height, part))
        return;
    const int left = part.left;
    const int top = part.top;
    const int right = part.right;
    const int bottom = part.bottom;

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_nTexture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Standard 32-bit pixels go straight from the bitmap. A row length of the full bitmap width
    // makes GL step whole bitmap rows; with width 256, left 10 and top 2 the data starts (2 * 256
    // + 10) * 4 = 2088 bytes in.
    if (format == g_PixelFormatStandard32)
    {
        const uint8_t* from = bitmap->GetPixels() + (int64_t(top) * width + left) * 4;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, right - left, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE, from);
        // The row length is reset so later uploads read tightly packed rows again.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    // Other layouts are converted to bytes red, green, blue, alpha first.
    const int bytesPerPixel = format.GetBytesPerPixel();
    const int64_t pitch = int64_t(width) * bytesPerPixel;
    // The rectangle is copied into its own block of 4 bytes per pixel, so the upload below needs
    // no row length.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(right - left) * size_t(bottom - top) * 4]);
    if (!block)
        throw CException("Graphics::CHardwareTexture_OGL::UpdateRect(...) : FAILED : Can't allocate %d x %d",
                         right - left, bottom - top);
    // The source pointer starts at the rectangle's top-left pixel and advances by the bitmap's
    // full pitch per row.
    ConvertPixels(right - left, bottom - top, format, bitmap->GetPixels() + top * pitch + int64_t(left) * bytesPerPixel,
                  static_cast<int>(pitch), g_PixelFormatStandard32, block.get(), 0, m_Description.m_nColorDither,
                  m_Description.m_nAlphaDither);
    glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, right - left, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE, block.get());
}

bool CHardwareTexture_OGL::Recreate(const STextureDescription& description)
{
    // The old GL texture is dropped before the base class takes the new description.
    DeleteTexture();
    return CHardwareTexture::Recreate(description);
}

void CHardwareTexture_OGL::DestroyTexture()
{
    // The destructor names this version explicitly; it deletes the GL texture before
    // DropBitmapIfAsked runs.
    DeleteTexture();
    DropBitmapIfAsked();
}

} // namespace Graphics
} // namespace Engine
