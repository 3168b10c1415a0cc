// The field's tips, hint dialogs and room puzzle with the game's own dialogs: a record over a
// sprite library and layouts of the builders, the controls builder of the dialog tests, a locale
// with the hint texts and a mouse the tests script. Tips open one at a time inside their window
// and stay seen once closed; the room runs its delays, tip, clock, exchanges, win and time-out and
// resumes the walkers when it is done.
#include "DialogTestSupport.h"

#include "engine/controls/LocaleManager.h"
#include "engine/sprites/SprFileManager.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PuzzleMessageDlg.h"
#include "tests/engine/sound/FXCallRecorder.h"
#include "tests/game/field/BoardFixture.h"
#include "tests/game/field/ScriptedMouse.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

namespace
{

using namespace DialogTest;
using CCell = CGameState::CCell;

const char* const FIELD_LAYOUT =
    "layer hint_dlg\n"
    "object point bubble at=0,0 size=200,100 pivot=0,0\nvalue class CGameHintDlg\n"
    "object point text at=10,10 size=120,30 pivot=0,0\nvalue class CPuzzleStatic\nvalue id 1002\nvalue visible true\n"
    "object point ok at=50,60 size=40,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1001\nvalue visible true\n"
    "layer bad_hint_dlg\n"
    "object point bubble at=0,0 size=200,100 pivot=0,0\nvalue class CGameHintDlg\n"
    "object point text at=10,10 size=120,30 pivot=0,0\nvalue class CPuzzleStatic\nvalue id 1002\n"
    "layer room_done_dlg\n"
    "object point menu at=300,200 size=200,200 pivot=0,0\nvalue class CRoomDoneMenuDlg\n"
    "object point ok at=20,150 size=60,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1001\nvalue visible true\n"
    "layer room\n"
    "object point tiles at=100,100 size=40,40 pivot=0,0\n"
    "object point preview at=600,100 size=40,40 pivot=0,0\n"
    "object sprite room_background sprite=back at=0,0 size=40,30 pivot=0,0\n"
    "object sprite room_time_indicator sprite=back at=600,20 size=40,30 pivot=0,0\n"
    "object point hint_puzzle_move at=380,280 size=40,40 pivot=0,0\n"
    "layer top_menu\n"
    "object point budda at=700,20 size=40,40 pivot=0,0\n";

const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                           "<string id=\"HINT1\">A</string><string id=\"HINT2\">B</string>"
                           "<string id=\"HINT3\">A</string><string id=\"HINT5\">A</string>"
                           "<string id=\"HINT10\">B</string><string id=\"HINT24\">A</string>"
                           "</strings></locale></locales>";

class FieldDialogs : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // The field lies under the dialogs only: the fixture's parent over the whole screen takes
        // no press from it.
        m_pParent->ModifyStyle(0, Engine::Controls::STYLE_HITTRANSPARENT);
        Load(FIELD_LAYOUT);
        std::vector<BoardTest::SSpriteSpec> specs = BoardTest::FigureSprites();
        for (const char* tip : {"tip_center", "tip_left", "tip_right", "tip_top", "tip_bottom", "tip_left_top",
                                "tip_right_top", "tip_left_bottom", "tip_right_bottom"})
            specs.push_back({tip, 1, 8, 8});
        specs.push_back({"room_tile", 2, 20, 20});
        specs.push_back({"room_tiles1", 2, 40, 40});
        specs.push_back({"room_tiles_preview1", 1, 20, 20});
        m_Data.Write("spr/field.spr", BoardTest::FiguresLibrary(specs));
        m_pSprites = m_Graphics.GetSprFileManager()->LoadSprFile("spr/field.spr", false);
        ASSERT_TRUE(m_pSprites);
        m_Data.Write("Locale.xml", LOCALE);
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale("EN");
        m_Builder.SetLocaleManager(&m_Locale);

