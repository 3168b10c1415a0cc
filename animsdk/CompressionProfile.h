#pragma once
// A named set of packing choices for the bitmaps of a sprite library: how the image pack and the
// alpha pack of a bitmap are encoded (AnimBitmap.h), which pixel format, dithering and alpha bits
// the texture is made with. A document owns its profiles; bitmaps point to one.

#include "engine/core/String.h"

#include <cstdint>

namespace Engine
{
class CArchive;
}

namespace AnimSDK
{

// Image pack encodings.
enum EImageMethod
{
    IMAGE_METHOD_TGA = 1,
    IMAGE_METHOD_JPEG = 2,
    IMAGE_METHOD_PNG_COLOUR = 3,
    IMAGE_METHOD_TGA_2 = 4,
    IMAGE_METHOD_JPEG_2 = 5,
    IMAGE_METHOD_PNG_ALPHA = 6,
    IMAGE_METHOD_DDS = 10,
    // Old files number the DXT variants as methods 10 to 14; they read back as 10.
    IMAGE_METHOD_DDS_LAST = 14,
    IMAGE_METHOD_JPEG2000 = 15,
    IMAGE_METHOD_QIMG = 17,
    IMAGE_METHOD_PVR = 18,
};

// Alpha pack encodings.
enum EAlphaMethod
{
    ALPHA_METHOD_NONE = 0,
    ALPHA_METHOD_PNG = 7,
    ALPHA_METHOD_JPEG = 8,
    ALPHA_METHOD_PNG_2 = 9,
    ALPHA_METHOD_JPEG2000 = 16,
};

class CCompressionProfile
{
public:
    // The defaults of a new profile.
    CCompressionProfile();

    // Writes the current record (chunk 0x1001, version 0x1019) or reads either record form into
    // this profile. Reading throws Engine::CException "File Format not Supported" for another
    // chunk id; fields an older record lacks keep their values, except the three stored flags,
    // which become false, true, false first.
    void Serialize(Engine::CArchive& archive);

    int32_t m_nID;
    int32_t m_nImageMethod;
    int32_t m_nAlphaMethod;
    // JPEG quality, or the JPEG 2000 rate.
    int32_t m_nImageQuality;
    int32_t m_nAlphaQuality;
    // 0 DXT1 to 4 DXT5, for the DDS method.
    int32_t m_nDXTVariant;
    // Non-zero: 4 bits per pixel, else 2, for the PVR method.
    int32_t m_nPVRTC4Bits;
    // Target pixel format of the QIMG method (the codes of GetPixelFormatByType).
    int32_t m_nFormatCode;
    // Bits of alpha kept in the alpha pack; also asked of the driver texture.
    int32_t m_nAlphaBits;
    // DXT1: alpha at or above it becomes 255, below it 0.
    int32_t m_nAlphaThreshold;
    // Stored only.
    bool m_bFlag;
    Engine::CString m_Name;
    // Stored only.
    int32_t m_nFirstSize;
    int32_t m_nSecondSize;
    bool m_bFirstFlag;
    bool m_bSecondFlag;
    bool m_bThirdFlag;
    // Dithering modes of the pixel converter (0 none, 1 and 2 two patterns).
    int32_t m_nColourDither;
    int32_t m_nAlphaDither;
};

} // namespace AnimSDK
