#pragma once
// The game dialogs of a level: the ready, go, win and lose words (letter messages), the statistics
// dialog, the hint bubble, the room-done menu and five plain menus and hints. Here they are the
// classes the registry creates, with their fields; the dialogs that only record their commands do
// so through CPuzzleDlg's command store. Their drawing and animation come with the level dialogs.

#include "engine/core/Rect.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sprites/Sprite.h"
#include "game/screens/PuzzleDlg.h"
#include "game/screens/PuzzleMessageDlg.h"

class CPartGame;

class CGameReadyDlg : public CPuzzleMessageLettersDlg
{
public:
    CCurveListRef m_pDropList;
    CCurveListRef m_pSlideList;
    CCurveRef m_pSlideCurve;
    CCurveRef m_pSlideCurve2;
    CCurveRef m_pDropCurve;
};

class CGameWinDlg : public CPuzzleMessageLettersDlg
{
};

class CGameLoseDlg : public CPuzzleMessageLettersDlg
{
};

// The "go" word: a letter message without changes.
class CGameGoDlg : public CPuzzleMessageLettersDlg
{
};

class CGameStatDlg : public CPuzzleDlg
{
public:
    // 1 after command 1010.
    int m_bDone = 0;
    int m_nDestroyed = 0;
    int m_nSecondsUsed = 0;
    int m_nScore = 0;
    int m_nStartScore = 0;
    int m_nSecondsLeft = 0;
    int m_nTicks = 0;
    CPuzzleMessageDlg::CCurveRef m_pCountCurve;
    CPuzzleMessageDlg::CCurveRef m_pBonusCurve;
    double m_fSecondsLeft = 0.0;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEvent> m_pTickEvent;
    double m_fTickInterval = 0.1;
    // The play screen, set by it.
    CPartGame* m_pGame = nullptr;
};

// The hint bubble: the text child 1002 and the button child 1001 of its layout, a frame of nine
// tip sprites and the side it stands on. The field fills, fits and places it (IFieldHintDialog);
// a layout without both children is refused by each of those operations with Engine::CException
// naming the layer and the missing id.
class CGameHintDlg : public CPuzzleDlg, public IFieldHintDialog
{
public:
    // The bubble's pieces, in this order.
    enum ETipPiece
    {
        TIP_LEFT,
        TIP_RIGHT,
        TIP_LEFT_TOP,
        TIP_TOP,
        TIP_RIGHT_TOP,
        TIP_LEFT_BOTTOM,
        TIP_BOTTOM,
        TIP_RIGHT_BOTTOM,
        TIP_CENTER,
        TIP_PIECE_COUNT
    };
    static constexpr int BUTTON_ID = 1001;
    static constexpr int TEXT_ID = 1002;

    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    // Keeps the window rectangle it starts with (PlaceAt's reference).
    void OnInitDialog() override;

    int GetPressedControlId() const override { return m_nCommand; }
    void SetTipSprites(Engine::Graphics::SprFile::CSprFile* sprites) override;
    void SetTextFont(Engine::Graphics::CFont* font) override;
    void SetHintText(int hint, Engine::CLocaleManager* locale) override;
    // The text measured in its child's client width + 12 (flags 0x141): the text child becomes
    // (l + 5, t + 10, l + w + 6, t + h + 11), child 1001 moves by the growth (w + 16 - width,
    // h + 21 - height) and the dialog grows by it to the right and downwards.
    void FitText() override;
    // Right of the middle (x > width / 2) the bubble stands left of the point, above the middle
    // (y < height / 2) below it; the dialog keeps both sides for its drawing.
    void PlaceAt(int x, int y) override;

    int m_nCommand = 0;
    Engine::ref_ptr<Engine::Graphics::CSprite> m_pTipSprites[TIP_PIECE_COUNT];
    // The window rectangle at initialisation.
    Engine::Geometry::CRect m_rcOriginal;
    BYTE m_bMirrorX = 0;
    BYTE m_bMirrorY = 0;
    int m_nTextBottom = 0;

private:
    // Child 1001 or 1002; Engine::CException naming the layer and the id without it.
    Engine::Controls::CBaseControl* RequireChild(int id) const;
};

// The room-done menu: the field hands it the preview of the solved wall and reads its command.
class CRoomDoneMenuDlg : public CPuzzleDlg, public IFieldPictureDialog
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    int GetPressedControlId() const override { return m_nCommand; }
    void SetPicture(Engine::Graphics::CSprite* picture) override { m_pWallpaper = picture; }

    int m_nCommand = 0;
    // The wallpaper picture, set by the play screen.
    Engine::Graphics::CSprite* m_pWallpaper = nullptr;
};

// The five plain dialogs: they only record their commands.
class CGameMenuDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    int m_nCommand = 0;
};

class CGameTopMenuDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    int m_nCommand = 0;
};

class CRoomTopMenuDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    int m_nCommand = 0;
};

class CGameMatchHintDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    int m_nCommand = 0;
};

class CGameLockRemovedHintDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    int m_nCommand = 0;
};
