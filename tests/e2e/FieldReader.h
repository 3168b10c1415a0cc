#pragma once
// What a player reads off the play screen, for the flows that play the shipped levels by input:
// the figure in each visible cell, told by the colour at the cell's middle against the colours the
// level's figure kinds are drawn in (data/game/spr/figures.txt); a swap that lines up three, chosen
// like a player who aims at the ground still to clear; and an open tip's bubble with its OK.

#include "tests/e2e/FlowHarness.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace E2E
{

// A cell of the field: column and row.
struct SCell
{
    int x = 0;
    int y = 0;
};

// A swap of two neighbouring cells, and the cells its matches take.
struct SSwap
{
    SCell from;
    SCell to;
    std::vector<SCell> matched;
};

class CFieldReader
{
public:
    // The level `pack`-`level` (both from 1) of the data set's sources under `source`
    // (data/game): its board, its figure kinds and their colours. Throws std::runtime_error when a
    // source lacks what it needs.
    CFieldReader(const std::string& source, int pack, int level);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The cells whose ground must be cleared by matches ("locks" of the board's legend).
    const std::vector<SCell>& GroundCells() const { return m_Ground; }

    // Reads a capture: finds where the field lies on the logical screen (the placing under which
    // most cells show a figure's colour) and the kind in each cell (-1: none seen, covered or
    // moving). False when too few cells show a figure.
    bool Read(const CScreenShot& shot);
    int Kind(int x, int y) const { return m_Kinds[size_t(y * m_nWidth + x)]; }
    // The middle of a cell on the logical screen, as last read.
    int CentreX(int x) const { return m_nLeft + x * m_nCellW + m_nCellW / 2; }
    int CentreY(int y) const { return m_nTop + y * m_nCellH + m_nCellH / 2; }
    // The kinds as text, a row a line ('.' for none), for a report.
    std::string Text() const;

    // The swaps of neighbouring seen figures that line up three or more.
    std::vector<SSwap> Swaps() const;
    // The swap to make: the most matched cells of ground still to clear (each counted by the
    // layers the flow believes left), else any, the one tried least often first; false when the
    // field shows none. The chosen swap's ground cells count a layer less.
    bool ChooseSwap(SSwap& swap);

    // An open tip: the bubble (rows of its face's colour from spr/game.txt, wider than any cell),
    // its middle column scanned from the bottom up for its button (the first run of other colours
    // taller than a rim); false when no bubble shows.
    bool FindTipButton(const CScreenShot& shot, int& x, int& y) const;

private:
    int Classify(const CScreenShot& shot, int cx, int cy) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCellW = 40;
    int m_nCellH = 30;
    int m_nLeft = 0;
    int m_nTop = 0;
    std::vector<uint32_t> m_Colours; // by kind
    std::vector<uint32_t> m_TipFaces;
    std::vector<int> m_Kinds;        // by cell
    std::vector<bool> m_Field;       // cells of the board
    std::vector<SCell> m_Ground;
    std::vector<int> m_Layers;       // by cell: the layers of ground believed left
    std::vector<int> m_Tries;        // by cell: swaps started there
    std::mt19937 m_Random{56};
};

} // namespace E2E
