/*
 * Construction and small per-tick pieces of the field's moving objects. Tools, bonuses, relics and
 * stones only store their arguments here. A bonus's Finish drops its curves and snaps its item to
 * the target corner, and a falling column's destructor lets its curves and new items go. A flying
 * score formats its text once and builds an opacity curve and a rise curve on the given time line.
 * It copies their values in Update and is done when both end. A tool slot empties only for its own
 * tool.
 */
#include "game/field/FieldObjects.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/sprites/TextRenderer.h"
#include "game/field/FieldDrawing.h"

#include <charconv>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Collected tools.

CCollectedTool::CCollectedTool(Engine::Graphics::CSprite* sprite, CGameState* owner, int kind, int slot,
                               float targetX, float targetY, float x, float y)
    : m_pSprite(sprite), m_pOwner(owner), m_fStartX(x), m_fStartY(y), m_fSlotX(targetX), m_fSlotY(targetY),
      m_nKind(kind), m_nSlot(slot)
{
}

CCollectedTool::~CCollectedTool() = default;

Engine::Geometry::CPoint CCollectedTool::GetCellPoint() const
{
    // Rounds half up on each axis: 2.5 becomes 3 and -2.5 becomes -2, then the integer offset is
    // added.
    return Engine::Geometry::CPoint(static_cast<int>(std::floor(m_fX + 0.5f)) + m_nOffsetX,
                                    static_cast<int>(std::floor(m_fY + 0.5f)) + m_nOffsetY);
}

void CCollectedTool::SetEmitter(Engine::Particles::CZeltParticleEmitter* emitter)
{
    m_pEmitter = emitter;
}

void CCollectedTool::StopEmitter()
{
    // The live test keeps a dead emitter from being touched; the reference is dropped either way.
    if (IsLive(m_pEmitter))
        m_pEmitter->SetEmitting(false);
    m_pEmitter.Reset();
}

void CCollectedTool::ReleaseCurves()
{
    m_pCurve1.Reset();
    m_pCurve2.Reset();
}

// ---------------------------------------------------------------------------------------------
// Collected bonuses and relic pieces.

CCollectedBonus::CCollectedBonus(const CGameSettings& settings, CGameState* owner, CFieldItem* item,
                                 Engine::Particles::CZeltFile* effects, int left, int top, int right, int bottom)
    : m_pOwner(owner), m_pItem(item), m_Settings(settings), m_nTargetX(left), m_nTargetY(top), m_nTargetRight(right),
      m_nTargetBottom(bottom), m_pZeltFile(effects)
{
}

CCollectedBonus::~CCollectedBonus() = default;

void CCollectedBonus::Finish()
{
    ReleaseCurves();
    m_bFlying = false;
    m_bDone = true;
    if (m_pItem)
    {
        // Only the top-left corner is taken; the right and bottom of the target are not read here.
        m_pItem->m_fPosX = static_cast<float>(m_nTargetX);
        m_pItem->m_fPosY = static_cast<float>(m_nTargetY);
    }
}

void CCollectedBonus::ReleaseCurves()
{
    m_pCurve1.Reset();
    m_pCurve2.Reset();
}

CCollectedRelic::CCollectedRelic(const CGameSettings& settings, CGameState* owner, Engine::Graphics::CSprite* sprite,
                                 Engine::Particles::CZeltFile* effects, int index, float startX, float startY,
                                 float targetX, float targetY)
    : m_pSprite(sprite), m_fStartX(startX), m_fStartY(startY), m_fX(startX), m_fY(startY), m_fTargetX(targetX),
      m_fTargetY(targetY), m_nIndex(index), m_Settings(settings), m_pZeltFile(effects), m_pOwner(owner)
{
}

CCollectedRelic::~CCollectedRelic() = default;

// ---------------------------------------------------------------------------------------------
// Stones and falling columns.

CStone::CStone(int sizeX, CGameState* owner, int sizeY, Engine::Graphics::CSprite* sprite, int dx, int dy, int column,
               int row)
    : m_pSprite(sprite), m_nSizeX(sizeX), m_nSizeY(sizeY), m_nDirX(dx), m_nDirY(dy), m_nCellX(column),
      m_nCellY(row), m_pOwner(owner)
{
}