        m_Application.m_pLocaleManager = &m_Locale;
        m_Application.m_pDialogBuilder = &m_Builder;
        m_Application.m_pMouseInput = &m_Mouse.Get();
        m_Screen.m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Sounds);
        m_pMenu = Make("menu", 0, 0, 100, 20, Engine::Controls::STYLE_VISIBLE);
        m_Screen.m_pTopMenuDlg = m_pMenu.Get();
        m_Settings.InsertFloat("score_fly_time", 2.0f);
        m_Settings.InsertFloat("score_fly_distance", 60.0f);

        m_pState = std::make_unique<CGameState>(&m_Screen, &m_Application, m_pSprites.Get(), m_pSprites.Get(),
                                                m_pSprites.Get(), 0, &m_Settings);
        CGameState& state = *m_pState;
        state.gamePlace = m_pFile;
        state.hintFont = ControlsTest::MakeSymbolFont(&m_Graphics, u"AB", 6, 10);
        state.scoreFont = state.hintFont;
        state.cellWidth = 40.0f;
        state.cellHeight = 30.0f;
        state.roomLayer = &m_pFile->GetLayer("room");
        state.roomTilesObject = &state.roomLayer->GetObject("tiles");
        state.roomPreviewObject = &state.roomLayer->GetObject("preview");
        state.roomTimeIndicator = &state.roomLayer->GetObject("room_time_indicator").AsSpriteObject();
        state.roomPicture = m_pSprites->GetSprite("room_tiles1");
        state.roomTileSprite = m_pSprites->GetSprite("room_tile");
        state.roomPreviewPicture = m_pSprites->GetSprite("room_tiles_preview1");
        state.roomColumns = 2;
        state.roomRows = 2;
        state.roomTileWidth = 20;
        state.roomTileHeight = 20;
        m_pClock = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    }
    void TearDown() override
    {
        m_pState.reset();
        m_pClock.Reset();
        m_pMenu->Destroy();
        m_pMenu.Reset();
        m_pSprites.Reset();
        m_Screen.m_pSoundPart.Reset();
        DialogFixture::TearDown();
    }

    // The clock moves on by dt.
    void Advance(double dt)
    {
        m_dTime += dt;
        m_pClock->Update(m_dTime, dt);
    }
    static CGameHintDlg* Hint(const ref_ptr<CBaseControl>& control) { return dynamic_cast<CGameHintDlg*>(control.Get()); }
    // The player presses the dialog's button 1001 and its fade-out runs to its end.
    static void Confirm(CPuzzleDlg& dialog, int& command)
    {
        command = 1001;
        dialog.m_bFadedOut = 1;
    }
    bool MenuInactive() const { return m_pMenu->HasStyle(Engine::Controls::STATE_INACTIVE); }

    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
    Engine::CLocaleManager m_Locale;
    SoundTest::CFXCallRecorder m_Sounds;
    BoardTest::CMouseScript m_Mouse;
    CPartGameBase m_Screen;
    CGameApplicationBase m_Application;
    CGameSettings m_Settings;
    ref_ptr<CBaseControl> m_pMenu;
    std::unique_ptr<CGameState> m_pState;
    ref_ptr<CTimeObject> m_pClock;
    double m_dTime = 0.0;
};

