#pragma once
// The two message dialogs that the play screen shows over the field: CPuzzleMessageDlg, a picture
// that pops up, stays and shrinks away, and CPuzzleMessageLettersDlg, a localized word whose
// letters fly in one after another. Neither fades like CPuzzleDlg nor takes commands; their owner
// asks IsAnimationDone. Positions are those of the game's 800 x 600 screen: the letters fly in from
// a circle of radius 300 around its centre (400, 300).

#include "engine/controls/Dialog.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/scene/OneTimeCurves.h"

#include <vector>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{
class CPlaceLayer;
}
} // namespace Graphics
} // namespace Engine

class CPuzzleMessageDlg : public Engine::Controls::CDialog
{
public:
    typedef Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> CCurveRef;
    typedef Engine::ref_ptr<Engine::KeyFramer::COneTimeCurveList<float>> CCurveListRef;

    CPuzzleMessageDlg() = default;
    // Releases the seven references in reverse order.
    ~CPuzzleMessageDlg() override;

    // The first tick builds the root span with the two curve lists (grow and fade in over 0.5 s,
    // shrink and fade out from 1.4 s to 1.9 s); every tick reads the scale and opacity and then
    // advances the root, so the values lag one tick.
    void Update(double time, double elapsed) override;
    // The picture of a sprite object centred on the object at the scale and opacity; the children.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

    CCurveRef m_pAlphaIn;
    CCurveRef m_pScaleIn;
    CCurveRef m_pAlphaOut;
    CCurveRef m_pScaleOut;
    CCurveListRef m_pAlphaList;
    CCurveListRef m_pScaleList;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pRoot;
    float m_fAlpha = 0.0f;
    float m_fScale = 0.0f;
};

class CPuzzleMessageLettersDlg : public CPuzzleMessageDlg
{
public:
    CPuzzleMessageLettersDlg() = default;
    ~CPuzzleMessageLettersDlg() override;

    // True without a live root span, or when every letter list under it has run past its end.
    bool IsAnimationDone() const;

    // The first tick looks the word up (a missing identifier throws) and builds one curve list of
    // five curves per letter, each letter 0.03 s after the one before; every tick advances the root.
    void Update(double time, double elapsed) override;
    // The letters on their way from the circle to the centred line, then the children.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

    // The centre of the game's screen and the radius of the circle the letters come from.
    static constexpr float SCREEN_CENTER_X = 400.0f;
    static constexpr float SCREEN_CENTER_Y = 300.0f;
    static constexpr float CIRCLE_RADIUS = 300.0f;

    // The letters' ease curves (owned) and one curve list per letter.
    std::vector<CCurveRef> m_Curves;
    std::vector<CCurveListRef> m_LetterLists;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pLetterRoot;
    // Used by the win and lose dialogs only; the constructor leaves it unset.
    Engine::Graphics::PlaceFile::CPlaceLayer* m_pLayer = nullptr;
    // The locale identifier of the word.
    Engine::CString m_sTextId;

protected:
    // One ease curve of a list: from, to, offset, duration, acceleration and deceleration.
    struct SCurveSpec
    {
        float m_fFrom;
        float m_fTo;
        double m_fOffset;
        double m_fDuration;
        double m_fAcceleration;
        double m_fDeceleration;
    };

    // The root span of a first tick: endless from `time`, advanced once.
    void StartLetterRoot(double time, double elapsed);
    // A curve list under the root with its curves, kept in m_LetterLists and m_Curves.
    void AddLetterList(const SCurveSpec* curves, size_t count);
    // The value of list i's current curve, 0 without one.
    float GetListValue(size_t i) const;
    // The root's elapsed time (current minus start).
    double GetElapsed() const;
    // The word of the identifier in the active locale.
    const Engine::CWideString& LookUpWord(const Engine::CString& id) const;
    // The smaller of the rising and the falling opacity, clamped to 0 .. 1.
    static float FlightAlpha(double rising, double falling);
};
