// The letter message's completion as its owner polls it: done without a root span, not done while
// a letter list runs, done once every list has passed its end.
#include "game/screens/PuzzleMessageDlg.h"

#include <gtest/gtest.h>

namespace
{

using Engine::ref_ptr;
using Engine::KeyFramer::CEndlessTimeSpan;
using Engine::KeyFramer::COneTimeCurveList;
using Engine::KeyFramer::COneTimeEasyCurve;

TEST(LetterMessage, IsDoneWithoutARootAndOnceEveryLetterListHasEnded)
{
    ref_ptr<CPuzzleMessageLettersDlg> message = new CPuzzleMessageLettersDlg();
    EXPECT_TRUE(message->IsAnimationDone());
    EXPECT_EQ(message->m_pLayer, nullptr);
    EXPECT_TRUE(message->m_sTextId.IsEmpty());

    message->m_pLetterRoot = new CEndlessTimeSpan(nullptr, 0.0);
    // A root without letters (an empty word) is done at once.
    EXPECT_TRUE(message->IsAnimationDone());
    for (int letter = 0; letter < 2; ++letter)
    {
        ref_ptr<COneTimeCurveList<float>> list = new COneTimeCurveList<float>(message->m_pLetterRoot.Get(), 0.0);
        message->m_LetterLists.push_back(list);
        message->m_Curves.push_back(new COneTimeEasyCurve<float>(list.Get(), 0.0f, 1.0f, 0.5 * letter, 1.0, 1.0, 1.0));
    }
    const struct
    {
        double m_fTime;
        bool m_bDone;
    } ticks[] = {{0.5, false}, {1.2, false}, {1.5, false}, {1.6, true}};
    for (const auto& tick : ticks)
    {
        message->m_pLetterRoot->Update(tick.m_fTime, 0.1);
        EXPECT_EQ(message->IsAnimationDone(), tick.m_bDone) << tick.m_fTime;
    }
}

} // namespace
