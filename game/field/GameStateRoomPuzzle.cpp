// The room wall puzzle: its tick (opening and closing delays, the tip, the clock, the choice and
// exchange of tiles, the win and the time-out dialogs, the walkers resumed at the end) and its
// drawing.

#include "engine/app/InputManager.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Desktop.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/field/FieldDialogs.h"
#include "placesdk/PlaceRect.h"
#include "game/field/GameState.h"

#include <cmath>

namespace
{
// Seconds of each overlay fade, both the opening one (1 to 0) and the closing one (0 to 1).
constexpr double ROOM_DELAY = 1.0;
// Seconds for two picked tiles to trade places.
constexpr double ROOM_SWAP_TIME = 0.4;
// Seconds of the yellow flash over tiles that reached home.
constexpr double ROOM_PLACED_TIME = 0.3;
// Points per tile that reaches home; one swap can earn this twice.
constexpr int ROOM_TILE_SCORE = 15;
// The tip number handed to ShowTip for the room.
constexpr int ROOM_TIP = 10;

typedef Engine::Controls::CBaseControl CControl;

// A curve counts only when it exists and its reference count is above 0.
bool IsLiveTime(const Engine::ref_ptr<CTimeObject>& curve)
{
    return curve && curve->GetRefCount() > 0;
}

bool IsLiveControl(const Engine::ref_ptr<Engine::CReferenced>& reference)
{
    return reference && reference->GetRefCount() > 0;
}

CControl* AsControl(const Engine::ref_ptr<Engine::CReferenced>& reference)
{
    // Null unless the reference is live and is a CBaseControl.
    return IsLiveControl(reference) ? dynamic_cast<CControl*>(reference.Get()) : nullptr;
}

const Engine::KeyFramer::CBaseTimeSpan* AsSpan(const Engine::ref_ptr<CTimeObject>& curve)
{
    return dynamic_cast<const Engine::KeyFramer::CBaseTimeSpan*>(curve.Get());
}

// False for a null curve and for one that is not a time span, so waiting on such a curve never
// ends.
bool HasEnded(const Engine::ref_ptr<CTimeObject>& curve)
{
    const Engine::KeyFramer::CBaseTimeSpan* span = AsSpan(curve);
    return span && span->IsFinished();
}

// 0 for any curve that is not a CEasyCurve.
float CurveValue(const Engine::ref_ptr<CTimeObject>& curve)
{
    const CEasyCurve* easy = dynamic_cast<const CEasyCurve*>(curve.Get());
    return easy ? easy->GetValue() : 0.0f;
}

// The unrounded top-left of a layout object.
Engine::Geometry::CVector2 TopLeftF(const Engine::Graphics::PlaceFile::CPlaceObject& object)
{
    Engine::Geometry::CVector2 point;
    object.GetTopLeft(point.x, point.y);
    return point;
}

// A rectangle of one colour through a batch of its own.
void FillRect(Engine::Graphics::CGraphics* graphics, float x, float y, float width, float height,
              const Engine::CColor& color)
{
    // A new plain sprite, clamped colour and batch are made on each call.
    Engine::ref_ptr<Engine::Graphics::CPlainSprite> solid = new Engine::Graphics::CPlainSprite(graphics);
    Engine::CColor clamped = color;
    clamped.Clamp();
    Engine::Graphics::CSpriteBatch batch(graphics);
    batch.DrawColoredScaled(clamped.PackRGBA(), solid.Get(), x, y, width, height);
}
} // namespace

// Sets or clears STATE_INACTIVE on the top menu dialog. Without a game screen or a live menu
// dialog it does nothing.
void CGameState::SetMenuControlInactive(bool inactive)
{
    if (!gameScreen || !CControl::IsAlive(gameScreen->m_pTopMenuDlg))
        return;
    if (inactive)
        gameScreen->m_pTopMenuDlg->ModifyStyle(0, Engine::Controls::STATE_INACTIVE);
    else
        gameScreen->m_pTopMenuDlg->ModifyStyle(Engine::Controls::STATE_INACTIVE, 0);
}

// Top-left of a grid position on screen: origin (100, 50), tiles 64 x 48 and position (2, 1) give
// (228, 98).
Engine::Geometry::CVector2 CGameState::GetRoomTileHome(int column, int row) const
{
    const Engine::Geometry::CVector2 origin = TopLeftF(*roomTilesObject);
    return Engine::Geometry::CVector2(origin.x + static_cast<float>(column * roomTileWidth),
                                      origin.y + static_cast<float>(row * roomTileHeight));
}

