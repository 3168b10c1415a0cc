#pragma once
// The two message dialogs that the play screen shows over the field: CPuzzleMessageDlg, a picture
// that pops up, stays and shrinks away, and CPuzzleMessageLettersDlg, a localized word whose
// letters fly in one after another. Neither fades like CPuzzleDlg nor takes commands; their owner
// asks IsAnimationDone. The animation itself (Update, Draw) comes with the level dialogs.

#include "engine/controls/Dialog.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/scene/OneTimeCurves.h"
#include "game/field/FieldDialogs.h"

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

class CPuzzleMessageLettersDlg : public CPuzzleMessageDlg, public IFieldLettersDialog
{
public:
    CPuzzleMessageLettersDlg() = default;
    ~CPuzzleMessageLettersDlg() override;

    // True without a live root span, or when every letter list under it has run past its end.
    bool IsAnimationDone() const override;
    // The word's locale identifier (m_sTextId).
    void SetLettersText(const char* textId) override { m_sTextId = textId; }

    // The letters' ease curves (owned) and one curve list per letter.
    std::vector<CCurveRef> m_Curves;
    std::vector<CCurveListRef> m_LetterLists;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pLetterRoot;
    // Used by the win and lose dialogs only; the constructor leaves it unset.
    Engine::Graphics::PlaceFile::CPlaceLayer* m_pLayer = nullptr;
    // The locale identifier of the word.
    Engine::CString m_sTextId;
};
