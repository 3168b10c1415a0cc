#pragma once
// The objects that move over the field or wait in the heads-up display: collected tools, bonuses
// and relic pieces, stones, falling columns and flying scores, with the tool and hint slots and
// the walker record that the game-state record holds by value.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/particles/ZeltFile.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/scene/OneTimeCurves.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sprites/Font.h"
#include "game/field/FieldItem.h"
#include "game/field/GameSettings.h"

#include <array>
#include <utility>
#include <vector>

namespace Engine
{
namespace Controls
{
class CBaseControl;
}
} // namespace Engine

typedef Engine::KeyFramer::CBaseTimeObject CTimeObject;
typedef Engine::KeyFramer::COneTimeEasyCurve<float> CEasyCurve;
typedef std::pair<int, int> CCellPair;

// Kind codes of CCollectedTool (32 to 45 are relic pieces).
enum EToolKind
{
    TOOL_MACHETE = 46,
    TOOL_KEY = 47,
    TOOL_RAFT = 48,
    TOOL_BRIDGE = 49,
    TOOL_EXTINGUISHER = 50,
    TOOL_TORCH = 51,
    TOOL_STAIRS = 52,
    TOOL_PICKAXE = 53,
    // Breaks stone cells.
    TOOL_PLAIN = 55,
    TOOL_MATCH_STICK = 56,
};

// A tool taken from the field or made by a tool slot, flying to the tool bar and then used.
class CCollectedTool : public Engine::CReferenced
{
public:
    // Visible and in flight from (x, y) towards the flight target.
    CCollectedTool(Engine::Graphics::CSprite* sprite, CGameState* owner, int kind, int slot, float targetX,
                   float targetY, float x, float y);
    ~CCollectedTool() override;

    // The working point plus the rounded draw offset.
    Engine::Geometry::CPoint GetCellPoint() const;
    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> GetEmitter() const { return m_pEmitter; }
    void SetEmitter(Engine::Particles::CZeltParticleEmitter* emitter);
    // Clears a live emitter's active flag, then lets it go.
    void StopEmitter();
    void SetPoints(const std::vector<Engine::Geometry::CPoint>& points) { m_Points = points; }
    void ReleaseCurves();
    // Applied, ordered to start its use or in use: past the choice of its target.
    bool IsAtWork() const;

    // One tick of the tool: its emitter follows it, its use starts when ordered and runs its
    // effect on the field and the walkers, its flight starts when ordered and moves it. A tool of
    // kinds 46 to 53 that arrives runs once more in the same tick. True only when a relic piece
    // has just arrived and was handed to the record.
    bool Update(Engine::ref_ptr<CTimeObject> timeline, double time, double dt);
    // The torch in pass 0 (the field), every other kind in pass 1 (the heads-up display); only
    // while visible. Frame 1 when selected, else 0; the glow behind a resting tool.
    void Draw(Engine::Graphics::CSpriteBatch& batch, bool selected, int pass);

    bool m_bVisible = true;
    Engine::Graphics::CSprite* m_pSprite = nullptr;
    Engine::Graphics::CSprite* m_pGlowSprite = nullptr;
    // In flight: set while a flight is pending or running (the pointer picture of kinds 46, 50
    // and 53 is not drawn meanwhile).
    bool m_bPointerHidden = true;
    CGameState* m_pOwner = nullptr;
    bool m_bFlyOrder = false;
    bool m_bArrived = false;
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fSlotX = 0.0f;
    float m_fSlotY = 0.0f;
    int m_nKind = 0;
    Engine::ref_ptr<CTimeObject> m_pCurve1;
    Engine::ref_ptr<CTimeObject> m_pCurve2;
    int m_nSlot = 0;
    std::vector<Engine::Geometry::CPoint> m_Points;
    Engine::ref_ptr<CTimeObject> m_pActionCurve;
    int m_nLastCellDone = -1;
    int m_nUseCellX = 0;
    int m_nUseCellY = 0;
    bool m_bUseOrder = false;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    bool m_bOwnPosition = false;
    int m_nPictureFrame = 0;
    int m_nPictureTurns = 0;
    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> m_pEmitter;
    bool m_bApplied = false;
    double m_dApplyTime = 0.0;
    bool m_bActing = false;
    bool m_bInHand = false;
    bool m_bSpent = false;
    // The player has been shown the field's tips while the tool was in the bar.
    bool m_bSeen = false;

private:
    // The effect of a tool in use, `elapsed` seconds after it reached the field.
    void UpdateUse(double elapsed, double time);
    // The machete, pickaxe, fire extinguisher, torch and kind 55 along their work cells.
    void UpdateClearing(double elapsed, double time);
    // One work cell of a cell-clearing tool; false for a machete cell that is skipped.
    bool ClearCell(const Engine::Geometry::CPoint& cell, bool handledBefore, double time);
    // The use ends: its time line goes, the tool is spent and out of hand.
    void EndUse();
};

