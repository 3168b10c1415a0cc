#include "game/screens/PuzzleMessageDlg.h"

CPuzzleMessageDlg::~CPuzzleMessageDlg()
{
    m_pRoot.Reset();
    m_pScaleList.Reset();
    m_pAlphaList.Reset();
    m_pScaleOut.Reset();
    m_pAlphaOut.Reset();
    m_pScaleIn.Reset();
    m_pAlphaIn.Reset();
}

CPuzzleMessageLettersDlg::~CPuzzleMessageLettersDlg() = default;

bool CPuzzleMessageLettersDlg::IsAnimationDone() const
{
    if (!m_pLetterRoot || m_pLetterRoot->GetRefCount() < 1)
        return true;
    return m_pLetterRoot->AreChildrenDone();
}
