// Texture formats: the names and conversions of CTextureFormat, and the format list of CGraphics
// with the choice of a format for a bitmap.
#include "engine/graphics/TextureFormat.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/PixelConverter.h"

namespace Engine
{
namespace Graphics
{

namespace
{
// Columns of the log table.
constexpr int LOG_COLUMNS = 4;

// The best candidates of the last two steps of the choice: the format with the fewest alpha bits
// (the first one, replaced by any with fewer) and the one with the most (a format that does not
// replace the first candidate takes this place when it is empty or beaten).
struct SAlphaCandidates
{
    int least = -1;
    int most = -1;

    void Offer(int index, unsigned alpha, const std::vector<ref_ptr<CTextureFormat>>& formats)
    {
        if (least < 0 || alpha < Alpha(formats, least))
        {
            least = index;
            return;
        }
        if (most < 0 || alpha > Alpha(formats, most))
            most = index;
    }

    static unsigned Alpha(const std::vector<ref_ptr<CTextureFormat>>& formats, int index)
    {
        return static_cast<unsigned>(formats[static_cast<size_t>(index)]->GetPixelFormat().m_nAlphaBits);
    }
};
} // namespace

CString CTextureFormat::GetName() const
{
    switch (m_Format.m_nCompression)
    {
    case PIXEL_COMPRESSION_DXT:
        return CString::Format("DXT%d", m_Format.m_nDXTVariant + 1);
    case PIXEL_COMPRESSION_PVRTC:
        return CString::Format("PVRTC%d", m_Format.m_nPVRTC4Bits ? 4 : 2);
    case PIXEL_COMPRESSION_NONE:
        return CString::Format("R%dG%dB%dA%d", m_Format.m_nRedBits, m_Format.m_nGreenBits, m_Format.m_nBlueBits,
                               m_Format.m_nAlphaBits);
    default:
        return CString();
    }
}

void CTextureFormat::ConvertPixels(int width, int height, const CPixelFormat& sourceFormat, const void* source,
                                   int sourcePitch, void* target, int targetPitch, int colourDither,
                                   int alphaDither) const
{
    Graphics::ConvertPixels(width, height, sourceFormat, source, sourcePitch, m_Format, target, targetPitch,
                            colourDither, alphaDither);
}

unsigned CTextureFormat::GetTotalBits() const
{
    return static_cast<unsigned>(m_Format.m_nRedBits) + static_cast<unsigned>(m_Format.m_nGreenBits) +
           static_cast<unsigned>(m_Format.m_nBlueBits) + static_cast<unsigned>(m_Format.m_nAlphaBits);
}

void CGraphics::AddTextureFormat(const ref_ptr<CTextureFormat>& format)
{
    m_TextureFormats.push_back(format);
}

void CGraphics::ClearTextureFormats()
{
    m_TextureFormats.clear();
}

ref_ptr<CTextureFormat> CGraphics::GetTextureFormat(int index) const
{
    if (index < 0 || index >= GetTextureFormatCount())
        return nullptr;
    return m_TextureFormats[static_cast<size_t>(index)];
}

int CGraphics::ChooseTextureFormat(const CPixelFormat& wanted, int bits, int alphaBits) const
{
    if (m_TextureFormats.empty())
        throw CException("CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
    const int count = GetTextureFormatCount();
    auto format = [this](int index) -> const CTextureFormat& { return *m_TextureFormats[static_cast<size_t>(index)]; };

    // A compressed bitmap keeps its compression when the device has it.
    if (wanted.m_nCompression == PIXEL_COMPRESSION_DXT || wanted.m_nCompression == PIXEL_COMPRESSION_PVRTC)
    {
        for (int i = 0; i < count; ++i)
        {
            const CPixelFormat& candidate = format(i).GetPixelFormat();
            if (candidate.m_nCompression != wanted.m_nCompression)
                continue;
            if (wanted.m_nCompression == PIXEL_COMPRESSION_DXT && candidate.m_nDXTVariant == wanted.m_nDXTVariant)
                return i;
            if (wanted.m_nCompression == PIXEL_COMPRESSION_PVRTC &&
                (candidate.m_nPVRTC4Bits != 0) == (wanted.m_nPVRTC4Bits != 0))
                return i;
        }
    }

    const unsigned alpha = static_cast<unsigned>(alphaBits < 0 ? 8 : alphaBits);
    auto uncompressed = [&](int index) { return format(index).GetPixelFormat().m_nCompression == PIXEL_COMPRESSION_NONE; };
    auto alphaOf = [&](int index) { return static_cast<unsigned>(format(index).GetPixelFormat().m_nAlphaBits); };

    // A format of the presentation's depth with exactly the alpha wanted, or more of it.
    if (static_cast<unsigned>(bits) < 17)
    {
        for (int i = 0; i < count; ++i)
            if (uncompressed(i) && format(i).GetTotalBits() < 17 && alphaOf(i) == alpha)
                return i;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (uncompressed(i) && format(i).GetTotalBits() > 16 && alphaOf(i) == alpha)
                return i;
        for (int i = 0; i < count; ++i)
            if (uncompressed(i) && format(i).GetTotalBits() > 16 && alphaOf(i) > alpha)
                return i;
    }

    // Any format of 16 bits or more: the least alpha for an opaque texture, else the most.
    SAlphaCandidates deep;
    for (int i = 0; i < count; ++i)
        if (uncompressed(i) && format(i).GetTotalBits() >= 16)
            deep.Offer(i, alphaOf(i), m_TextureFormats);
    if (alpha == 0 && deep.least >= 0)
        return deep.least;
    if (alpha != 0 && deep.most >= 0)
        return deep.most;

    // Smaller formats alike; the first format as a last resort.
    SAlphaCandidates shallow;
    for (int i = 0; i < count; ++i)
        if (uncompressed(i) && format(i).GetTotalBits() < 16)
            shallow.Offer(i, alphaOf(i), m_TextureFormats);
    if (alpha == 0 || shallow.most < 0)
        return shallow.least >= 0 ? shallow.least : 0;
    return shallow.most;
}

void CGraphics::LogTextureFormats() const
{
    CLog& log = CLog::GetInstance();
    log.BeginSection("AvailableTextureFormats");
    const int count = GetTextureFormatCount();
    const int rows = (count + LOG_COLUMNS - 1) / LOG_COLUMNS;
    for (int row = 0; row < rows; ++row)
    {
        CString line;
        for (int column = 0; column < LOG_COLUMNS; ++column)
        {
            const int index = row + column * rows;
            if (index >= count)
                break;
            if (column > 0)
                line += " ";
            line += CString::Format("%10s ", m_TextureFormats[static_cast<size_t>(index)]->GetName().GetString());
        }
        log.WriteLine("%s", line.GetString());
    }
    log.EndSection();
}

} // namespace Graphics
} // namespace Engine