// While a swap runs, each of the two picks moves from its own home toward the other's by the curve
// value. At v = 0.25, going from x 100 to 164 gives 116. Every other tile stays at its home.
Engine::Geometry::CVector2 CGameState::GetRoomTilePosition(int column, int row) const
{
    const Engine::Geometry::CVector2 home = GetRoomTileHome(column, row);
    if (!roomSwapAnim)
        return home;
    const CCell cell(column, row);
    const CCell* other = nullptr;
    if (cell == roomPickA)
        other = &roomPickB;
    else if (cell == roomPickB)
        other = &roomPickA;
    if (!other)
        return home;
    const float v = CurveValue(roomSwapAnim);
    const Engine::Geometry::CVector2 target = GetRoomTileHome(other->x, other->y);
    return Engine::Geometry::CVector2(v * target.x + (1 - v) * home.x, v * target.y + (1 - v) * home.y);
}

void CGameState::QueueRoomTilePiece(Engine::Graphics::CSpriteBatch& batch, float x, float y, int homeColumn,
                                    int homeRow)
{
    const float width = static_cast<float>(roomTileWidth);
    const float height = static_cast<float>(roomTileHeight);
    const float centre[2] = {x + width / 2, y + height / 2};
    const float pivot[2] = {0.0f, 0.0f};
    // The source region is the tile's home cell in the picture, so a tile shows its own part
    // wherever it lies.
    const float source[4] = {homeColumn * width, homeRow * height, width, height};
    batch.DrawTransformed(0xFFFFFFFFu, roomPicture, centre, 0.0f, 1.0f, 1.0f, pivot, source, 0);
}

// Maps a screen point to a grid position. It returns false outside the grid, when tile sizes are
// not positive, or when the tile there is already home, so placed tiles cannot be picked.
bool CGameState::RoomTileFromPoint(int x, int y, int& column, int& row) const
{
    if (!roomTilesObject || roomTileWidth <= 0 || roomTileHeight <= 0)
        return false;
    const Engine::Geometry::CPoint origin = roomTilesObject->GetPosition();
    // Negatives are refused before dividing, since integer division rounds toward zero: -10 / 64
    // would read as column 0.
    if (x - origin.x < 0 || y - origin.y < 0)
        return false;
    column = (x - origin.x) / roomTileWidth;
    row = (y - origin.y) / roomTileHeight;
    if (column >= roomColumns || row >= roomRows)
        return false;
    return GetRoomTile(column, row) != CCell(column, row);
}

// Shows a flying score at the tile's centre and adds the points at once.
void CGameState::AddRoomTileScore(Engine::ref_ptr<CTimeObject> parent, const CCell& cell)
{
    const Engine::Geometry::CVector2 position = GetRoomTilePosition(cell.x, cell.y);
    flyingScores.push_back(new CFlyingScore(*settings, parent.Get(), ROOM_TILE_SCORE, scoreFont.Get(),
                                            position.x + static_cast<float>(roomTileWidth / 2),
                                            position.y + static_cast<float>(roomTileHeight / 2)));
    score += ROOM_TILE_SCORE;
}

// Builds the dialog through the type registry. It throws if the type is missing or does not show
// letters, then covers the whole screen on the desktop.
Engine::ref_ptr<CControl> CGameState::CreateTimeoutDialog()
{
    Engine::Controls::CControlsBuilder& builder = RequireControlsBuilder("UpdateRoom");
    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindTypeByName("CPuzzleMessageLettersDlg");
    if (!type)
        throw Engine::CException("CGameState::UpdateRoom() : FAILED : There is no class 'CPuzzleMessageLettersDlg'");
    Engine::ref_ptr<CControl> dialog(type->CreateInstance(Engine::Reflection::CValueList()).GetValue<CControl*>());
    IFieldLettersDialog* letters = dynamic_cast<IFieldLettersDialog*>(dialog.Get());
    if (!letters)
        throw Engine::CException("CGameState::UpdateRoom() : FAILED : 'CPuzzleMessageLettersDlg' shows no letters");
    Engine::Controls::CControlsManager* manager = builder.GetControlsManager();
    Engine::ref_ptr<Engine::Controls::CDesktop> desktop = manager->GetDesktop();
    dialog->Create(manager, desktop.Get(), 0, 0, static_cast<int>(SCREEN_WIDTH), static_cast<int>(SCREEN_HEIGHT), "",
                   Engine::Controls::STYLE_VISIBLE | Engine::Controls::STYLE_UNCLIPPEDHIT, -1);
    if (gameScreen && gameScreen->m_pStartFont)
        dialog->SetFont(gameScreen->m_pStartFont.Get(), false);
    letters->SetLettersText("GAME_TIMEOUT");
    return dialog;
}