TEST_F(FieldDialogs, AOneShotTipOpensOnceAtItsPointAndStaysSeenAfterItsButton)
{
    CGameState& state = *m_pState;
    EXPECT_TRUE(state.ShowTip(true, 3, true, 300, 200, 1.0, -1.0));
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play hint"});
    CGameHintDlg* dialog = Hint(state.hintSlots[3].dialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(state.hintSlots[3].shown);
    EXPECT_EQ(state.hintSlots[3].anchor, CCell(300, 200));
    EXPECT_TRUE(dialog->m_bFadeInWanted);
    EXPECT_STREQ(dialog->GetChildByID(1002)->GetText().GetString(), "A");
    // Placed once beside the point: upper left, below and right of it.
    EXPECT_EQ(dialog->GetWindowRect().left, 300);
    EXPECT_TRUE(dialog->m_bMirrorY);

    // Open until its button, then its fade-out, then closed.
    EXPECT_TRUE(state.ShowTip(true, 3, true, 300, 200, 2.0, -1.0));
    dialog->m_nCommand = 1001;
    EXPECT_TRUE(state.ShowTip(true, 3, true, 300, 200, 2.5, -1.0));
    EXPECT_TRUE(dialog->m_bFadeOutWanted);
    dialog->m_bFadedOut = 1;
    EXPECT_FALSE(state.ShowTip(true, 3, true, 300, 200, 3.0, -1.0));
    EXPECT_FALSE(state.hintSlots[3].dialog);
    EXPECT_TRUE(state.hintSlots[3].shown);
    EXPECT_EQ(state.hintSlots[3].time, 3.0);
    // Never again.
    EXPECT_FALSE(state.ShowTip(true, 3, true, 300, 200, 4.0, -1.0));
    EXPECT_TRUE(m_Sounds.Take().empty());
}

// The cell tests of a cell tip's search: counted, passed by one cell.
int g_nTipCellTests = 0;
CCell g_TipCell(-1, -1);
bool IsTheTipCell(const CGameState&, const CCell& cell, int)
{
    ++g_nTipCellTests;
    return cell == g_TipCell;
}

// A cell tip opens at its cell's point; once seen, while its dialog is open and after it closed,
// its answers stay those of the tip alone and the field is not searched for its cell again.
TEST_F(FieldDialogs, ACellTipOpensAtItsCellAndIsNotSearchedForOnceSeen)
{
    CGameState& state = *m_pState;
    state.fieldWidth = state.fieldHeight = 20;
    g_TipCell = CCell(12, 8);
    g_nTipCellTests = 0;
    EXPECT_TRUE(state.ShowCellTip(3, &IsTheTipCell, 0, 1.0));
    EXPECT_GT(g_nTipCellTests, 0);
    CGameHintDlg* dialog = Hint(state.hintSlots[3].dialog);
    ASSERT_TRUE(dialog);
    const Engine::Geometry::CPoint point = state.GetCellTipPoint(g_TipCell);
    EXPECT_EQ(state.hintSlots[3].anchor, CCell(point.x, point.y));

    g_nTipCellTests = 0;
    EXPECT_TRUE(state.ShowCellTip(3, &IsTheTipCell, 0, 2.0));
    dialog->m_nCommand = 1001;
    EXPECT_TRUE(state.ShowCellTip(3, &IsTheTipCell, 0, 2.5));
    EXPECT_TRUE(dialog->m_bFadeOutWanted);
    dialog->m_bFadedOut = 1;
    EXPECT_FALSE(state.ShowCellTip(3, &IsTheTipCell, 0, 3.0));
    EXPECT_FALSE(state.hintSlots[3].dialog);
    EXPECT_EQ(state.hintSlots[3].time, 3.0);
    EXPECT_FALSE(state.ShowCellTip(3, &IsTheTipCell, 0, 4.0));
    EXPECT_FALSE(state.hintSlots[3].dialog);
    EXPECT_EQ(g_nTipCellTests, 0);
}

// A tip whose cause has gone before the player answers it (a bonus that reached its slot and left
// the list, a slot whose tool was used up) is checked no more; its button still closes it. The
// first hint dialog keeps its own closing.
TEST_F(FieldDialogs, AnAnsweredTipClosesWithoutItsCheck)
{
    CGameState& state = *m_pState;
    const int tip = 5;
    ASSERT_TRUE(state.ShowTip(true, tip, false, 300, 300, 1.0, -1.0));
    CGameHintDlg* dialog = Hint(state.hintSlots[tip].dialog);
    ASSERT_TRUE(dialog);
    state.CloseAnsweredTips(1.5);
    EXPECT_TRUE(state.hintSlots[tip].dialog) << "unanswered";
    dialog->m_nCommand = 1001;
    state.CloseAnsweredTips(2.0);
    EXPECT_TRUE(dialog->m_bFadeOutWanted);
    ASSERT_TRUE(state.hintSlots[tip].dialog);
    dialog->m_bFadedOut = 1;
    state.CloseAnsweredTips(2.5);
    EXPECT_FALSE(state.hintSlots[tip].dialog);
    EXPECT_EQ(state.hintSlots[tip].time, 2.5);
    EXPECT_FALSE(state.IsHintOpen());

    ref_ptr<CBaseControl> first = state.CreateHintDialog(3);
    state.hintDialog = first;
    state.hintSlots[3].dialog = first;
    CGameHintDlg* firstDialog = Hint(first);
    ASSERT_TRUE(firstDialog);
    Confirm(*firstDialog, firstDialog->m_nCommand);
    state.CloseAnsweredTips(3.0);
    EXPECT_TRUE(state.hintSlots[3].dialog) << "the first hint dialog closes by its own step";
    first->Destroy();
}

TEST_F(FieldDialogs, TipsOpenOneAtATimeInsideTheirWindowAndNotWhenHintsAreHidden)
{
    CGameState& state = *m_pState;
    struct
    {
        int x;
        int y;
        bool check;
        bool opens;
    } points[] = {
        {99, 300, true, false}, {100, 300, true, true},  {699, 499, true, true},
        {700, 300, true, false}, {300, 500, true, false}, {50, 50, false, true},
    };
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.x * 1000 + p.y);
        state.hintSlots[5] = CHintSlot();
        EXPECT_EQ(state.ShowTip(true, 5, p.check, p.x, p.y, 1.0, -1.0), p.opens);
        if (CGameHintDlg* dialog = Hint(state.hintSlots[5].dialog))
            dialog->Destroy();
        state.hintSlots[5].dialog.Reset();
    }
    // No condition, nothing.
    state.hintSlots[5] = CHintSlot();
    EXPECT_FALSE(state.ShowTip(false, 5, false, 300, 300, 1.0, -1.0));
    // While one is open no other opens.
    ASSERT_TRUE(state.ShowTip(true, 5, false, 300, 300, 1.0, -1.0));
    EXPECT_FALSE(state.ShowTip(true, 3, false, 300, 300, 1.0, -1.0));
    EXPECT_FALSE(state.hintSlots[3].shown);
    state.hintSlots[5].dialog->Destroy();
    state.hintSlots[5].dialog.Reset();

    // The statue tip of a late pack names no slot: nothing opens, nothing is written.
    EXPECT_FALSE(state.ShowTip(true, CGameState::STATUE_TIP + 40, false, 300, 300, 1.0, -1.0));
    EXPECT_FALSE(state.ShowTip(true, -1, false, 300, 300, 1.0, -1.0));
    EXPECT_FALSE(state.IsHintOpen());
    m_Sounds.Take();

    // "hide_hints" in the locale keeps every tip closed.
    m_Data.Write("Hidden.xml", "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                               "<string id=\"hide_hints\">1</string></strings></locale></locales>");
    Engine::CLocaleManager hidden;
    hidden.Load("Hidden.xml");
    hidden.SetActiveLocale("EN");
    m_Application.m_pLocaleManager = &hidden;
    EXPECT_FALSE(state.ShowTip(true, 3, false, 300, 300, 1.0, -1.0));
    EXPECT_FALSE(state.OpenFirstHintDialog(m_pClock, false));
    EXPECT_TRUE(m_Sounds.Take().empty());
    m_Application.m_pLocaleManager = &m_Locale;
}

