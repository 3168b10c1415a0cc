/*
 * Moves the key records field by field: the shared IKey part first, then each kind's floats and,
 * for Bezier keys, the two handle types as 32-bit words. A 12-byte IKey part plus one float gives
 * the 16 bytes of the linear and bool keys; five floats and two words more give 40.
 */
#include "engine/scene/FloatKeys.h"

#include "engine/core/Archive.h"

namespace Engine
{
namespace Scene
{

namespace
{
void SerializeFloat(CArchive& archive, float& value)
{
    if (archive.IsStoring())
        archive.WriteFloat(value);
    else
        value = archive.ReadFloat();
}

// The signed handle type travels as an unsigned word through the cast and is cast back on reading.
void SerializeInt(CArchive& archive, int32_t& value)
{
    if (archive.IsStoring())
        archive.WriteDWord(static_cast<uint32_t>(value));
    else
        value = static_cast<int32_t>(archive.ReadDWord());
}
} // namespace

void ILinFloatKey::Serialize(CArchive& archive)
{
    IKey::Serialize(archive);
    SerializeFloat(archive, m_fValue);
}

void IBoolFloatKey::Serialize(CArchive& archive)
{
    IKey::Serialize(archive);
    SerializeFloat(archive, m_fValue);
}

// The file order (value, in tangent, in length, out tangent, out length, in type, out type)
// differs from the order of the members and must stay as it is for files to read back.
void IBezFloatKey::Serialize(CArchive& archive)
{
    IKey::Serialize(archive);
    SerializeFloat(archive, m_fValue);
    SerializeFloat(archive, m_fInTangent);
    SerializeFloat(archive, m_fInLength);
    SerializeFloat(archive, m_fOutTangent);
    SerializeFloat(archive, m_fOutLength);
    SerializeInt(archive, m_nInType);
    SerializeInt(archive, m_nOutType);
}

} // namespace Scene
} // namespace Engine
