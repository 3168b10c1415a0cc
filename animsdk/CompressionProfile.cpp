/*
 * Reads and writes one compression profile record and supplies the defaults of a new profile.
 * Writing always produces the current chunk with every field. Reading takes either the old
 * six-word form, which loads only the id, the two sizes, the alpha bits and the two methods, or
 * the current chunk, whose fields are gated by its version. Two stored fields are encoded: the
 * alpha threshold is offset by one, and the second of the three flags is stored inverted.
 */
#include "animsdk/CompressionProfile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "animsdk/SprFormat.h"

namespace AnimSDK
{

namespace
{
// Used when a stored threshold of 0 marks it as absent.
constexpr int32_t DEFAULT_ALPHA_THRESHOLD = 128;
// Bits of the stored word of the three flags; the second is stored inverted.
constexpr uint32_t FLAG_FIRST = 1;
constexpr uint32_t FLAG_SECOND_CLEAR = 2;
constexpr uint32_t FLAG_THIRD = 4;
} // namespace

// A new profile takes the first profile id and 512 for both sizes.
CCompressionProfile::CCompressionProfile()
    : m_nID(SprFormat::FIRST_PROFILE_ID), m_nImageMethod(IMAGE_METHOD_JPEG_2), m_nAlphaMethod(ALPHA_METHOD_JPEG),
      m_nImageQuality(75), m_nAlphaQuality(75), m_nDXTVariant(0), m_nPVRTC4Bits(0), m_nFormatCode(0), m_nAlphaBits(8),
      m_nAlphaThreshold(DEFAULT_ALPHA_THRESHOLD), m_bFlag(false), m_Name("Default Profile"), m_nFirstSize(512),
      m_nSecondSize(512), m_bFirstFlag(false), m_bSecondFlag(true), m_bThirdFlag(false), m_nColourDither(1),
      m_nAlphaDither(0)
{
}

void CCompressionProfile::Serialize(Engine::CArchive& archive)
{
    using namespace SprFormat;
    if (archive.IsStoring())
    {
        // The current chunk is always written, with every version-gated field present.
        archive.BeginChunk(PROFILE_CHUNK_ID, PROFILE_CHUNK_VERSION);
        archive.WriteString(m_Name);
        archive.WriteDWord(static_cast<uint32_t>(m_nFirstSize));
        archive.WriteDWord(static_cast<uint32_t>(m_nSecondSize));
        archive.WriteDWord(static_cast<uint32_t>(m_nImageMethod));
        archive.WriteDWord(static_cast<uint32_t>(m_nAlphaMethod));
        archive.WriteDWord(static_cast<uint32_t>(m_nImageQuality));
        archive.WriteDWord(static_cast<uint32_t>(m_nAlphaQuality));
        archive.WriteDWord(static_cast<uint32_t>(m_nDXTVariant));
        archive.WriteDWord(static_cast<uint32_t>(m_nPVRTC4Bits));
        archive.WriteWord(static_cast<uint16_t>(m_nAlphaBits));
        // Stored one higher so that 0 can mean absent: a threshold of 128 is written as 129.
        archive.WriteWord(static_cast<uint16_t>(m_nAlphaThreshold + 1));
        archive.WriteBool(m_bFlag);
        archive.WriteDWord(static_cast<uint32_t>(m_nColourDither));
        archive.WriteDWord(static_cast<uint32_t>(m_nAlphaDither));
        archive.WriteDWord(static_cast<uint32_t>(m_nFormatCode));
        // With the defaults false, true, false the word written is 0, so a zero word reads back as
        // those defaults.
        archive.WriteDWord((m_bFirstFlag ? FLAG_FIRST : 0) | (m_bSecondFlag ? 0 : FLAG_SECOND_CLEAR) |
                           (m_bThirdFlag ? FLAG_THIRD : 0));
        archive.EndChunk();
        return;
    }

    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID == PROFILE_OLD_CHUNK_ID)
    {
        // The old form stores the two sizes the other way round.
        m_nID = static_cast<int32_t>(archive.ReadDWord());
        m_nSecondSize = static_cast<int32_t>(archive.ReadDWord());
        m_nFirstSize = static_cast<int32_t>(archive.ReadDWord());
        // The old form stores the alpha bits as a full word, where the current form uses a 16-bit
        // word.
        m_nAlphaBits = static_cast<int32_t>(archive.ReadDWord());
        m_nImageMethod = static_cast<int32_t>(archive.ReadDWord());
        m_nAlphaMethod = static_cast<int32_t>(archive.ReadDWord());
        // Returning here skips the flag reset below, so the old form keeps the flags' earlier
        // values.
        return;
    }
    if (header.m_nID != PROFILE_CHUNK_ID)
        throw Engine::CException("File Format not Supported");

    const uint32_t version = header.m_nVersion;
    // Reset first so that records older than PROFILE_VERSION_FLAGS come out with the defaults.
    m_bFirstFlag = false;
    m_bSecondFlag = true;
    m_bThirdFlag = false;
    if (version >= PROFILE_VERSION_NAME)
        archive.ReadString(m_Name);
    m_nFirstSize = static_cast<int32_t>(archive.ReadDWord());
    m_nSecondSize = static_cast<int32_t>(archive.ReadDWord());
    m_nImageMethod = static_cast<int32_t>(archive.ReadDWord());
    // Methods 10 to 14 collapse to 10; for example 12 reads back as IMAGE_METHOD_DDS.
    if (m_nImageMethod >= IMAGE_METHOD_DDS && m_nImageMethod <= IMAGE_METHOD_DDS_LAST)
        m_nImageMethod = IMAGE_METHOD_DDS;
    m_nAlphaMethod = static_cast<int32_t>(archive.ReadDWord());
    m_nImageQuality = static_cast<int32_t>(archive.ReadDWord());
    m_nAlphaQuality = static_cast<int32_t>(archive.ReadDWord());
    m_nDXTVariant = static_cast<int32_t>(archive.ReadDWord());
    if (version >= PROFILE_VERSION_PVRTC)
        m_nPVRTC4Bits = static_cast<int32_t>(archive.ReadDWord());
    m_nAlphaBits = archive.ReadWord();
    const uint16_t threshold = archive.ReadWord();
    // A stored 129 gives 128, and a stored 0 gives the default 128.
    m_nAlphaThreshold = threshold == 0 ? DEFAULT_ALPHA_THRESHOLD : threshold - 1;
    m_bFlag = archive.ReadBool();
    if (version >= PROFILE_VERSION_DITHER)
    {
        m_nColourDither = static_cast<int32_t>(archive.ReadDWord());
        m_nAlphaDither = static_cast<int32_t>(archive.ReadDWord());
        // The format code sits inside the dither gate, after the two dither modes, matching the
        // write order.
        m_nFormatCode = static_cast<int32_t>(archive.ReadDWord());
    }
    if (version >= PROFILE_VERSION_FLAGS)
    {
        const uint32_t flags = archive.ReadDWord();
        m_bFirstFlag = (flags & FLAG_FIRST) != 0;
        // Inverted bit: clear means true.
        m_bSecondFlag = (flags & FLAG_SECOND_CLEAR) == 0;
        m_bThirdFlag = (flags & FLAG_THIRD) != 0;
    }
}

} // namespace AnimSDK
