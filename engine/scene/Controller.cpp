/*
 * Default behaviour for every controller. It archives the out-of-range types and answers the
 * editing queries neutrally: no ease or multiplier curves, a multiplier of 1, an unchanged edit
 * time and an empty time range. The value type is found through the class directory.
 */
#include "engine/scene/Controller.h"

#include "engine/core/Archive.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"

#include <typeinfo>

namespace Engine
{
namespace Scene
{

namespace
{
constexpr uint32_t CHUNK_CONTROLLER = 0x1080;
constexpr uint32_t CONTROLLER_VERSION = 1;
} // namespace

CController::CController() {}

CString CController::GetName() const
{
    return CString("Controller");
}

bool CController::Serialize(CArchive& archive, uint32_t version)
{
    if (!CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_CONTROLLER, CONTROLLER_VERSION);
        // The chunk is written with CONTROLLER_VERSION; loading reads the header but uses only its
        // ID.
        archive.WriteDWord(static_cast<uint32_t>(m_nORTBefore));
        archive.WriteDWord(static_cast<uint32_t>(m_nORTAfter));
        archive.EndChunk();
        return true;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // Any other chunk here means the archive does not match this class, and it is refused with the
    // integer 1.
    if (header.m_nID != CHUNK_CONTROLLER)
        throw 1;
    m_nORTBefore = static_cast<int32_t>(archive.ReadDWord());
    m_nORTAfter = static_cast<int32_t>(archive.ReadDWord());
    return true;
}

bool CController::IsReplaceable() const
{
    return false;
}

bool CController::IsKeyable() const
{
    return false;
}

double CController::MapEditTime(double time, bool) const
{
    return time;
}

void CController::AddEaseCurve(CController*) {}

int CController::GetEaseCurveCount() const
{
    return 0;
}

void CController::DeleteEaseCurve(int) {}

double CController::GetMultiplier(double) const
{
    return 1.0;
}

void CController::AddMultCurve(CController*) {}

int CController::GetMultCurveCount() const
{
    return 0;
}

void CController::DeleteMultCurve(int) {}

Reflection::CTypeInfo* CController::GetValueType() const
{
    // typeid of *this gives the most derived class, so that class's value-type attribute is used;
    // a class without one throws CException from the directory.
    return CClassDir::GetValueTypeOfController(Reflection::TypeOf(typeid(*this)));
}

STimeRange CController::GetTimeRange(int) const
{
    return STimeRange{EMPTY_TIME, EMPTY_TIME};
}

void CController::SetORT(int type, int side)
{
    if (side == ORT_BEFORE)
        m_nORTBefore = type;
    else if (side == ORT_AFTER)
        m_nORTAfter = type;
}

int CController::GetORT(int side) const
{
    if (side == ORT_BEFORE)
        return m_nORTBefore;
    if (side == ORT_AFTER)
        return m_nORTAfter;
    return -1;
}

} // namespace Scene
} // namespace Engine
