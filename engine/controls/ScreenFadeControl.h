#pragma once
// A black overlay over the whole screen whose alpha follows a fade amount running between 0 and 1
// over a duration; owners start and stop runs through m_nCommand, and the finished handlers run
// when a run reaches its end.

#include "engine/controls/BaseControl.h"

namespace Engine
{
namespace Controls
{

// Commands of m_nCommand, taken at the next Update.
constexpr int FADE_COMMAND_NONE = 0;
constexpr int FADE_COMMAND_TOWARD_ZERO = 1;
constexpr int FADE_COMMAND_TOWARD_ONE = 2;
constexpr int FADE_COMMAND_STOP = 3;

class CScreenFadeControl : public CBaseControl
{
public:
    static constexpr uint32_t DEFAULT_STYLE = STYLE_VISIBLE | STYLE_UNCLIPPEDHIT;
    // Below this overlay alpha nothing is drawn.
    static constexpr float MIN_VISIBLE_ALPHA = 0.001f;

    CScreenFadeControl();
    ~CScreenFadeControl() override;

    // The float properties "fade_amount", "fade_duration", "fade_in_alpha" and "fade_out_alpha" of
    // the place object that it carries; the style keywords are not read (the style given to Create
    // stays).
    void ReadStyle() override;
    void Update(double time, double elapsed) override;
    void Draw(CControlsDrawContext& context) override;
    // The eased amount; the base answers the amount unchanged.
    virtual float GetFadeCurve(float amount) { return amount; }

    // The overlay alpha of the current amount.
    float GetOverlayAlpha();
    bool IsRunning() const { return m_bRunning != 0; }

    double m_dFadeAmount;
    float m_fFadeDuration;
    float m_fFadeOutAlpha;
    float m_fFadeInAlpha;
    int m_bTowardOne;
    int m_nCommand;
    int m_bRunning;
    CControlEventHandlers m_FinishedHandlers;

private:
    void Finish(double end);
};

} // namespace Controls
} // namespace Engine
