#pragma once
// The OpenGL driver's texture: an OpenGL texture object uploaded from the description's bitmap,
// at the next power of two of each side (the bitmap resampled when it is not), with a mipmap
// chain built by GLU when asked, in the texture format chosen for the bitmap's pixels (S3TC
// blocks uploaded as they are where the driver has compressed textures).

#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/opengl/GLEntryPoints.h"

namespace Engine
{
namespace Graphics
{

class CGraphics_OGL;

class CHardwareTexture_OGL : public CHardwareTexture
{
public:
    explicit CHardwareTexture_OGL(CGraphics_OGL* graphics);
    // Deletes the texture like DestroyTexture.
    ~CHardwareTexture_OGL() override;

    // Deletes the texture object; the description stays for the next upload.
    void ReleaseDeviceResources() override;
    // Uploads again after a video-mode change. A bitmap whose pixels were freed by an earlier
    // upload (and not reloaded since) only logs "...Bitmap is not loaded (%d, %d)" and leaves the
    // texture empty, so that such a texture draws nothing instead of ending the program.
    void Restore() override;
    // Uploads from the description's bitmap; nothing while the texture exists. Throws
    // Engine::CException "Graphics::CHardwareTexture_OGL::CreateFromBitmap(...) : Bitmap is not
    // loaded (%d, %d)" for a bitmap without its pixels, and the exceptions of the format choice and
    // the pixel conversion.
    void CreateFromBitmap() override;
    // Uploads the rectangle of the bitmap (cut to the bitmap) into the same place of the texture;
    // the bitmap's pixels are converted to 8-bit red, green, blue, alpha when they are in another
    // format. A texture that was resized or is compressed is uploaded again as a whole instead. A
    // bitmap without its pixels only logs.
    void UpdateRect(const Geometry::CRect& rect) override;
    // A new description is a new picture: any texture is deleted before the upload.
    bool Recreate(const STextureDescription& description) override;
    // Deletes the texture; with the drop-bitmap byte set the description's bitmap goes too.
    void DestroyTexture() override;

    // -1 until uploaded.
    GLint GetTextureName() const { return m_nTexture; }
    // The size and kind of the uploaded texture.
    int GetTextureWidth() const { return m_nTextureWidth; }
    int GetTextureHeight() const { return m_nTextureHeight; }
    bool IsCompressed() const { return m_bCompressed; }
    bool HasMipmaps() const { return m_bMipmaps; }

private:
    CGraphics_OGL* Driver() const;
    void DeleteTexture();

    GLint m_nTexture;
    int m_nTextureWidth;
    int m_nTextureHeight;
    bool m_bCompressed;
    bool m_bMipmaps;
};

} // namespace Graphics
} // namespace Engine