TEST_F(FieldDialogs, ARepeatingTipOpensOnItsNextCheckAndAgainItsDelayAfterEachClosing)
{
    CGameState& state = *m_pState;
    // The first check starts its clock a whole delay back.
    EXPECT_FALSE(state.ShowTip(true, 5, false, 300, 300, 1.0, 5.0));
    EXPECT_EQ(state.hintSlots[5].time, -4.0);
    EXPECT_TRUE(state.ShowTip(true, 5, false, 300, 300, 1.1, 5.0));
    EXPECT_TRUE(state.hintSlots[5].pending);
    CGameHintDlg* dialog = Hint(state.hintSlots[5].dialog);
    Confirm(*dialog, dialog->m_nCommand);
    EXPECT_FALSE(state.ShowTip(true, 5, false, 300, 300, 2.0, 5.0));
    EXPECT_FALSE(state.ShowTip(true, 5, false, 300, 300, 6.9, 5.0));
    EXPECT_TRUE(state.ShowTip(true, 5, false, 300, 300, 7.1, 5.0));
    state.hintSlots[5].dialog->Destroy();
}

TEST_F(FieldDialogs, AHintLayoutWithoutItsControlsIsRefusedNamingTheLayerAndTheId)
{
    CGameState& state = *m_pState;
    Load(std::string("layer hint_dlg\n"
                     "object point bubble at=0,0 size=200,100 pivot=0,0\nvalue class CGameHintDlg\n"
                     "object point ok at=50,60 size=40,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1001\n"));
    state.gamePlace = m_pFile;
    EXPECT_EQ(Tests::ThrownMessage([&] { state.CreateHintDialog(3); }),
              "CGameState::CreateHintDialog() : FAILED : Layer 'hint_dlg' has no control 1002");
    // The half-made dialog is gone again.
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), 2);
    // Without the button the bubble's own set-up fails; the layer is named with its message.
    Load(std::string("layer hint_dlg\n"
                     "object point bubble at=0,0 size=200,100 pivot=0,0\nvalue class CGameHintDlg\n"
                     "object point text at=10,10 size=120,30 pivot=0,0\nvalue class CPuzzleStatic\nvalue id 1002\n"));
    state.gamePlace = m_pFile;
    const std::string message = Tests::ThrownMessage([&] { state.CreateHintDialog(3); });
    EXPECT_EQ(message.rfind("CGameState::CreateHintDialog() : FAILED : Layer 'hint_dlg': ", 0), 0u) << message;
    EXPECT_NE(message.find("1001"), std::string::npos) << message;
    state.gamePlace.Reset();
}

