#pragma once
// The game dialogs of a level: the ready, go, win and lose words (letter messages), the statistics
// dialog, the hint bubble, the room-done menu and five plain menus and hints. Here they are the
// classes the registry creates; the dialogs that only record their commands do so through
// CPuzzleDlg's command store. Positions are those of the game's 800 x 600 screen.

#include "engine/core/Rect.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sprites/Sprite.h"
#include "game/screens/PuzzleDlg.h"
#include "game/screens/PuzzleMessageDlg.h"

class CPartGame;

// The "ready" word: slides in from the left at 0.85 of its size for 0.7 s, waits and drops away
// from 1.0 s to 1.3 s.
class CGameReadyDlg : public CPuzzleMessageLettersDlg
{
public:
    ~CGameReadyDlg() override;
    void Update(double time, double elapsed) override;
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

    CCurveListRef m_pDropList;
    CCurveListRef m_pSlideList;
    CCurveRef m_pSlideCurve;
    CCurveRef m_pSlideCurve2;
    CCurveRef m_pDropCurve;
};

// The win pictures: every sprite object of m_pLayer flies in from the circle around the screen
// centre, one after another, holds (a second longer in the "RU" locale) and vanishes. Without a
// layer there is nothing to animate: the dialog is done at once and draws only its children.
class CGameWinDlg : public CPuzzleMessageLettersDlg
{
public:
    void Update(double time, double elapsed) override;
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
    void SetLayer(Engine::Graphics::PlaceFile::CPlaceLayer* layer) { m_pLayer = layer; }
};

// The lose pictures: every sprite object of m_pLayer grows, settles, holds and vanishes in place
// within 3.5 s; without a layer the dialog is done at once.
class CGameLoseDlg : public CPuzzleMessageLettersDlg
{
public:
    void Update(double time, double elapsed) override;
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
    void SetLayer(Engine::Graphics::PlaceFile::CPlaceLayer* layer) { m_pLayer = layer; }
};

// The "go" word: a letter message without changes.
class CGameGoDlg : public CPuzzleMessageLettersDlg
{
};

// The end-of-level statistics: the destroyed items count up within 0.5 s, the seconds-left bonus
// from 1.0 s on, with a tick sound every 0.1 s while either runs, rising an eighth of a semitone a
// tick.
class CGameStatDlg : public CPuzzleDlg
{
public:
    static constexpr int DONE_COMMAND = 1010;
    // The frequency factor of a semitone.
    static constexpr double SEMITONE = 1.0594630943592953;

    ~CGameStatDlg() override;
    // 1010 sets m_bDone; nothing else is handled.
    bool OnCommand(int id, int code) override;
    void Update(double time, double elapsed) override;
    // The texts of 1001 to 1005 (each must exist), then the dialog.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
    // Direct children that are game statics draw in white.
    void OnInitDialog() override;

    // The shown count of destroyed items: the count curve rounded half up, at most m_nDestroyed.
    int GetShownCount() const;
    // The bonus curve's value to the power 1.9; 0 without curve.
    double GetBonusProgress() const;
    // The shown bonus: m_nSecondsLeft x the bonus progress rounded half up.
    int GetShownBonus() const;
    // The shown total, never above its final value.
    int GetShownTotal() const;
    // The frequency factor of the tick after `ticks` ticks.
    static double GetTickPitch(int ticks);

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

// The hint bubble.
class CGameHintDlg : public CPuzzleDlg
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

    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    // The nine-piece bubble over the client rectangle, mirrored as the flags say, then the children.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
    // Keeps the window rectangle and the distance from control 1001's bottom to the bubble's.
    void OnInitDialog() override;

    int m_nCommand = 0;
    Engine::ref_ptr<Engine::Graphics::CSprite> m_pTipSprites[TIP_PIECE_COUNT];
    // The window rectangle at initialisation.
    Engine::Geometry::CRect m_rcOriginal;
    BYTE m_bMirrorX = 0;
    BYTE m_bMirrorY = 0;
    int m_nTextBottom = 0;
};

class CRoomDoneMenuDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    // The dialog, then frame 1 of the wallpaper at the object "wallpaper" of the dialog's layer.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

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
