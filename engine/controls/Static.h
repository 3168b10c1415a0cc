#pragma once
// A picture with a text: the control shows the sprite of its place object (at a frame of its
// choice) and its text in its font and colour, aligned in its whole window by its style bits. It
// never takes the focus.

#include "engine/controls/BaseControl.h"

namespace Engine
{
namespace Controls
{

// Style bits of the low word.
constexpr uint32_t STATIC_TOP = 0x1;
constexpr uint32_t STATIC_BOTTOM = 0x2;
constexpr uint32_t STATIC_LEFT = 0x4;
constexpr uint32_t STATIC_RIGHT = 0x8;
constexpr uint32_t STATIC_WORDWRAP = 0x10;
// Justified lines (spread over the width when they wrap), not centred ones.
constexpr uint32_t STATIC_MIDDLE = 0x20;

class CStatic : public CBaseControl
{
public:
    static constexpr uint32_t DEFAULT_STYLE = STYLE_CHILD | STYLE_VISIBLE;

    CStatic();

    // The base keywords, then "middle", "top", "left", "right", "bottom" and "wordwrap".
    void ReadStyle() override;
    // The picture, then the text.
    void Draw(CControlsDrawContext& context) override;
    // A static has no frame: its client area is its whole window.
    void AdjustWindowRect(Geometry::CRect&) override {}
    // Refuses the focus; everything else as the base.
    bool OnEvent(CControlEvent& event) override;

    // The text renderer's layout flags of a style word.
    static uint32_t GetTextLayout(uint32_t style);
    // The frame a picture of `frameCount` frames shows: m_nFrame, the last frame when m_nFrame is
    // beyond it, -1 (leave the picture's frame) when m_nFrame is negative.
    int GetPictureFrame(int frameCount) const;

    uint32_t m_dwTextColor;
    int m_nFrame;
};

} // namespace Controls
} // namespace Engine