CStone::~CStone() = default;

CFallingColumn::~CFallingColumn()
{
    m_pBounceDownCurve.Reset();
    m_pBounceUpCurve.Reset();
    m_pFallCurve.Reset();
    m_pCurveList.Reset();
    m_bDead = true;
    m_NewItems.clear();
}

// ---------------------------------------------------------------------------------------------
// Flying scores.

namespace
{

// "+%d" of the score into the score's own text, without the formatter or an allocation: a match
// makes one score for each item it takes.
void WriteScoreText(char (&text)[CFlyingScore::TEXT_SIZE], int score)
{
    text[0] = '+';
    // The digits go into text[1] to text[14], keeping the last byte for the terminator: 150 gives
    // "+150", and the longest int, -2147483648, needs 13 of the 16 bytes.
    const std::to_chars_result written = std::to_chars(text + 1, text + sizeof(text) - 1, score);
    *written.ptr = '\0';
}

} // namespace

CFlyingScore::SFlight CFlyingScore::FlightOf(const CGameSettings& settings)
{
    SFlight flight;
    flight.m_fTime = settings.GetFloat("score_fly_time");
    flight.m_fDistance = settings.GetFloat("score_fly_distance");
    return flight;
}

// FlightOf runs before any member is set, so a missing setting throws before the score exists.
CFlyingScore::CFlyingScore(const CGameSettings& settings, CTimeObject* root, int score, Engine::Graphics::CFont* font,
                           float x, float y)
    : CFlyingScore(FlightOf(settings), root, score, font, x, y)
{
}

CFlyingScore::CFlyingScore(const SFlight& flight, CTimeObject* root, int score, Engine::Graphics::CFont* font, float x,
                           float y)
    : m_nScore(score), m_fX(x), m_fY(y), m_pFont(font)
{
    WriteScoreText(m_szText, score);
    // Opacity runs from 1 to 0 over the flight time.
    m_pAlphaCurve = new CEasyCurve(root, 1.0f, 0.0f, 0.0, flight.m_fTime, 1.0, 1.0);
    // The height falls by the distance over the same time, so the score rises on the screen: y 300
    // with distance 50 ends at 250.
    m_pYCurve = new CEasyCurve(root, m_fY, m_fY - flight.m_fDistance, 0.0, flight.m_fTime, 0.0, 0.0);
}

CFlyingScore::~CFlyingScore() = default;

void CFlyingScore::Update()
{
    m_fAlpha = m_pAlphaCurve->GetValue();
    m_fY = m_pYCurve->GetValue();
}

bool CFlyingScore::IsDone() const
{
    return m_pAlphaCurve->IsFinished() && m_pYCurve->IsFinished();
}

void CFlyingScore::Draw(Engine::Graphics::CSpriteBatch& batch)
{
    Engine::Graphics::CTextRenderer text(&batch);
    text.SetFont(m_pFont.Get());
    text.SetColor(FieldColor(m_fAlpha));
    // Without a font the text is drawn at m_fY with no shift.
    const int lineHeight = m_pFont ? m_pFont->GetLineHeight() : 0;
    // Half the line height is taken with integer division, centring the line on m_fY: a height of
    // 25 lifts it by 12.
    text.DrawTextUTF8(m_fX, m_fY - static_cast<float>(lineHeight / 2), m_szText, -1, 0.0f, 0.0f, 1.0f,
                      1.0f, 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Tool slots.

void CToolSlot::ReleaseIfObject(Engine::ref_ptr<CCollectedTool> released)
{
    // Dead references count as none, so a slot whose tool has died is emptied by releasing any
    // dead or empty tool.
    CCollectedTool* mine = IsLive(tool) ? tool.Get() : nullptr;
    CCollectedTool* theirs = IsLive(released) ? released.Get() : nullptr;
    if (mine != theirs)
        return;
    // The capacity and index stay, so the slot fills again from zero.
    full = false;
    fill = 0.0f;
    tool.Reset();
    count = 0;
}
