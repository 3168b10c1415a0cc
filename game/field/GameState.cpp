/*
 * Builds the field's game state and guards access to its cell arrays. The short constructor links
 * the tool slots to this record and stores the sprite files. The full one delegates to it, then
 * loads particle files, the sample manager and fonts, and reads layout positions from the place
 * files. GetItem and GetStaticItem return null outside the array, while SetItem and SetStaticItem
 * throw there and keep the itemCells cache in step with what they store. CheckItemCells compares
 * that cache with the items and grounds in debug builds only.
 */
#include "game/field/GameState.h"

#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/particles/ZeltParticleSystem.h"

CGameState::CGameState(CPartGameBase* gameScreen_, CGameApplicationBase* application_,
                       CSprFile* figuresSprites_, CSprFile* gameSprites_, CSprFile* levelSprites_, int packIndex_,
                       CGameSettings* settings_)
    : packIndex(packIndex_)
{
    // Each slot records its own index and this record as owner, so a slot can reach back into the
    // state.
    for (int k = 0; k < TOOL_SLOTS; ++k)
    {
        toolSlots[k].index = k;
        toolSlots[k].owner = this;
    }
    levelSprites = levelSprites_;
    gameSprites = gameSprites_;
    figuresSprites = figuresSprites_;
    gameScreen = gameScreen_;
    application = application_;
    settings = settings_;
}

// Delegating first means the sprite files and application are set before the body reads
// application's graphics, particles, sound and locale members.
CGameState::CGameState(CPartGameBase* gameScreen_, CGameApplicationBase* application_, CPlaceFile* gamePlace_,
                       CPlaceFile* levelPlace_, CSprFile* figuresSprites_, CSprFile* gameSprites_,
                       CSprFile* levelSprites_, int packIndex_, CGameSettings* settings_)
    : CGameState(gameScreen_, application_, figuresSprites_, gameSprites_, levelSprites_, packIndex_, settings_)
{
    gamePlace = gamePlace_;
    levelPlace = levelPlace_;
    relicDoneScale = 1.0f;

    // The field's effects and those behind it; an emitter of the field's file counts as finished
    // only after two seconds without particles.
    Engine::Particles::CZeltParticleSystem* particles = application->m_pParticleSystem;
    fieldEffectsManager = new Engine::Particles::CZeltFileLocalManager(particles);
    fieldEffects = fieldEffectsManager->LoadFile("zelt/game.ezelt", true);
    // Only the field's effect file gets the finish timeout; the back effects keep the manager's
    // default.
    fieldEffects->SetFinishTimeout(FIELD_EFFECTS_FINISH_TIMEOUT);
    backEffectsManager = new Engine::Particles::CZeltFileLocalManager(particles);
    backEffects = backEffectsManager->LoadFile("zelt/game_back.ezelt", true);
    // Textures are created only after both files have loaded.
    fieldEffectsManager->CreateTextures();
    backEffectsManager->CreateTextures();

    sampleManager = new Engine::Sound::CSampleLocalManager(application->m_pSoundManager);

    Engine::Graphics::CGraphics* graphics = application->m_pGraphics;
    scoreFont = graphics->CreateFont(gameSprites.Get(), application->m_pLocaleManager->FindFont("game_score_font"));
    hintFont = graphics->CreateFont(gameSprites.Get(), application->m_pLocaleManager->FindFont("game_hint_font"));

    levelPlace->GetLayer("relic_tiles");
    const Engine::Geometry::CRect relicDone =
        levelPlace->GetLayer("relic_done").GetObject("relic_done").AsSpriteObject().GetRect();
    // The sums are halved as integers before conversion, so an odd sum drops its half: left 10 and
    // right 21 give 15, not 15.5.
    relicDoneCentre = Engine::Geometry::CVector2(static_cast<float>((relicDone.left + relicDone.right) / 2),
                                                 static_cast<float>((relicDone.top + relicDone.bottom) / 2));
    // The relic's current position starts at its finishing centre.
    relicDonePos = relicDoneCentre;

    // Both pointers point into gamePlace's layer objects rather than holding copies.
    roomLayer = &gamePlace->GetLayer("room");
    roomTimeIndicator = &roomLayer->GetObject("room_time_indicator").AsSpriteObject();
}