TEST_F(FieldDialogs, AClosedHintDialogStaysSeenAndGoesToTheProfileAsSeen)
{
    CGameState& state = *m_pState;
    ASSERT_TRUE(state.OpenFirstHintDialog(m_pClock, false));
    CGameHintDlg* first = Hint(state.hintDialog);
    ASSERT_TRUE(first);
    EXPECT_EQ(state.hintSlots[1].dialog.Get(), first);
    EXPECT_TRUE(state.hintSlots[1].shown);
    EXPECT_EQ(state.UpdateHintDialogClosing(state.hintDialog, 1), CGameState::HINT_DIALOG_OPEN);
    first->m_nCommand = 1001;
    EXPECT_EQ(state.UpdateHintDialogClosing(state.hintDialog, 1), CGameState::HINT_DIALOG_CLOSING);
    first->m_bFadedOut = 1;
    EXPECT_EQ(state.UpdateHintDialogClosing(state.hintDialog, 1), CGameState::HINT_DIALOG_CLOSED);
    EXPECT_FALSE(state.hintDialog);
    EXPECT_FALSE(state.hintSlots[1].dialog);
    EXPECT_TRUE(state.hintSlots[1].shown);
    // Not opened again on the next tick.
    EXPECT_FALSE(state.OpenFirstHintDialog(m_pClock, false));
    EXPECT_EQ(state.UpdateHintDialogClosing(state.hintDialog, 1), CGameState::HINT_DIALOG_NONE);

    struct CProfiles : Engine::CStdGamePlayerProfiles
    {
        Engine::CStdGamePlayerProfile* CreateProfile() override { return new CPlayerProfile(); }
    } profiles;
    auto* profile = static_cast<CPlayerProfile*>(profiles.CreateProfile());
    profiles.AddProfile(profile);
    profiles.SetCurrentProfile(profile);
    m_Application.m_pProfiles = &profiles;
    state.SaveHintsToProfile();
    EXPECT_TRUE(profile->m_HintShown[1]);
    m_Application.m_pProfiles = nullptr;
}

TEST_F(FieldDialogs, ClosingEitherHintDialogReleasesTheMoveHintTimer)
{
    CGameState& state = *m_pState;
    for (int id : {1, 2})
    {
        SCOPED_TRACE(id);
        ref_ptr<CBaseControl>& dialog = id == 1 ? state.hintDialog : state.hintDialog2;
        dialog = state.CreateHintDialog(id);
        state.hintSlots[id].dialog = dialog;
        state.hintSlots[id].shown = true;
        state.moveHintTimeline = new Engine::KeyFramer::CEndlessTimeSpan(m_pClock.Get(), 0.0);
        CGameHintDlg* hint = Hint(dialog);
        ASSERT_TRUE(hint);
        hint->m_nCommand = 1001;
        hint->m_bFadedOut = 1;
        EXPECT_EQ(state.UpdateHintDialogClosing(dialog, id), CGameState::HINT_DIALOG_CLOSED);
        EXPECT_FALSE(dialog);
        EXPECT_FALSE(state.hintSlots[id].dialog);
        EXPECT_FALSE(state.moveHintTimeline);
    }
}

TEST_F(FieldDialogs, ClearingTheLevelClosesEveryHintDialog)
{
    CGameState& state = *m_pState;
    ASSERT_TRUE(state.ShowTip(true, 5, false, 300, 300, 1.0, -1.0));
    ASSERT_TRUE(state.OpenFirstHintDialog(m_pClock, false));
    const int before = m_Manager.GetDesktop()->GetChildCount();
    state.ClearLevel();
    EXPECT_FALSE(state.IsHintOpen());
    EXPECT_FALSE(state.hintDialog);
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), before - 2);
}

TEST_F(FieldDialogs, TheRecordGoingClosesItsDialogsAndStopsTheLoopingSounds)
{
    ASSERT_TRUE(m_pState->ShowTip(true, 5, false, 300, 300, 1.0, -1.0));
    ASSERT_TRUE(m_pState->OpenFirstHintDialog(m_pClock, false));
    const int before = m_Manager.GetDesktop()->GetChildCount();
    m_Sounds.Take();
    m_pState.reset();
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), before - 2);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"stop byr", "stop girl_water", "stop bonus_fly_akcent"}));
}