// Builds the dialog from the "room_done_dlg" layer, and hands it the preview picture if it takes
// one.
Engine::ref_ptr<CControl> CGameState::CreateRoomDoneDialog()
{
    Engine::Controls::CControlsBuilder& builder = RequireControlsBuilder("UpdateRoom");
    Engine::Graphics::PlaceFile::CPlaceLayer& layer = gamePlace->GetLayer("room_done_dlg");
    Engine::ref_ptr<Engine::Controls::CDesktop> desktop = builder.GetControlsManager()->GetDesktop();
    Engine::ref_ptr<CControl> dialog(builder.CreateControlsFromPlaceLayer(desktop.Get(), &layer, nullptr).Get());
    if (gameScreen && gameScreen->m_pRoomDialogFont)
        dialog->SetFont(gameScreen->m_pRoomDialogFont.Get(), true);
    if (IFieldPictureDialog* picture = GetFieldDialog<IFieldPictureDialog>(dialog.Get()))
        picture->SetPicture(roomPreviewPicture);
    return dialog;
}

// Runs the room as a sequence over ticks. An opening fade runs first, then play goes on until the
// grid is solved, time runs out or the action is confirmed. The finish waits for its dialogs, runs
// a closing fade and resumes the walkers. After that, roomDoneFlag ends every later call at once.
void CGameState::UpdateRoom(Engine::ref_ptr<CTimeObject> parent, double time, double step)
{
    if (roomDoneFlag)
        return;
    ShowRoomButtons(true);

    // There is no live overlay curve at the first tick or after a Reset at the end of play; this
    // branch then starts a fade.
    if (!IsLiveTime(overlayCurve))
    {
        if (roomSolved)
        {
            if (CControl* timeout = AsControl(roomRef1))
            {
                IFieldLettersDialog* letters = dynamic_cast<IFieldLettersDialog*>(timeout);
                // The timeout dialog stays until its letters animation is done; the tick returns
                // until then.
                if (letters && !letters->IsAnimationDone())
                    return;
                timeout->Destroy();
                roomRef1.Reset();
                SetMenuControlInactive(false);
            }
            if (CControl* done = AsControl(roomRef2))
            {
                IFieldDialog* dialog = dynamic_cast<IFieldDialog*>(done);
                // The done dialog stays until control 1001 is pressed.
                if (!dialog || dialog->GetPressedControlId() != 1001)
                    return;
                done->Destroy();
                roomRef2.Reset();
                SetMenuControlInactive(false);
            }
            overlayCurve = new CEasyCurve(parent.Get(), 0.0f, 1.0f, 0.0, ROOM_DELAY, 0.0, 0.0);
        }
        else
        {
            // The opening fade clears flying scores left from earlier.
            flyingScores.clear();
            overlayCurve = new CEasyCurve(parent.Get(), 1.0f, 0.0f, 0.0, ROOM_DELAY, 0.0, 0.0);
        }
    }
    // Every tick returns here until the fade ends.
    if (!HasEnded(overlayCurve))
        return;

    if (roomSolved)
    {
        for (CWalker& walker : walkers)
            walker.StartResumeStep(time);
        roomDoneFlag = true;
        overlayCurve.Reset();
        flyingScores.clear();
        return;
    }

    // A tip of the field that stood when she went through the door stands over the room: answered
    // here it closes, and the room's own tip opens after it.
    CloseAnsweredTips(time);
    const CPlaceObject& hint = roomLayer->GetObject("hint_puzzle_move");
    // While the tip shows, the tick returns before the clock runs.
    if (ShowTip(true, ROOM_TIP, false, hint.GetCenterX(), hint.GetCenterY(), 0.0, -1.0))
        return;

    roomTimeLeft -= step;
    UpdateFlyingScores(parent, time);

    // The end tests wait until no swap or flash is running, so the last swap completes its
    // placement and flash first.
    if (!roomRef3 && !roomSwapAnim)
    {
        if (IsRoomSolved())
        {
            SetMenuControlInactive(true);
            // The win waits for roomWinDelay to drop below 0 while the grid stays solved.
            roomWinDelay -= step;
            if (roomWinDelay < 0.0)
            {
                PlayFieldSound("room_wall_win");
                roomSolved = true;
                overlayCurve.Reset();
                roomRef2 = CreateRoomDoneDialog().Get();
            }
        }
        else if (roomTimeLeft < 0.0 || (gameScreen && gameScreen->m_bActionConfirmed))
        {
            // Only a time-out makes a dialog; a confirmed action ends the room without one.
            // roomSolved marks the end of play in both cases.
            if (roomTimeLeft < 0.0)
            {
                roomRef1 = CreateTimeoutDialog().Get();
                SetMenuControlInactive(true);
            }
            roomSolved = true;
            // Resetting the curve sends the next tick into the finishing branch.
            overlayCurve.Reset();
        }
    }

    if (roomSolved)
        return;
    // When the flash ends, both picks are cleared.
    if (IsLiveTime(roomRef3) && HasEnded(roomRef3))
    {
        roomPickA = CCell(-1, -1);
        roomPickB = CCell(-1, -1);
        roomRef3.Reset();
    }
    if (IsLiveTime(roomSwapAnim) && HasEnded(roomSwapAnim))
    {
        // Exchanges the home cells at the two picks. t1 == roomPickB means A's tile now lies at
        // home in B. If A held (1, 0) and B = (1, 0) held (0, 0) with A = (0, 0), both land home
        // and score twice.
        const CCell t1 = GetRoomTile(roomPickA.x, roomPickA.y);
        const CCell t2 = GetRoomTile(roomPickB.x, roomPickB.y);
        SetRoomTile(roomPickB.x, roomPickB.y, t1.x, t1.y);
        SetRoomTile(roomPickA.x, roomPickA.y, t2.x, t2.y);
        roomSwapAnim.Reset();
        if (t1 == roomPickB || t2 == roomPickA)
        {
            PlayFieldSound("room_wall_set");
            if (t2 == roomPickA)
                AddRoomTileScore(parent, roomPickA);
            if (t1 == roomPickB)
                AddRoomTileScore(parent, roomPickB);
            roomRef3 = new CEasyCurve(parent.Get(), 0.0f, 1.0f, 0.0, ROOM_PLACED_TIME, 1.0, 0.0);
        }
        else
        {
            roomPickA = CCell(-1, -1);
            roomPickB = CCell(-1, -1);
        }
        // The tick ends here, so no press is read in the tick a swap completes.
        return;
    }
    // Presses are read only while idle and with mouse input present.
    if (roomSwapAnim || roomRef3 || !application || !application->m_pMouseInput)
        return;
    const Engine::Input::CMouseState& mouse = application->m_pMouseInput->GetMouse();
    // Only the press edge counts: the button is down now and was not down before.
    if (!mouse.IsButtonDown(0) || mouse.WasButtonDown(0))
        return;
    // A frame of several ticks shows its press edge to each of them: the press chooses one tile,
    // in the first tick that takes it, not the first tile and then the same one again.
    if (roomPressTaken && mouse.GetPollCount() == roomPressPoll)
        return;
    roomPressTaken = true;
    roomPressPoll = mouse.GetPollCount();
    int column = 0;
    int row = 0;
    if (!RoomTileFromPoint(mouse.GetX(), mouse.GetY(), column, row))
        return;
    PlayFieldSound("room_wall_click");
    // A negative x means there is no first pick yet.
    if (roomPickA.x < 0)
    {
        roomPickA = CCell(column, row);
        return;
    }
    roomPickB = CCell(column, row);
    roomSwapAnim = new CEasyCurve(parent.Get(), 0.0f, 1.0f, 0.0, ROOM_SWAP_TIME, 1.0, 1.0);
    // Updating at once starts the animation from this tick's time.
    roomSwapAnim->Update(time, step);
}