// A bonus item flying from its cell to its button in the bar, and then held there.
class CCollectedBonus : public Engine::CReferenced
{
public:
    // Keeps a copy of the settings; the target rectangle is left, top, right, bottom.
    CCollectedBonus(const CGameSettings& settings, CGameState* owner, CFieldItem* item,
                    Engine::Particles::CZeltFile* effects, int left, int top, int right, int bottom);
    ~CCollectedBonus() override;

    Engine::ref_ptr<Engine::CReferenced> GetLink() const { return m_pLink; }
    // Ends the flight: the curves go and the item takes the target's top-left corner.
    void Finish();
    void ReleaseCurves();

    // One tick: the pick time, the activation of a selected super bonus (bomb 2043, cross
    // lightning 2044), the flight to the slot and the arrival (an ordinary bonus feeds its tool
    // slot, a bomb or lightning over its cap and the extra life 2045 end: m_bExpired is set and
    // the record's pass takes the bonus out). True while the activation runs.
    bool Update(Engine::ref_ptr<CTimeObject> timeline, bool selected, bool picked, double time, double dt);
    // The carried item, and the four rays while the cross lightning works.
    void Draw(bool animate);
    // "x%d" with the count on the slot.
    void DrawCount(int count);
    // The cells from (x, y) on in the direction that lie in the field with no wall, the first
    // included; 0 from a wall.
    int CountFreeCells(int x, int y, int dx, int dy) const;
    // Destroys the items of the n cells from (x, y) on in the direction that a lightning can hit;
    // true when it hit any.
    bool BlastLine(CTimeObject* timeline, int n, int x, int y, int dx, int dy);

    CGameState* m_pOwner = nullptr;
    Engine::ref_ptr<CFieldItem> m_pItem;
    CGameSettings m_Settings;
    Engine::ref_ptr<CTimeObject> m_pCurve1;
    Engine::ref_ptr<CTimeObject> m_pCurve2;
    bool m_bFlying = true;
    bool m_bDone = false;
    int m_nTargetX = 0;
    int m_nTargetY = 0;
    int m_nTargetRight = 0;
    int m_nTargetBottom = 0;
    Engine::ref_ptr<Engine::Particles::CZeltFile> m_pZeltFile;
    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> m_pEmitter;
    Engine::ref_ptr<Engine::CReferenced> m_pLink;
    bool m_bActivationOrder = false;
    int m_nTargetCellX = 0;
    int m_nTargetCellY = 0;
    bool m_bExpired = false;
    float m_fPickTime = 0.0f;
    std::vector<Engine::Geometry::CPoint> m_SweptCells;

private:
    // The four free counts from the target cell: left, right, up, down.
    void CountRays(int counts[4]) const;
    // The item's centre: its position plus half its sprite's frame.
    Engine::Geometry::CVector2 GetItemCenter() const;
};

// A relic piece on its way to the relic area.
class CCollectedRelic : public Engine::CReferenced
{
public:
    CCollectedRelic(const CGameSettings& settings, CGameState* owner, Engine::Graphics::CSprite* sprite,
                    Engine::Particles::CZeltFile* effects, int index, float startX, float startY, float targetX,
                    float targetY);
    ~CCollectedRelic() override;