TEST_F(FieldDialogs, AShownTipEndsTheTickBeforeTheFieldReadsTheMouse)
{
    CGameState& state = *m_pState;
    // A 3 x 3 field of two figures in a chequer: no run.
    CLevelDesc level;
    level.m_FigureNames = {"red", "blue"};
    state.levelDesc = &level;
    state.fieldWidth = 3;
    state.fieldHeight = 3;
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(&state, m_pSprites.Get(), nullptr, nullptr);
            ground->m_fPosX = x * 40.0f;
            ground->m_fPosY = y * 30.0f;
            ground->m_pUnder = m_pSprites->GetSprite("under");
            state.SetStaticItem(x, y, ground.Get());
            ref_ptr<CFieldItem> item = new CFieldItem((x + y) % 2, &state, m_pSprites.Get());
            item->m_fPosX = ground->m_fPosX;
            item->m_fPosY = ground->m_fPosY;
            state.SetItem(x, y, item.Get());
        }
    }
    for (const char* name : {"level_move_highlight_fps", "level_item_hover_fps", "swapping_time", "item_destroy_time"})
        m_Settings.InsertFloat(name, 1.0f);
    m_Settings.InsertFloat("level_think_time", 100.0f);
    m_Settings.InsertFloat("fall_acceleration", 2000.0f);
    m_Settings.InsertInt("fall_new_items", 2);
    m_Screen.m_bAcceptInput = true;
    // The first level's dialogs were seen; the statue tip of pack 0 was not.
    state.hintSlots[1].shown = true;
    state.hintSlots[2].shown = true;
    auto tick = [&](bool left) {
        m_Mouse.Poll(60, 45, left);
        Advance(0.125);
        state.Update(m_pClock, 60, 45, m_dTime, 0.125);
    };

    tick(true);
    CGameHintDlg* tip = Hint(state.hintSlots[CGameState::STATUE_TIP].dialog);
    ASSERT_TRUE(tip);
    EXPECT_EQ(state.hintSlots[CGameState::STATUE_TIP].anchor, CCell(720, 40));
    EXPECT_FALSE(state.cellSelected);
    tick(false);
    tick(true);
    EXPECT_FALSE(state.cellSelected);
    EXPECT_EQ(state.thinkTime, 0.0);
    // Closed: the same press now selects the cell under the mouse.
    Confirm(*tip, tip->m_nCommand);
    tick(false);
    tick(true);
    EXPECT_TRUE(state.cellSelected);
    EXPECT_EQ(state.swapCellA, CCell(1, 1));
    state.ClearLevel();
}

// The room's grid: (0, 0) and (1, 0) hold each other's tiles, (0, 1) and (1, 1) are home.
class RoomPuzzle : public FieldDialogs
{
protected:
    void SetUp() override
    {
        FieldDialogs::SetUp();
        CGameState& state = *m_pState;
        state.SetRoomTile(0, 0, 1, 0);
        state.SetRoomTile(1, 0, 0, 0);
        state.SetRoomTile(0, 1, 0, 1);
        state.SetRoomTile(1, 1, 1, 1);
        state.walkers.emplace_back(&state);
        state.walkers.emplace_back(&state);
    }
    // One room tick of 0.1 s with the mouse over the tile's middle, pressed or not.
    void Tick(int column = -1, int row = -1, bool press = false)
    {
        const int x = column < 0 ? 10 : 110 + 20 * column;
        const int y = row < 0 ? 10 : 110 + 20 * row;
        m_Mouse.Poll(x, y, press);
        Advance(STEP);
        m_pState->UpdateRoom(m_pClock, m_dTime, STEP);
    }
    void Click(int column, int row)
    {
        Tick(column, row, true);
        Tick(column, row, false);
    }
    // Ticks until the delay has run (and the tip, when open, is confirmed).
    void Open()
    {
        for (int n = 0; n < 11; ++n)
            Tick();
    }
    static constexpr double STEP = 0.1;
};

