#pragma once
// The players list of the players dialog: rows of player names from the scroll position down,
// without background, grid, frame or scroll bar; the selected row on the game's dark blue.

#include "engine/controls/List.h"

// The game's list class, without behaviour of its own.
class CPuzzleList : public Engine::Controls::CList
{
};

class CPlayersList : public CPuzzleList
{
public:
    // Nothing for an empty list; otherwise the layout, then the rows from the one the scroll
    // position shows, each clipped to its own rectangle, until the client height is filled.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
    // A CPlayersListItem owned by the list.
    CListItem* CreateItem() override;
};

class CPlayersListItem : public Engine::Controls::CList::CListItem
{
public:
    // The selected row's fill in the engine's packing (red in the low byte).
    static constexpr uint32_t SELECTED_COLOR = 0xFF0A1D44u;
    static constexpr uint32_t TEXT_COLOR = 0xFFFFFFFFu;

    using CListItem::CListItem;

    // The fill when selected, then the text at (0, 0) in the list's font.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
};