    // One tick of the flight over "relic_flying_time" (T): it reaches the target after 0.9 T,
    // growing to 1.3 and back, and lands at T.
    void UpdateFlight(Engine::ref_ptr<CTimeObject> parent, double time);
    // Landed at once, without sound or trail.
    void SetArrived();
    // Centred on its position, scaled, faded with the relic-done effect.
    void Draw();

    bool m_bVisible = true;
    Engine::Graphics::CSprite* m_pSprite = nullptr;
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fTargetX = 0.0f;
    float m_fTargetY = 0.0f;
    int m_nIndex = 0;
    Engine::ref_ptr<CTimeObject> m_pXCurve;
    Engine::ref_ptr<CTimeObject> m_pYCurve;
    Engine::ref_ptr<CTimeObject> m_pScaleCurve;
    std::vector<Engine::ref_ptr<CTimeObject>> m_Effects;
    bool m_bFlying = true;
    bool m_bArrived = false;
    CGameSettings m_Settings;
    Engine::ref_ptr<Engine::Particles::CZeltFile> m_pZeltFile;
    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> m_pEmitter;
    CGameState* m_pOwner = nullptr;
    bool m_bStarted = false;
};

// A rolling stone of size by size cells.
class CStone : public Engine::CReferenced
{
public:
    CStone(int sizeX, CGameState* owner, int sizeY, Engine::Graphics::CSprite* sprite, int dx, int dy, int column,
           int row);
    ~CStone() override;

    // One tick: the start once ordered, the arrival, the sweep over the cells it covers.
    void Update(Engine::ref_ptr<CTimeObject> timeline, double time);
    void Draw();
    // The cells a sideways stone rolls.
    int CountFreeRun() const;
    // Crushes what the stone covers between the last tick's progress and the run curve's value.
    void Sweep(Engine::ref_ptr<CTimeObject> timeline, double time);
    // The run curve's value, 0 without a live one.
    float GetRunValue() const;

    Engine::Graphics::CSprite* m_pSprite = nullptr;
    int m_nSizeX = 0;
    int m_nSizeY = 0;
    int m_nDirX = 0;
    int m_nDirY = 0;
    int m_nCellX = 0;
    int m_nCellY = 0;
    CGameState* m_pOwner = nullptr;
    bool m_bStartRoll = false;
    std::vector<Engine::ref_ptr<CTimeObject>> m_Parts;
    Engine::ref_ptr<CTimeObject> m_pAnimGroup;
    Engine::ref_ptr<CEasyCurve> m_pSpringCurve;
    Engine::ref_ptr<CEasyCurve> m_pRunCurve;
    int m_nRunLength = -1;
    bool m_bRolled = false;
    bool m_bArrived = false;
    Engine::Graphics::CSprite* m_pSpringSprite = nullptr;
    float m_fProgress = 0.0f;
    bool m_bSwept = false;
    std::vector<Engine::Geometry::CPoint> m_Path;
};

// A run of items falling down a column after a match.
class CFallingColumn : public Engine::CReferenced
{
public:
    // Sets m_bDead before the new items go.
    ~CFallingColumn() override;

    int m_nColumn = 0;
    int m_nTopRow = 0;
    int m_nCount = 0;
    int m_nDrop = 0;
    Engine::ref_ptr<CTimeObject> m_pCurveList;
    Engine::ref_ptr<CTimeObject> m_pFallCurve;
    Engine::ref_ptr<CTimeObject> m_pBounceUpCurve;
    Engine::ref_ptr<CTimeObject> m_pBounceDownCurve;
    std::vector<Engine::ref_ptr<CFieldItem>> m_NewItems;
    bool m_bRefill = false;
    bool m_bDead = false;
};

// The points of a match rising from the matched cells and fading.
class CFlyingScore : public Engine::CReferenced
{
public:
    // How long a score rises and how far: "score_fly_time" and "score_fly_distance".
    struct SFlight
    {
        float m_fTime = 0.0f;
        float m_fDistance = 0.0f;
    };

