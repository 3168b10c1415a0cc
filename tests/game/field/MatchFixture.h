#pragma once
// The board fixture with the settings the match rules read, five figure kinds (digits '0' to '4'
// in the rows give figure kinds 0 to 4) and a screen time line that the
// tests advance by hand.

#include "BoardFixture.h"

#include "engine/scene/TimeObjects.h"

namespace BoardTest
{

class MatchFixture : public BoardFixture
{
public:
    void SetUp() override
    {
        BoardFixture::SetUp();
        std::vector<SSpriteSpec> specs = FigureSprites();
        for (const std::string& name : BonusNames())
            specs.push_back({name.c_str(), 2, 40, 30});
        Open(specs);
        m_Level.m_FigureNames = {"red", "blue", "red", "blue", "red"};
        m_Settings.InsertFloat("swapping_time", 0.25f);
        m_Settings.InsertFloat("fall_acceleration", 2000.0f);
        m_Settings.InsertInt("fall_new_items", 2);
        m_Settings.InsertFloat("item_destroy_time", 0.4f);
        m_Settings.InsertFloat("row_appear_time", 0.5f);
        m_Settings.InsertFloat("row_appear_step", 0.05f);
        m_pRoot = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
        m_dTime = 0.0;
    }
    void TearDown() override
    {
        m_pRoot.Reset();
        BoardFixture::TearDown();
    }

    // The path of the library the record uses.
    std::string LibraryPath() const { return "spr/figures" + std::to_string(m_nLibraries) + ".spr"; }

    // Board's rows with the digit kinds.
    void Field(const std::vector<std::string>& rows)
    {
        std::vector<std::string> plain = rows;
        for (std::string& row : plain)
        {
            for (char& c : row)
            {
                if (c >= '0' && c <= '9')
                    c = 'r';
            }
        }
        Board(plain);
        for (size_t y = 0; y < rows.size(); ++y)
        {
            for (size_t x = 0; x < rows[y].size(); ++x)
            {
                const char c = rows[y][x];
                if (c < '0' || c > '9')
                    continue;
                CFieldItem& item = Item(int(x), int(y));
                item.m_nKind = c - '0';
                item.ChooseSprites();
            }
        }
    }

    // The kinds of the board as rows: digits for figure kinds, the fixture's letters for the
    // others, '.' for an empty cell.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < m_pState->fieldHeight; ++y)
        {
            std::string row;
            for (int x = 0; x < m_pState->fieldWidth; ++x)
            {
                ref_ptr<CFieldItem> item = m_pState->GetItem(CCell(x, y));
                if (!IsLive(item))
                    row += '.';
                else if (CFieldItem::IsFigureKind(item->m_nKind))
                    row += char('0' + item->m_nKind);
                else if (item->m_nKind == ITEM_JOKER)
                    row += 'J';
                else if (CFieldItem::IsBonus(item->m_nKind))
                    row += 'B';
                else
                    row += '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Cells whose item is matched, as rows of 'x' and '.'.
    std::vector<std::string> Matched() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < m_pState->fieldHeight; ++y)
        {
            std::string row;
            for (int x = 0; x < m_pState->fieldWidth; ++x)
            {
                ref_ptr<CFieldItem> item = m_pState->GetItem(CCell(x, y));
                row += IsLive(item) && item->m_bMatched ? 'x' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Moves the screen time line on by dt.
    void Advance(double dt)
    {
        m_dTime += dt;
        m_pRoot->Update(m_dTime, dt);
    }

    ref_ptr<CTimeObject> m_pRoot;
    double m_dTime = 0.0;
};

} // namespace BoardTest
