#pragma once
// Image codecs. Everything that decodes an image goes through `CBitmapIO::Load`, which detects the
// format from the first bytes of a stream and fills a decoded image record (`CBitmapIO::CImage`).
// Readers: JPEG (libjpeg), JPEG 2000 JP2 files (OpenJPEG), PNG (libpng), TGA, PSD, QIMG (the
// engine's own container of pixels in a stored pixel format), DDS and PVR. Writers, each also in a
// memory form that hands the encoded block to the caller: TGA, JPEG, JPEG 2000, PNG, QIMG, DDS, PVR.
// Codecs report failure by their result only; they neither log nor throw. Used by the bitmaps and
// textures (Bitmap.h), the sprite-file bitmaps and the particle library's bitmap loading.
// Depends on the engine core (streams) and the pixel-format descriptors of the graphics core.

#include "engine/images/Image.h"
#include "engine/images/ImageStream.h"

namespace CBitmapIO
{

// The formats DetectFormat tells apart.
enum EImageFormat
{
    IMAGE_FORMAT_UNKNOWN = 0,
    IMAGE_FORMAT_JPEG = 1,
    IMAGE_FORMAT_JPEG2000 = 2,
    IMAGE_FORMAT_TGA = 3,
    IMAGE_FORMAT_DDS = 4,
    IMAGE_FORMAT_PSD = 5,
    IMAGE_FORMAT_PNG = 6,
    IMAGE_FORMAT_QIMG = 7,
    IMAGE_FORMAT_PVR = 8,
};

// Channel argument of the grey writers: a colour image, or one byte of every pixel as grey.
enum
{
    CHANNEL_COLOUR = -1,
    CHANNEL_RED = 0,
    CHANNEL_GREEN = 1,
    CHANNEL_BLUE = 2,
    CHANNEL_ALPHA = 3,
};

// The format of the image at the stream's position. The stream is left where it was, except for
// TGA, where it is left just after the 18-byte header that LoadTGA continues from.
int DetectFormat(CFile& stream);

// Detects the format and runs its reader. `alphaOnly` makes the JPEG, JPEG 2000 and PNG readers
// decode a grey image into the alpha bytes of the image the record already holds; `decodeDDS` and
// `decodePVR` turn DXT and PVRTC data into 32-bit pixels instead of keeping the blocks.
bool Load(CFile& stream, CImage& image, bool alphaOnly, bool decodeDDS, bool decodePVR);
// Load over `size` bytes of memory (not copied, not written).
bool LoadFromMemory(const void* data, int size, CImage& image, bool alphaOnly, bool decodeDDS, bool decodePVR);

// QIMG: pixels as they lie in memory with the description of their format.
bool LoadQIMG(CFile& stream, CImage& image);
bool SaveQIMG(const CImage& image, CFile& stream);
bool SaveQIMG(const CImage& image, void*& block, int& size);

// TGA: CheckTGA reads and checks the header and, when it accepts, leaves the stream after it;
// LoadTGA continues from there. SaveTGA writes 32-bit pixels bottom-up.
bool CheckTGA(CFile& stream);
bool LoadTGA(CImage& image, CFile& stream);
bool SaveTGA(const CImage& image, CFile& stream);
bool SaveTGA(const CImage& image, void*& block, int& size);

// DDS: DXT1 to DXT5 blocks or uncompressed pixels described by channel masks (8, 16, 24 or 32
// bits). With `decode` the first slice of the top level becomes 32-bit pixels; without it DXT
// blocks are kept as they are (pixel format of compression kind DXT) and uncompressed files fail.
// SaveDDS compresses a standard 32-bit image into DXT blocks of `variant` (0 DXT1 to 4 DXT5) with
// libsquish (cluster fit, perceptual colour metric).
bool LoadDDS(CFile& stream, CImage& image, bool decode);
bool SaveDDS(const CImage& image, CFile& stream, int variant);
bool SaveDDS(const CImage& image, void*& block, int& size, int variant);

// PVR: one PVRTC texture of power-of-two sides at 4 or 2 bits per pixel, decoded into 32-bit
// pixels or kept as PVRTC data (pixel format of compression kind PVRTC). SavePVR compresses a
// square standard 32-bit image whose side is a power of two up to 2048.
bool LoadPVR(CFile& stream, CImage& image, bool decode);
bool SavePVR(const CImage& image, CFile& stream, bool fourBits);
bool SavePVR(const CImage& image, void*& block, int& size, bool fourBits);

// Installs the DXT and PVRTC block decoders in the pixel converter (Engine::Graphics::
// SetCompressedDecoders). Runs by itself when the library is loaded; callers need not call it.
void InstallCompressedDecoders();

// PSD: the flattened composite image of a grey, indexed, RGB or CMYK file.
bool LoadPSD(CFile& stream, CImage& image);

// JPEG through libjpeg. `quality` 0 to 100; `channel` CHANNEL_COLOUR or one byte as grey.
bool LoadJPEG(CImage& image, CFile& stream, bool alphaOnly);
bool SaveJPEG(const CImage& image, CFile& stream, int quality, int channel);
bool SaveJPEG(const CImage& image, void*& block, int& size, int quality, int channel);

// JPEG 2000 (JP2 files) through OpenJPEG. `rate` is the compression ratio of the one quality
// layer (0 lossless).
bool LoadJPEG2000(CFile& stream, CImage& image, bool alphaOnly = false);
bool SaveJPEG2000(int channel, const CImage& image, CFile& stream, float rate);
bool SaveJPEG2000(int channel, const CImage& image, void*& block, int& size, float rate);

// PNG through libpng. `withAlpha` writes RGBA (and wins over `channel`).
bool LoadPNG(CImage& image, CFile& stream, bool alphaOnly);
bool SavePNG(const CImage& image, CFile& stream, bool withAlpha, int channel);
bool SavePNG(const CImage& image, void*& block, int& size, bool withAlpha, int channel);

} // namespace CBitmapIO