    // Throws Engine::CException "Can't find setting '%s'" without "score_fly_time" or
    // "score_fly_distance".
    static SFlight FlightOf(const CGameSettings& settings);

    // Looks its flight up in `settings` (throws as FlightOf).
    CFlyingScore(const CGameSettings& settings, CTimeObject* root, int score, Engine::Graphics::CFont* font, float x,
                 float y);
    // For many scores at once: the flight looked up once by the caller.
    CFlyingScore(const SFlight& flight, CTimeObject* root, int score, Engine::Graphics::CFont* font, float x, float y);
    ~CFlyingScore() override;

    // Takes the curves' values.
    void Update();
    // Both curves have ended.
    bool IsDone() const;
    void Draw(Engine::Graphics::CSpriteBatch& batch);

    int m_nScore = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pFont;
    // "+" and the score: room for every int.
    static constexpr int TEXT_SIZE = 16;
    char m_szText[TEXT_SIZE] = {};
    float m_fAlpha = 0.0f;
    Engine::ref_ptr<CEasyCurve> m_pAlphaCurve;
    Engine::ref_ptr<CEasyCurve> m_pYCurve;
};

// One of the eight tool slots of the heads-up display.
struct CToolSlot
{
    // When the slot's tool and `tool` are the same object (a missing or dead one counting as
    // none on either side) the slot is emptied.
    void ReleaseIfObject(Engine::ref_ptr<CCollectedTool> tool);
    // The indicator rises by half its height a second up to count / capacity; a slot that is full
    // then makes its tool once. Nothing while the capacity is 0 or less.
    void Update(Engine::ref_ptr<CTimeObject> timeline, double dt);
    // The tool of kind 46 + index at the slot's active button, hidden, in the record's tools.
    void CreateTool();

    float fill = 0.0f;
    int count = 0;
    int capacity = 3;
    bool full = false;
    int index = 0;
    CGameState* owner = nullptr;
    Engine::ref_ptr<CCollectedTool> tool;
};

// A hint of the game: its open dialog and whether it was shown.
struct CHintSlot
{
    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
    bool shown = false;
    bool pending = false;
    double time = 0.0;
    Engine::Geometry::CPoint anchor;
};

// A point of a walker's path.
struct CWalkerStep
{
    int m_nX = 0;
    int m_nY = 0;
    bool m_bLeverLeft = false;
    bool m_bLeverRight = false;
    bool m_bDrosel = false;
    float m_fTurn = 0.0f;
};

// A door leaf beside a door cell, drawn by the field over the ways: the left leaf stands one cell
// left of the cell, the right leaf (mirrored) ends one cell right of it; the opening picks the
// frame of the walker's first or second door sprite.
struct CDoorLeaf
{
    int m_nX = 0;
    int m_nY = 0;
    bool m_bLeft = false;
    bool m_bRight = false;
    bool m_bSecondSprite = false;
    float m_fOpening = 0.0f;
};

// A walker on its way path (the heroine is "girl").
class CWalker
{
public:
    explicit CWalker(CGameState* owner) : m_pOwner(owner) {}

    // One play tick: the lever or valve at the current point, the next step when nothing blocks
    // it (else the blocked-by flags of what does), arrivals with their pick-ups, idle loops.
    void Update(Engine::ref_ptr<CTimeObject> timeline, double time, double dt);
    // The rafts and the walker; passing a door writes the record's door amounts and, in the
    // middle of a plain door, its exit signal; a teleport door moves her to its destination.
    void Draw(Engine::Graphics::CSpriteBatch& batch);
    // The foot point: the current cell's bottom-left corner (on the screen with the scroll
    // offset) moved along the step.
    Engine::Geometry::CVector2 GetScreenPosition(bool withScroll) const;
    // The step curve's value; through a door block she stands in the doorway over its middle.
    float GetStepProgress() const;
    // The opacity factor near the game's cursor: 1 while the play screen hides it.
    float GetCursorFade(float x, float y) const;
    // The current and the next path cell both belong to door blocks.
    bool IsCrossingDoor() const;
    // A one-second step curve starting half done.
    void StartResumeStep(double time);
    void PlayHappySound();
    // The walk sprite of the current cell's direction, else the idle sprite.
    Engine::Graphics::CSprite* GetDirectionSprite() const;
    // The current path point, or null on an empty path.
    const CWalkerStep* GetCurrentStep() const;
    CWalkerStep* GetCurrentStep();

