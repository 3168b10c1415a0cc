#pragma once
// The story book's pager: a fading game dialog whose buttons turn the pages, go back to the menu,
// start play or finish the story; it records the pressed button for the story-book screen.

#include "game/screens/PuzzleDlg.h"

class CHistoryPagerDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }

    int m_nCommand = 0;
};
