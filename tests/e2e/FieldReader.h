#pragma once
// What a player reads off the play screen, for the flows that play the shipped levels by input:
// the figure in each visible cell, told by the colour at the cell's middle against the colours the
// level's figure kinds are drawn in (data/game/spr/figures.txt), and the ground left on the cells
// that had it; a swap that lines up three, chosen like a player who aims at the ground that holds
// the walker; and an open tip's bubble with its OK.

#include "tests/e2e/FlowHarness.h"
#include "tests/support/SwapSearch.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace E2E
{

// A swap of two neighbouring cells with what its runs clear (the move search the recording
// player shares).
typedef Tests::SSwapChoice SSwap;

class CFieldReader
{
public:
    // The level `pack`-`level` (both from 1) of the data set's sources under `source`
    // (data/game): its board, its figure kinds and their colours. Throws std::runtime_error when a
    // source lacks what it needs.
    CFieldReader(const std::string& source, int pack, int level);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // Reads a capture: finds where the field lies on the logical screen (the placing under which
    // most cells show a figure's colour; the last one, moved onto the figures' middles as the
    // view glides, while it still holds) and the kind in each cell (-1: none seen, covered or
    // moving), then which ground cells still show ground. False when too few cells show a figure.
    bool Read(const CScreenShot& shot);
    int Kind(int x, int y) const { return m_Kinds[size_t(y * m_nWidth + x)]; }
    // The cell's ground ("locks" of the board's legend) has not been cleared, as last read.
    bool HasGround(int x, int y) const { return m_Ground[size_t(y * m_nWidth + x)]; }
    // The middle of a cell on the logical screen, as last read.
    int CentreX(int x) const { return m_nLeft + x * m_nCellW + m_nCellW / 2; }
    int CentreY(int y) const { return m_nTop + y * m_nCellH + m_nCellH / 2; }
    // The kinds as text, a row a line ('.' for none), and the ground left ('#'), for a report.
    std::string Text() const;

    // What a player aims at: the ground on the walker's way (the board's way from its start) that
    // is left, the first such cell holding her up; any ground when the level must be cleared.
    Tests::SSwapWishes Wishes() const;
    // The swaps of neighbouring seen figures that line up three or more, best first.
    std::vector<SSwap> Swaps() const;
    // The swap to make: the best one not yet tried on a field that read the same (a swap that
    // did not happen leaves the field as it was), all of them again once each has been. When the
    // figures seen make none, the swap the game's move hint shows, as a player who sees none
    // takes it (the game's move may run through figures the reading cannot tell: frozen in ice,
    // under the walker); false when neither shows.
    bool ChooseSwap(SSwap& swap);
    // The last swap chosen is the one the game's hint showed.
    bool ChoseHint() const { return m_bChoseHint; }

    // An open tip: the bubble (rows of its face's colour from spr/game.txt, wider than any cell),
    // its columns scanned from the bottom up, from the middle outwards, for its button (the first
    // run of other colours taller than a rim); false when no bubble shows.
    bool FindTipButton(const CScreenShot& shot, int& x, int& y) const;

private:
    int Classify(const CScreenShot& shot, int cx, int cy) const;
    // How many of the board's cells show a figure under the placing at (left, top).
    int CountFigures(const CScreenShot& shot, int left, int top) const;
    // Moves the placing onto the middles of the figures seen.
    void Centre(const CScreenShot& shot);
    void ReadGround(const CScreenShot& shot);
    // Which cells show the move hint's halo.
    void ReadHint(const CScreenShot& shot);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCellW = 40;
    int m_nCellH = 30;
    int m_nLeft = 0;
    int m_nTop = 0;
    bool m_bPlaced = false;
    bool m_bNeedClear = false;
    std::vector<uint32_t> m_Colours; // by kind
    std::vector<uint32_t> m_TipFaces;
    std::vector<uint32_t> m_HintHalos; // the edges of the kinds' "_h" sprites
    std::vector<int> m_Kinds;        // by cell
    std::vector<bool> m_Field;       // cells of the board
    std::vector<bool> m_Ground;      // by cell: ground left, as last read
    std::vector<bool> m_Hinted;      // by cell: the move hint's halo shows, as last read
    bool m_bChoseHint = false;
    std::vector<Tests::CBoardCell> m_Way; // from the start
    std::vector<Tests::CBoardCell> m_Locks;     // cells dealt with ground
    std::vector<Tests::CBoardCell> m_Plain;     // cells without way or ground: soil around their figures
    std::vector<Tests::CBoardCell> m_OpenWay;   // way cells without ground: the backdrop around the way
    std::set<std::string> m_Tried;   // field read as text, and the swap tried on it
};

} // namespace E2E