TEST_F(RoomPuzzle, TheClockStandsDuringTheOpeningAndTheTipAndRunsAfterwards)
{
    CGameState& state = *m_pState;
    Open();
    EXPECT_EQ(state.roomTimeLeft, 240.0);
    // The delay has ended: tip 10 opens at the middle of "hint_puzzle_move" and holds the clock.
    Tick();
    CGameHintDlg* tip = Hint(state.hintSlots[10].dialog);
    ASSERT_TRUE(tip);
    EXPECT_EQ(state.hintSlots[10].anchor, CCell(400, 300));
    Tick();
    EXPECT_EQ(state.roomTimeLeft, 240.0);
    // The tick that closes the tip runs the clock.
    Confirm(*tip, tip->m_nCommand);
    Tick();
    EXPECT_FALSE(state.hintSlots[10].dialog);
    EXPECT_NEAR(state.roomTimeLeft, 240.0 - STEP, 1e-9);
    Tick();
    EXPECT_NEAR(state.roomTimeLeft, 240.0 - 2 * STEP, 1e-9);
    m_Sounds.Take();
}

TEST_F(RoomPuzzle, ASessionOfClicksExchangesScoresWinsAndResumesTheWalkers)
{
    CGameState& state = *m_pState;
    state.hintSlots[10].shown = true;
    Open();
    m_Sounds.Take();
    // A home tile cannot be chosen.
    Click(1, 1);
    EXPECT_EQ(state.roomPickA, CCell(-1, -1));
    EXPECT_TRUE(m_Sounds.Take().empty());
    // A tile chosen twice exchanges with itself and nothing changes.
    Click(0, 0);
    EXPECT_EQ(state.roomPickA, CCell(0, 0));
    Click(0, 0);
    EXPECT_EQ(state.roomPickB, CCell(0, 0));
    EXPECT_TRUE(state.roomSwapAnim);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play room_wall_click", "play room_wall_click"}));
    for (int n = 0; n < 5; ++n)
        Tick();
    EXPECT_FALSE(state.roomSwapAnim);
    EXPECT_EQ(state.roomPickA, CCell(-1, -1));
    EXPECT_EQ(state.GetRoomTile(0, 0), CCell(1, 0));
    EXPECT_EQ(state.score, 0);

    // Two tiles that go home: one sound, two flying 15s, 30 points.
    Click(0, 0);
    Click(1, 0);
    // Half way through the exchange the first tile stands between the two homes.
    const Engine::Geometry::CVector2 between = state.GetRoomTilePosition(0, 0);
    EXPECT_GT(between.x, 100.0f);
    EXPECT_LT(between.x, 120.0f);
    for (int n = 0; n < 5 && state.roomSwapAnim; ++n)
        Tick();
    EXPECT_TRUE(state.IsRoomSolved());
    EXPECT_EQ(state.score, 30);
    EXPECT_EQ(state.flyingScores.size(), 2u);
    EXPECT_TRUE(state.roomRef3);
    EXPECT_EQ(m_Sounds.Take(),
              (std::vector<std::string>{"play room_wall_click", "play room_wall_click", "play room_wall_set"}));
    // The flash ends, the win delay counts down while the clock still runs.
    const double clock = state.roomTimeLeft;
    for (int n = 0; n < 4; ++n)
        Tick();
    EXPECT_FALSE(state.roomRef3);
    EXPECT_TRUE(MenuInactive());
    EXPECT_LT(state.roomTimeLeft, clock);
    EXPECT_LT(state.roomWinDelay, 1.0);
    for (int n = 0; n < 12 && !state.roomSolved; ++n)
        Tick();
    ASSERT_TRUE(state.roomSolved);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play room_wall_win"});
    CRoomDoneMenuDlg* done = dynamic_cast<CRoomDoneMenuDlg*>(state.roomRef2.Get());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->m_pWallpaper, state.roomPreviewPicture);

    // The dialog waits for its button; the clock stands.
    const double stopped = state.roomTimeLeft;
    Tick();
    Tick();
    EXPECT_TRUE(state.roomRef2);
    EXPECT_EQ(state.roomTimeLeft, stopped);
    done->m_nCommand = 1001;
    Tick();
    EXPECT_FALSE(state.roomRef2);
    EXPECT_FALSE(MenuInactive());
    // The closing delay, then every walker resumes and the room is done.
    for (int n = 0; n < 10; ++n)
        Tick();
    EXPECT_FALSE(state.roomDoneFlag);
    Tick();
    EXPECT_TRUE(state.roomDoneFlag);
    EXPECT_FALSE(state.overlayCurve);
    for (const CWalker& walker : state.walkers)
        EXPECT_TRUE(walker.m_pStepCurve);
    EXPECT_EQ(state.roomTimeLeft, stopped);
}

