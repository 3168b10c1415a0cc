#pragma once
// Camera objects (kind 7): a projection (aspect, distance, focal factor, field of view) and the
// layers it renders. Cameras start with flip Y set.
//
// Camera block, chunk 0xCAAA version 0x102: i32 aspect numerator, i32 denominator (reduced when
// read), u32 switches (bit 0 set when switch 1 is off, 1 when switch 2 is off, 2 switch 3, 3 set
// when switch 4 is off, 4 switch 5), then from version 0x101 on f32 distance, focal factor and
// field of view; then chunk 0xCAAD version 0x100: u32 count and that many layer IDs. Chunks older
// than 0x102 hold flip Y inverted. The layers are looked up after the scene is read
// (ResolveReferences).

#include "placesdk/PlaceObject.h"

#include <vector>

namespace PlaceSDK
{

class CPlaceCameraObject : public CPlaceObject
{
public:
    explicit CPlaceCameraObject(CPlaceDoc* document);

    // Throws PlaceSDK::CPlaceException "Invalid camera chunk" / "Invalid camera layers chunk" for
    // other chunk ids.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // ResolveLayers.
    void ResolveReferences() override { ResolveLayers(); }
    const char* GetAnimatableClassName() const override { return "CAniCameraObject"; }
    // The layers of the IDs read: 0 gives no layer, an unknown ID throws PlaceSDK::CPlaceException
    // "Can't find layer by ID : '%d'". The IDs are forgotten afterwards.
    void ResolveLayers();

    // Stores the aspect reduced by the greatest common divisor of the two (the numerator keeping
    // its sign); 0:0 has none and is kept as it is.
    void SetAspect(int32_t numerator, int32_t denominator);
    int32_t GetAspectNumerator() const { return m_nAspectNumerator; }
    int32_t GetAspectDenominator() const { return m_nAspectDenominator; }

    // Takes the layer out of the list (every entry of it).
    void RemoveLayer(const CPlaceLayer* layer);
    std::vector<CPlaceLayer*>& GetLayers() { return m_Layers; }
    const std::vector<uint32_t>& GetLayerIDs() const { return m_LayerIDs; }

    float m_fDistance = 100.0f;
    float m_fFocalFactor;
    float m_fFieldOfView;
    bool m_Switches[5] = {true, true, false, true, false};

private:
    std::vector<CPlaceLayer*> m_Layers;
    std::vector<uint32_t> m_LayerIDs;
    int32_t m_nAspectNumerator = 4;
    int32_t m_nAspectDenominator = 3;
};

} // namespace PlaceSDK