    bool m_bExitReached = false;
    bool m_bTeleported = false;
    bool m_bWaitForView = false;
    bool m_bBlockedByWater = false;
    bool m_bBlockedByWay = false;
    bool m_bBlockedByRock = false;
    bool m_bRaftShown = false;
    bool m_bBlockedByDoor = false;
    bool m_bBlockedByFire = false;
    bool m_bBlockedByGrass = false;
    bool m_bBlockedByWeb = false;
    std::vector<CCellPair> m_WaterStretches;
    int m_nWaterStretch = -1;
    std::vector<CCellPair> m_BridgeStretches;
    int m_nBridgeStretch = -1;
    bool m_bHappyPending = false;
    // Counts down; the walker steps once it is below 0.
    float m_fStartDelay = 1.0f;
    CGameState* m_pOwner = nullptr;
    std::vector<CWalkerStep> m_Steps;
    int m_nStartX = 0;
    int m_nStartY = 0;
    int m_nFinishX = 0;
    int m_nFinishY = 0;
    int m_nCurrentStep = 0;
    Engine::CString m_sName;
    Engine::Graphics::CSprite* m_pLeft = nullptr;
    Engine::Graphics::CSprite* m_pHappy = nullptr;
    Engine::Graphics::CSprite* m_pRight = nullptr;
    Engine::Graphics::CSprite* m_pUp = nullptr;
    Engine::Graphics::CSprite* m_pDown = nullptr;
    Engine::Graphics::CSprite* m_pIdle = nullptr;
    Engine::Graphics::CSprite* m_pIdle2 = nullptr;
    Engine::Graphics::CSprite* m_pIdle3 = nullptr;
    Engine::Graphics::CSprite* m_pTurnLever = nullptr;
    Engine::Graphics::CSprite* m_pTurnDrosel = nullptr;
    Engine::Graphics::CSprite* m_pLever = nullptr;
    Engine::Graphics::CSprite* m_pDrosel = nullptr;
    bool m_bHappyPose = false;
    bool m_bActionDone = false;
    int m_nIdleCycles = 0;
    Engine::ref_ptr<CEasyCurve> m_pStepCurve;
    Engine::ref_ptr<CEasyCurve> m_pIdleCurve;
    Engine::ref_ptr<CEasyCurve> m_pActionCurve;
    bool m_bActionIsValve = false;
    int m_nWayIndex = 0;
    // A piece of kinds 1000 to 1999 has left the field at the bottom.
    bool m_bPieceArrived = false;
    // The door leaves the walker keeps and their two sprites (not owned); the level build leaves
    // the list empty.
    Engine::Graphics::CSprite* m_pDoorSprite = nullptr;
    Engine::Graphics::CSprite* m_pDoorSprite2 = nullptr;
    std::vector<CDoorLeaf> m_DoorLeaves;

private:
    // Starts the step to the next point unless something blocks it; notes the blocks.
    void TryStep(double time, double dt, bool otherToolHeld);
    // On the new current point: its relic piece or tool, then its super bonus.
    void Arrive(Engine::ref_ptr<CTimeObject> timeline, double time, double dt);
    // Past the middle of a door block: the exit signal, or the jump to the teleport destination.
    void PassDoor(bool teleport);
    void DrawRafts(Engine::Graphics::CSpriteBatch& batch, const Engine::Geometry::CVector2& foot);
};

// The obstacles a walker waits at and the tool kind each calls for, in the order the field offers
// its tools; a gap in the way calls for stairs instead of a bridge where its cell has stairs.
struct SWalkerWait
{
    bool CWalker::*m_pFlag;
    int m_nKind;
};
extern const std::array<SWalkerWait, 7> WALKER_WAITS;