// A tip of the field still open when she goes through the door stands over the room until its
// button is pressed there; then it closes and the room's tip opens.
TEST_F(RoomPuzzle, AFieldTipStandingWhenTheRoomOpensClosesByItsButtonThenTheRoomsTipOpens)
{
    CGameState& state = *m_pState;
    ASSERT_TRUE(state.ShowTip(true, 5, false, 100, 100, m_dTime, -1.0));
    CGameHintDlg* field = Hint(state.hintSlots[5].dialog);
    ASSERT_TRUE(field);
    Open();
    Tick();
    EXPECT_TRUE(CBaseControl::IsAlive(field));
    EXPECT_FALSE(state.hintSlots[10].dialog);
    Confirm(*field, field->m_nCommand);
    Tick();
    EXPECT_FALSE(state.hintSlots[5].dialog);
    Tick();
    EXPECT_TRUE(Hint(state.hintSlots[10].dialog));
    m_Sounds.Take();
}

// A slow frame runs several ticks, and each sees the frame's press edge: a click chooses one tile,
// whose exchange the next click starts.
TEST_F(RoomPuzzle, AClickInAFrameOfSeveralTicksChoosesOneTile)
{
    CGameState& state = *m_pState;
    state.hintSlots[10].shown = true;
    Open();
    m_Sounds.Take();
    auto frame = [&](int column, int row, bool press, int ticks) {
        m_Mouse.Poll(110 + 20 * column, 110 + 20 * row, press);
        for (int n = 0; n < ticks; ++n)
        {
            Advance(STEP);
            state.UpdateRoom(m_pClock, m_dTime, STEP);
        }
    };
    frame(0, 0, true, 3);
    EXPECT_EQ(state.roomPickA, CCell(0, 0));
    EXPECT_EQ(state.roomPickB, CCell(-1, -1));
    EXPECT_FALSE(state.roomSwapAnim);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play room_wall_click"});
    frame(0, 0, false, 3);
    // The next press, in a frame of its own, exchanges the two tiles.
    frame(1, 0, true, 3);
    EXPECT_EQ(state.roomPickB, CCell(1, 0));
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play room_wall_click"});
    for (int n = 0; n < 5 && state.roomSwapAnim; ++n)
        frame(1, 0, false, 3);
    EXPECT_TRUE(state.IsRoomSolved());
}

TEST_F(RoomPuzzle, TimeRunsOutOnlyAfterTheRunningExchangeAndEndsWithTheLetters)
{
    CGameState& state = *m_pState;
    // Three tiles away: exchanging (0, 0) and (1, 1) puts one of them home.
    state.SetRoomTile(0, 0, 1, 1);
    state.SetRoomTile(1, 1, 1, 0);
    state.SetRoomTile(1, 0, 0, 0);
    state.hintSlots[10].shown = true;
    Open();
    state.roomTimeLeft = 0.35;
    Click(0, 0);
    // The press starts the exchange; the clock passes 0 on the release.
    Click(1, 1);
    ASSERT_TRUE(state.roomSwapAnim);
    EXPECT_LT(state.roomTimeLeft, 0.0);
    EXPECT_FALSE(state.roomSolved);
    for (int n = 0; n < 10 && !state.roomSolved; ++n)
        Tick();
    ASSERT_TRUE(state.roomSolved);
    EXPECT_FALSE(state.roomSwapAnim);
    EXPECT_FALSE(state.roomRef3);
    EXPECT_EQ(state.score, 15);
    EXPECT_EQ(state.GetRoomTile(1, 1), CCell(1, 1));
    CPuzzleMessageLettersDlg* letters = dynamic_cast<CPuzzleMessageLettersDlg*>(state.roomRef1.Get());
    ASSERT_TRUE(letters);
    EXPECT_STREQ(letters->m_sTextId.GetString(), "GAME_TIMEOUT");
    EXPECT_EQ(letters->GetWindowRect().right, 800);
    EXPECT_EQ(letters->GetWindowRect().bottom, 600);
    EXPECT_EQ(letters->GetID(), -1);
    EXPECT_TRUE(MenuInactive());
    EXPECT_FALSE(state.roomRef2);
    // Without letters to fly the word is done at once: the dialog goes and the closing starts.
    Tick();
    EXPECT_FALSE(state.roomRef1);
    EXPECT_FALSE(MenuInactive());
    EXPECT_TRUE(state.overlayCurve);
    m_Sounds.Take();
}

} // namespace
