#pragma once
// The editor state a place document keeps and writes back: the view (with the one thing the
// engine uses of it, the camera object), the snap settings and the rulers. The meanings of the
// editor values are the editor's; here they are stored only.
//
// View chunk 0xAAAA version 0x103: (version below 0x102: a discarded u32), i32 values A, B, C,
// u32 switches, u32 0, i32 values D to G, and from version 0x102 on f32 x3 camera position, f32
// field of view, f32 camera distance, f32 x4 camera rotation, u32 camera object ID; older versions
// end with two discarded u32 instead.
// Switches word: bit 4 switch 1, bits 5 and 6 set when switches 2 and 3 are off, bits 7 and 8
// switches 4 and 5, bits 9 to 13 set when switches 6 to 10 are off, bit 14 switch 11.
// Snap chunk 0xA1A1 version 0x102: i32 step, u32 switches (bits 0-6; version below 0x102: four
// bool8 for switches 1-4), i32 x4 values, u32 ruler count, ruler chunks 0x1515 version 0x101
// (u32 value, f32 position).

#include "engine/core/GeometryTypes.h"

#include <cstdint>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceDoc;
class CPlaceObject;

class CPlaceView
{
public:
    explicit CPlaceView(CPlaceDoc* document);

    // Reads the chunk, keeping the camera's ID for the document to resolve, or writes it.
    void Serialize(Engine::CArchive& archive);
    // The object of the kept camera ID: none for 0 or an object that is not a camera; an unknown ID
    // throws PlaceSDK::CPlaceException "Can't find object by ID : '%d'". The ID is forgotten.
    void ResolveCamera();

    CPlaceObject* GetCamera() const { return m_pCamera; }
    void SetCamera(CPlaceObject* camera) { m_pCamera = camera; }
    uint32_t GetCameraID() const { return m_nCameraID; }

    int32_t m_nValueA = -1;
    int32_t m_nValueB = 2;
    int32_t m_nValueC = 0;
    int32_t m_nValuesDG[4] = {0, 0, 0, 0};
    bool m_Switches[11] = {true, true, true, false, false, true, true, true, true, true, false};
    Engine::Geometry::CVector3 m_CameraPosition{0.0f, 0.0f, -100.0f};
    float m_fFieldOfView = 0.7853982f;
    float m_fCameraDistance = 100.0f;
    // x, y, z, w.
    float m_CameraRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Not stored.
    bool m_bFlag = true;
    float m_fZoom = 1.0f;
    Engine::Geometry::CVector2 m_Scroll;
    float m_fFocalFactor;

private:
    uint32_t GetSwitchesWord() const;
    void SetSwitchesWord(uint32_t word);

    CPlaceDoc* m_pDocument;
    CPlaceObject* m_pCamera = nullptr;
    uint32_t m_nCameraID = 0;
};

class CPlaceRuler
{
public:
    // The ruler chunk.
    void Serialize(Engine::CArchive& archive);

    uint32_t m_nValue = 0;
    float m_fPosition = 0.0f;
    // Not stored; rulers with it set are left out when writing.
    bool m_bTransient = false;
};

class CPlaceSnap
{
public:
    explicit CPlaceSnap(CPlaceDoc* document) : m_pDocument(document) {}
    ~CPlaceSnap();
    CPlaceSnap(const CPlaceSnap&) = delete;
    CPlaceSnap& operator=(const CPlaceSnap&) = delete;

    // Reading deletes the rulers first, then makes one per ruler chunk.
    void Serialize(Engine::CArchive& archive);

    CPlaceRuler* AddRuler();
    void DeleteRulers();
    const std::vector<CPlaceRuler*>& GetRulers() const { return m_Rulers; }

    int32_t m_nStep = 10;
    bool m_Switches[7] = {true, true, true, false, true, false, false};
    int32_t m_Values[4] = {50, 50, 0, 0};

private:
    std::vector<CPlaceRuler*> m_Rulers;
    CPlaceDoc* m_pDocument;
};

} // namespace PlaceSDK