void CGameState::DrawRoom(Engine::Graphics::CGraphics* graphics)
{
    // The screen is cleared to black before anything is drawn.
    graphics->SetClearColor(Engine::CColor(0.0f, 0.0f, 0.0f, 1.0f));
    graphics->gClear(Engine::Graphics::CLEAR_COLOR);

    if (roomPreviewPicture && roomPreviewObject)
    {
        roomPreviewPicture->SetFrame(0);
        const Engine::Geometry::CPoint preview = roomPreviewObject->GetPosition();
        roomPreviewPicture->DrawInt(preview.x, preview.y);
    }
    const Engine::Geometry::CVector2 origin = TopLeftF(*roomTilesObject);
    roomPicture->SetFrame(0);
    const float wall[2] = {origin.x, origin.y};
    // Frame 0 covers the whole grid, so tiles at home, which are never drawn, show it.
    roomPicture->DrawRegionAt(wall, roomColumns * roomTileWidth, roomRows * roomTileHeight);
    roomPicture->SetFrame(1);

    Engine::Graphics::CSpriteBatch batch(graphics);
    // Pass 0 draws unpicked tiles, pass 1 the first pick and pass 2 the second. This keeps moving
    // picks above the rest, and the second pick above the first.
    for (int pass = 0; pass < 3; ++pass)
    {
        auto inPass = [&](const CCell& cell) {
            const int owner = cell == roomPickA ? 1 : cell == roomPickB ? 2 : 0;
            return owner == pass && GetRoomTile(cell.x, cell.y) != cell;
        };
        for (int r = 0; r < roomRows; ++r)
        {
            for (int c = 0; c < roomColumns; ++c)
            {
                if (!inPass(CCell(c, r)))
                    continue;
                const Engine::Geometry::CVector2 at = GetRoomTilePosition(c, r);
                const CCell home = GetRoomTile(c, r);
                QueueRoomTilePiece(batch, at.x, at.y, home.x, home.y);
            }
        }
        // The pieces are flushed before the frames are drawn, so the frames lie over them.
        batch.FlushIfBatching();
        for (int r = 0; r < roomRows; ++r)
        {
            for (int c = 0; c < roomColumns; ++c)
            {
                if (!inPass(CCell(c, r)))
                    continue;
                // Frame 0 marks the first pick while it waits for a second; every other tile gets
                // frame 1.
                const bool first = CCell(c, r) == roomPickA && !roomSwapAnim && !roomRef3;
                roomTileSprite->SetFrame(first ? 0 : 1);
                const Engine::Geometry::CVector2 at = GetRoomTilePosition(c, r);
                batch.DrawColored(0xFFFFFFFFu, roomTileSprite, at.x, at.y);
            }
        }
        batch.FlushIfBatching();
    }

    // Each pick that reached home is covered in yellow with alpha 1 - v, fading out as the curve
    // runs from 0 to 1.
    if (IsLiveTime(roomRef3))
    {
        const float v = CurveValue(roomRef3);
        for (const CCell* cell : {&roomPickB, &roomPickA})
        {
            if (cell->x < 0 || GetRoomTile(cell->x, cell->y) != *cell)
                continue;
            const Engine::Geometry::CVector2 at = GetRoomTilePosition(cell->x, cell->y);
            FillRect(graphics, at.x, at.y, static_cast<float>(roomTileWidth), static_cast<float>(roomTileHeight),
                     Engine::CColor(1.0f, 1.0f, 0.0f, 1.0f - v));
        }
    }

    // The background is drawn after the tiles, over them.
    roomLayer->GetObject("room_background").AsSpriteObject().Draw(0.0f, 0.0f, true, 1.0f);

    if (roomTimeIndicator && roomTimeTotal > 0.0)
    {
        Engine::Graphics::CSprite* bar = roomTimeIndicator->GetSprite();
        int frameWidth = 0;
        int frameHeight = 0;
        bar->GetFrameSize(frameWidth, frameHeight);
        const PlaceSDK::CPlaceRect& rect = roomTimeIndicator->GetObject()->GetRect();
        const double fullWidth = frameWidth * static_cast<double>(rect.m_Scale.x);
        // The bar shortens with the time left: a 200-pixel frame at scale 1 with 30 of 60 seconds
        // left gives 100. Nothing is drawn at 0 or below.
        const int width = static_cast<int>(fullWidth * roomTimeLeft / roomTimeTotal);
        if (width > 0)
        {
            const Engine::Geometry::CVector2 at = TopLeftF(*roomTimeIndicator);
            const float point[2] = {at.x, at.y};
            bar->DrawRegionAt(point, width, frameHeight);
        }
    }

    DrawFlyingScores();

    if (AsControl(roomRef2))
    {
        graphics->EnableAlphaBlend();
        // The screen is darkened to half black while the done dialog is live.
        FillRect(graphics, 0.0f, 0.0f, SCREEN_WIDTH, SCREEN_HEIGHT, Engine::CColor(0.0f, 0.0f, 0.0f, 0.5f));
    }
}