CGameState::~CGameState()
{
    // Nothing leaves a destructor: when the construction fails (a layout without a name the
    // record reads), the record is destroyed before the play screen has loaded its sounds, and
    // stopping a looping sound of an unloaded part throws; a second exception during that
    // unwinding would end the program instead of reporting the first.
    try
    {
        ClearLevel();
    }
    catch (const Engine::CException&)
    {
    }
}

Engine::ref_ptr<CFieldItem> CGameState::GetItem(const CCell& cell) const
{
    // Reading outside the array is not an error: the caller gets null, whereas the setters throw.
    if (!IsInArray(cell))
        return nullptr;
    return items[CellIndex(cell)];
}

Engine::ref_ptr<CFieldStaticItem> CGameState::GetStaticItem(const CCell& cell) const
{
    if (!IsInArray(cell))
        return nullptr;
    return staticItems[CellIndex(cell)];
}

namespace
{

void CheckWritableCell(const Engine::Geometry::CPoint& cell, const char* operation)
{
    // Throws an Engine::CException naming the operation and the cell when the cell falls outside
    // the array.
    if (!CGameState::IsInArray(cell))
        throw Engine::CException("CGameState::%s(...) : FAILED : Cell (%d, %d) lies outside the field", operation,
                                 cell.x, cell.y);
}

} // namespace

void CGameState::SetItem(int x, int y, CFieldItem* item)
{
    CheckWritableCell(CCell(x, y), "SetItem");
    items[CellIndex(CCell(x, y))] = item;
    // The item cell is forgotten after the new item is stored, so the cache cannot be left
    // describing the previous item.
    ForgetItemCell(CCell(x, y));
}

void CGameState::ForgetGroundCells(bool readField)
{
    // Every cached ground is reset, including cells beyond fieldWidth by fieldHeight.
    for (SItemCell& cell : itemCells)
        cell.m_nGround = 0;
    // With readField false, every ground stays unread until something reads it again; with it
    // true, only the cells of the current field are read at once.
    if (!readField)
        return;
    for (int y = 0; y < fieldHeight; ++y)
        for (int x = 0; x < fieldWidth; ++x)
            ReadGroundCell(CellIndex(CCell(x, y)));
}

void CGameState::CheckItemCells() const
{
#ifndef NDEBUG
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const int index = CellIndex(CCell(x, y));
            const SItemCell& cell = itemCells[index];
            // A ground is compared only once it has been read, so an unread cell never fails the
            // check.
            if ((cell.m_nGround & SItemCell::GROUND_READ) &&
                ((cell.m_nGround & SItemCell::GROUND_BARRIER) != 0) != IsGroundFallBarrier(staticItems[index].Get()))
                throw Engine::CException("CGameState::CheckItemCells() : FAILED : The ground of cell (%d, %d) is out of "
                                         "step with its item cell",
                                         x, y);
            // Item data is compared only while the cache is marked current and this cell has been
            // read.
            if (!itemCellsCurrent || !cell.Has(SItemCell::READ))
                continue;
            const SItemCell item = ReadItemCell(items[index]);
            // Only the flags, kind and the two run lengths are compared; any other fields of the
            // cell are not checked.
            if (cell.m_nFlags != item.m_nFlags || cell.m_nKind != item.m_nKind || cell.m_nRunH != item.m_nRunH ||
                cell.m_nRunV != item.m_nRunV)
                throw Engine::CException("CGameState::CheckItemCells() : FAILED : The item cell (%d, %d) is out of "
                                         "step with its item",
                                         x, y);
        }
    }
#endif
}

void CGameState::SetStaticItem(int x, int y, CFieldStaticItem* item)
{
    CheckWritableCell(CCell(x, y), "SetStaticItem");
    // An item that arrives already carrying an emitter raises the flag, just as SetFireEmitter
    // would.
    if (item && item->GetFireEmitter())
        fireEmitterSet = true;
    staticItems[CellIndex(CCell(x, y))] = item;
    // A new ground: no column holds the cell. Read while the ground is at hand: the fall pass may
    // ask for every cell of a column.
    itemCells[CellIndex(CCell(x, y))].m_nGround = 0;
    ReadGroundCell(CellIndex(CCell(x, y)));
}
