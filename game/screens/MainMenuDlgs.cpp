/*
 * Implements the dialogs declared in MainMenuDlgs.h. Every handler reaches the game through
 * ApplicationOf and ProfilesOf, which throw when the dialog is not shown by a game that has player
 * profiles. The name dialog stores the pressed id and sends NAME_NOTIFY to its owner; the owner's
 * OnEvent then reads that id and the typed name, and either calls RefuseName or adds a current
 * profile with AddCurrentProfile. The players dialog makes the name dialog modal and takes
 * modality back in Update once it has faded out. The options dialog's sliders are seeded by
 * SetConfig and checked every Update, which writes any changed volume to the config and the sound
 * manager.
 */
#include "game/screens/MainMenuDlgs.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Edit.h"
#include "engine/controls/LocaleManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sound/SoundManager.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PuzzleSliders.h"

#include <cmath>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::CControlEvent;
using Engine::Controls::STATE_INACTIVE;
using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_VISIBLE;

namespace
{
// The slider positions run 0 .. 100 for the volumes 0 .. 1.
constexpr float POSITION_TO_VOLUME = 0.01f;
constexpr double VOLUME_TO_POSITION = 100.01;

// Throws instead of returning null, so callers can use the result directly.
CGameApplication& ApplicationOf(const CBaseControl& control)
{
    CGameApplication* application = CGameApplication::FromControl(control);
    if (!application)
        throw Engine::CException("Main menu dialog : FAILED : The dialog is not shown by the game");
    return *application;
}

// Throws when the game has no profile store, so every profile handler can assume one.
Engine::CStdGamePlayerProfiles& ProfilesOf(const CBaseControl& control)
{
    Engine::CStdGamePlayerProfiles* profiles = ApplicationOf(control).GetPlayerProfiles();
    if (!profiles)
        throw Engine::CException("Main menu dialog : FAILED : The game has no player profiles");
    return *profiles;
}

// The main menu's "main_menu_font" when the current screen is the main menu.
ref_ptr<Engine::Graphics::CFont> MainMenuFont(const CBaseControl& control)
{
    // Returns null when the dialog is not shown by the game or the current part is not the main
    // menu. Callers pass that null on to SetFont.
    CGameApplication* application = CGameApplication::FromControl(control);
    if (!application)
        return nullptr;
    CPartMainMenu* menu = dynamic_cast<CPartMainMenu*>(application->GetCurrentPart().Get());
    return menu ? menu->GetFont() : nullptr;
}

// A name dialog's notification of OK or cancel.
bool IsNameNotification(const CControlEvent& event, const CEditNameDlg* nameDialog)
{
    // All four tests must hold. A null name dialog never matches, so an owner without a name
    // dialog lets these events pass untouched.
    return event.m_nKind == Engine::Controls::EVENT_NOTIFY && event.m_nNotifyCode == NAME_NOTIFY && nameDialog &&
           event.m_pControl == nameDialog;
}

// Makes a profile of the name, adds it to the store and makes it current.
CPlayerProfile& AddCurrentProfile(Engine::CStdGamePlayerProfiles& profiles, const Engine::CString& name)
{
    // The store keeps the new profile until it is removed. CPlayersDlg deletes the profile that
    // RemoveProfileAt hands back.
    CPlayerProfile* profile = new CPlayerProfile();
    profile->SetName(name);
    profiles.AddProfile(profile);
    profiles.GetProfileIndexSafe(profile);
    profiles.SetCurrentProfile(profile);
    return *profile;
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Main menu

CMainMenuDlg::~CMainMenuDlg()
{
    m_pNameDlg.Reset();
}

void CMainMenuDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    // Any queued control drawing is flushed before the picture and again after it, so the picture
    // is drawn between what came before and the children. Blending is switched on again at the end
    // for whatever draws next.
    context.EnableAlphaBlend();
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject();
    if (picture && picture->GetSprite())
    {
        context.Flush();
        // The colour is reset to opaque white on every draw, so a tint or alpha left on the shared
        // place object does not carry over.
        picture->GetObject()->SetPackedColor(Engine::Graphics::COLOR_OPAQUE_WHITE);
        picture->Draw(0.0f, 0.0f, true, 1.0f);
        context.Flush();
    }
    DrawChildren(context);
    context.EnableAlphaBlend();
}

bool CMainMenuDlg::OnEvent(CControlEvent& event)
{
    // Only OK is acted on here. Cancel leaves the name dialog as it is and just passes the event
    // on.
    if (IsNameNotification(event, m_pNameDlg.Get()))
    {
        const Engine::CString name = m_pNameDlg->GetName();
        if (m_pNameDlg->m_nCommand == NAME_OK && !name.IsEmpty())
        {
            AddCurrentProfile(ProfilesOf(*this), name);
            m_pNameDlg->FadeOut();
            // Setting Play here lets the screen read the command as if Play had been pressed, now
            // that a current profile exists.
            m_nCommand = MENU_PLAY;
        }
        else if (m_pNameDlg->m_nCommand == NAME_OK)
            m_pNameDlg->RefuseName(CEditNameDlg::NAME_EMPTY_TEXT);
    }
    // The base dialog sees every event, including the name notification.
    return CDialog::OnEvent(event);
}

// -------------------------------------------------------------------------------------------------
// Name

CEditNameDlg::~CEditNameDlg()
{
    m_pOwner.Reset();
}

bool CEditNameDlg::OnCommand(int id, int)
{
    // The id is stored before the notification is sent, because the owner's OnEvent reads
    // m_nCommand while handling that notification.
    m_nCommand = id;
    // Without an owner or a manager the command is only stored and nobody is told.
    if ((id == NAME_CANCEL || id == NAME_OK) && m_pOwner && m_pManager)
        m_pManager->SendNotify(m_pOwner.Get(), this, NAME_NOTIFY, nullptr);
    return true;
}

bool CEditNameDlg::OnEvent(CControlEvent& event)
{
    return CBaseControl::OnEvent(event);
}

void CEditNameDlg::OnInitDialog()
{
    ref_ptr<CBaseControl> edit = GetChildByID(NAME_EDIT);
    // The font can be null when the dialog is not on the main menu. The length limit applies only
    // when the child really is a CEdit.
    edit->SetFont(MainMenuFont(*this).Get(), false);
    if (Engine::Controls::CEdit* box = dynamic_cast<Engine::Controls::CEdit*>(edit.Get()))
        box->SetMaxLength(MAX_NAME_LENGTH);
    // The caption's first text is kept so PrepareEdit can bring it back after RefuseName has
    // replaced it.
    if (ref_ptr<CBaseControl> caption = FindChildByID(NAME_CAPTION))
        m_sPrompt = caption->GetTextW();
}

Engine::CString CEditNameDlg::GetName()
{
    return GetChildByID(NAME_EDIT)->GetText();
}

void CEditNameDlg::SetName(const char* text)
{
    GetChildByID(NAME_EDIT)->SetText(text);
}

// Run each time the dialog is shown, so a caption left by an earlier refusal gives way to the
// original prompt.
void CEditNameDlg::PrepareEdit()
{
    ref_ptr<CBaseControl> edit = GetChildByID(NAME_EDIT);
    if (Engine::Controls::CEdit* box = dynamic_cast<Engine::Controls::CEdit*>(edit.Get()))
        box->SetMaxLength(MAX_NAME_LENGTH);
    if (ref_ptr<CBaseControl> caption = FindChildByID(NAME_CAPTION))
        caption->SetTextW(m_sPrompt);
    edit->SetFocus();
}

void CEditNameDlg::RefuseName(const char* textId)
{
    // Unlike OnInitDialog and PrepareEdit, this uses GetChildByID, so the caption is expected to
    // exist.
    GetChildByID(NAME_CAPTION)->SetTextW(CGameApplication::GetLocale(*this).FindStringW(textId));
    GetChildByID(NAME_EDIT)->SetFocus();
}

// -------------------------------------------------------------------------------------------------
// Options

namespace
{
// Throws when the id belongs to a control that is not a volume slider, so an OPTIONS_MUSIC or
// OPTIONS_SOUND control of the wrong kind fails loudly.
CPuzzleVolumeSlider& Slider(const CBaseControl& dialog, int id)
{
    ref_ptr<CBaseControl> control = dialog.GetChildByID(id);
    CPuzzleVolumeSlider* slider = dynamic_cast<CPuzzleVolumeSlider*>(control.Get());
    if (!slider)
        throw Engine::CException("COptionsDlg : FAILED : Control %d is not a volume slider", id);
    return *slider;
}

// Applies the slider's volume when its position maps to another value than the one applied.
void ApplySlider(CPuzzleVolumeSlider& slider, CGameConfigFile* config, Engine::Sound::ISoundManagerService* sound,
                 bool music)
{
    // Position 37 gives volume 0.37. An unmoved slider matches m_fAppliedValue and returns at
    // once, so this runs cheaply every frame.
    const float volume = static_cast<float>(slider.GetPosition()) * POSITION_TO_VOLUME;
    if (volume == slider.m_fAppliedValue)
        return;
    if (config)
    {
        if (music)
            config->SetMusicVolume(volume);
        else
            config->SetSoundVolume(volume);
    }
    // The sound manager is written only when its volume differs, and UpdateVolumes then refreshes
    // only the kind that changed, music or effects.
    if (sound)
    {
        const float current = music ? sound->GetMusicVolume() : sound->GetSoundVolume();
        if (current != volume)
        {
            if (music)
                sound->SetMusicVolume(volume);
            else
                sound->SetSoundVolume(volume);
            sound->UpdateVolumes(music ? Engine::Sound::SOUND_KIND_MUSIC : Engine::Sound::SOUND_KIND_EFFECTS);
        }
    }
    // The applied value is recorded even with no config and no sound manager, so the same position
    // is not handled again.
    slider.m_fAppliedValue = volume;
}

void SetSliderVolume(CPuzzleVolumeSlider& slider, float volume)
{
    // The applied value is set before the position, so the next Update compares against the
    // config's volume: 0.5 sets position 50, which maps back to 0.5 and writes nothing.
    slider.m_fAppliedValue = volume;
    slider.SetPosition(static_cast<int>(volume * VOLUME_TO_POSITION));
}
} // namespace

void COptionsDlg::OnInitDialog()
{
    // Without a manager or graphics the check boxes keep their layout state.
    Engine::Graphics::CGraphics* graphics = m_pManager ? m_pManager->GetGraphics() : nullptr;
    if (!graphics)
        return;
    const Engine::Graphics::CGraphics::CParams& params = graphics->GetParams();
    // A colour depth above 16 bits counts as true colour: 32 bits is checked, 16 is not.
    GetChildByID(OPTIONS_TRUE_COLOR)->ModifyStyle(STYLE_CHECKED, params.m_nColorBits > 16 ? STYLE_CHECKED : 0);
    GetChildByID(OPTIONS_FULL_SCREEN)->ModifyStyle(STYLE_CHECKED, params.m_bFullScreen ? STYLE_CHECKED : 0);
}

void COptionsDlg::Update(double time, double elapsed)
{
    Engine::Sound::ISoundManagerService* sound = nullptr;
    // With no game application, the sliders still update the config but no sound is changed.
    if (CGameApplication* application = CGameApplication::FromControl(*this))
        sound = application->CGameApplicationBase::m_pSoundManager;
    ApplySlider(Slider(*this, OPTIONS_MUSIC), m_pConfig, sound, true);
    ApplySlider(Slider(*this, OPTIONS_SOUND), m_pConfig, sound, false);
    CPuzzleDlg::Update(time, elapsed);
}

bool COptionsDlg::OnCommand(int id, int)
{
    m_nCommand = id;
    // Every id is stored for the screen, but only OK changes the display.
    if (id != OPTIONS_OK)
        return true;
    const bool trueColor = GetChildByID(OPTIONS_TRUE_COLOR)->HasStyle(STYLE_CHECKED);
    const bool fullScreen = GetChildByID(OPTIONS_FULL_SCREEN)->HasStyle(STYLE_CHECKED);
    CGameApplication& application = ApplicationOf(*this);
    // The config stores the device parameters read back after the change, not the check boxes. If
    // the device stays windowed after full screen was ticked, false is saved.
    application.ApplyDisplaySettings(trueColor, fullScreen);
    if (m_pConfig)
    {
        if (Engine::Graphics::CGraphics* graphics = application.GetGraphics())
        {
            const Engine::Graphics::CGraphics::CParams& params = graphics->GetParams();
            m_pConfig->Set32BitColor(params.m_nColorBits > 16);
            m_pConfig->SetFullScreen(params.m_bFullScreen);
        }
    }
    return true;
}

void COptionsDlg::SetConfig(CGameConfigFile* config)
{
    m_pConfig = config;
    // A null config only clears the pointer; the sliders keep their positions.
    if (!config)
        return;
    SetSliderVolume(Slider(*this, OPTIONS_MUSIC), config->GetMusicVolume());
    SetSliderVolume(Slider(*this, OPTIONS_SOUND), config->GetSoundVolume());
}

void COptionsDlg::SetThumbSprites(Engine::Graphics::SprFile::CSprFile* sprites)
{
    Slider(*this, OPTIONS_MUSIC).SetThumbSprite(sprites, "slider");
    Slider(*this, OPTIONS_SOUND).SetThumbSprite(sprites, "slider2");
}

// -------------------------------------------------------------------------------------------------
// Wallpapers

int CRulesDlg::GetChosenWallpaper() const
{
    // Buttons are checked in id order from WALLPAPER_FIRST, so with both 1 and 3 checked and
    // enabled the result is 1. A checked but disabled button is passed over.
    for (int i = 0; i < WALLPAPER_COUNT; ++i)
    {
        ref_ptr<CBaseControl> button = FindChildByID(WALLPAPER_FIRST + i);
        if (button && button->HasStyle(STYLE_CHECKED) && !button->HasStyle(STYLE_DISABLED))
            return i;
    }
    return -1;
}

void CRulesDlg::EnableWallpapers(int count)
{
    // With count 3, buttons 0 to 2 are enabled and 3 to 5 disabled; a count of 0 or less disables
    // all six.
    for (int i = 0; i < WALLPAPER_COUNT; ++i)
        if (ref_ptr<CBaseControl> button = FindChildByID(WALLPAPER_FIRST + i))
            button->ModifyStyle(STYLE_DISABLED, i < count ? 0 : STYLE_DISABLED);
}

// -------------------------------------------------------------------------------------------------
// Players

CPlayersDlg::~CPlayersDlg()
{
    m_pNameDlg.Reset();
}

Engine::Controls::CList& CPlayersDlg::GetList() const
{
    ref_ptr<CBaseControl> control = GetChildByID(PLAYERS_LIST);
    Engine::Controls::CList* list = dynamic_cast<Engine::Controls::CList*>(control.Get());
    if (!list)
        throw Engine::CException("CPlayersDlg : FAILED : Control %d is not a list", int(PLAYERS_LIST));
    return *list;
}

int CPlayersDlg::GetSelectedIndex() const
{
    Engine::Controls::CList& list = GetList();
    Engine::Controls::CList::CListItem* selection = list.GetSelection();
    // Returns the row index of the selection, or -1 when nothing is selected. The handlers use
    // that row index as the profile index.
    return selection ? list.FindItem(selection) : -1;
}

Engine::Controls::CList::CListItem* CPlayersDlg::AddPlayerRow(CPlayerProfile& profile)
{
    return GetList().AddItem(profile.GetName().GetString(), 1, 0);
}

void CPlayersDlg::OnInitDialog()
{
    Engine::Controls::CList& list = GetList();
    list.SetFont(MainMenuFont(*this).Get(), false);
    // The new-player caption must exist in the locale, though nothing shows it.
    CGameApplication::GetLocale(*this).FindStringW("MENU_CREATE_NEW_PLAYER");
    Engine::CStdGamePlayerProfiles& profiles = ProfilesOf(*this);
    // Entries that are not CPlayerProfile get no row.
    for (int i = 0; i < profiles.GetProfileCount(); ++i)
    {
        CPlayerProfile* profile = dynamic_cast<CPlayerProfile*>(profiles.GetProfile(i));
        if (!profile)
            continue;
        Engine::Controls::CList::CListItem* row = AddPlayerRow(*profile);
        if (profiles.GetCurrentProfile() == profile)
            list.SetSelection(row);
    }
}

void CPlayersDlg::ShowNameDialog()
{
    // Nothing happens when the screen has not given this dialog a name dialog.
    if (!m_pNameDlg)
        return;
    // The edit is emptied, the dialog shown and faded in, then made modal, and only then does
    // PrepareEdit give the edit the focus.
    m_pNameDlg->SetName("");
    m_pNameDlg->ModifyStyle(0, STYLE_VISIBLE);
    m_pNameDlg->FadeIn();
    if (m_pManager)
        m_pManager->SetModalControl(m_pNameDlg.Get());
    m_pNameDlg->PrepareEdit();
}

bool CPlayersDlg::OnCommand(int id, int)
{
    Engine::CStdGamePlayerProfiles& profiles = ProfilesOf(*this);
    if (id == PLAYERS_NEW)
    {
        // With MAX_PROFILES (4) profiles already stored, New is ignored, though the command is
        // still stored below.
        if (profiles.GetProfileCount() < MAX_PROFILES)
            ShowNameDialog();
    }
    else if (id == PLAYERS_CLOSE && profiles.GetProfileCount() == 0)
    {
        ShowNameDialog();
        return true;
    }
    m_nCommand = id;
    if (id == PLAYERS_DELETE)
    {
        const int i = GetSelectedIndex();
        // Deleting needs a selection and at least two profiles, so the last profile can never be
        // removed.
        if (i < 0 || profiles.GetProfileCount() <= 1)
            return true;
        // The store hands the removed profile back: it is ours to delete.
        delete profiles.RemoveProfileAt(i);
        Engine::Controls::CList& list = GetList();
        list.DeleteItem(i);
        // The selection stays at the same index unless the last row was removed. With three
        // profiles, deleting index 2 leaves two, and the selection moves to index 1.
        int j = i;
        if (j >= profiles.GetProfileCount())
            j = i - 1;
        profiles.SetCurrentProfile(profiles.GetProfile(j));
        list.SetSelection(list.GetRow(j));
        ApplicationOf(*this).SaveConfig();
    }
    return true;
}

bool CPlayersDlg::OnEvent(CControlEvent& event)
{
    // A code-0 notification from the list makes the selected row's profile current, or none when
    // no row is selected or the index is out of range.
    if (event.m_nKind == Engine::Controls::EVENT_NOTIFY && event.m_nNotifyCode == 0 &&
        event.m_nNotifyID == PLAYERS_LIST)
    {
        Engine::CStdGamePlayerProfiles& profiles = ProfilesOf(*this);
        const int i = GetSelectedIndex();
        profiles.SetCurrentProfile(i >= 0 && i < profiles.GetProfileCount() ? profiles.GetProfile(i) : nullptr);
    }
    else if (IsNameNotification(event, m_pNameDlg.Get()))
    {
        // OK checks the name in order: an empty name, then a name already in use, and only then
        // adds the profile and selects its new row. Cancel just fades the name dialog out.
        if (m_pNameDlg->m_nCommand == NAME_OK)
        {
            const Engine::CString name = m_pNameDlg->GetName();
            Engine::CStdGamePlayerProfiles& profiles = ProfilesOf(*this);
            if (name.IsEmpty())
                m_pNameDlg->RefuseName(CEditNameDlg::NAME_EMPTY_TEXT);
            else if (profiles.HasProfile(name))
                m_pNameDlg->RefuseName(CEditNameDlg::NAME_IN_USE_TEXT);
            else
            {
                CPlayerProfile& profile = AddCurrentProfile(profiles, name);
                GetList().SetSelection(AddPlayerRow(profile));
                m_pNameDlg->FadeOut();
            }
        }
        else
        {
            m_pNameDlg->FadeOut();
        }
    }
    return CDialog::OnEvent(event);
}

void CPlayersDlg::Update(double time, double elapsed)
{
    // Once the fade-out has finished, the name dialog is hidden, this dialog loses its inactive
    // state and becomes modal again. This runs every frame while the faded flag stays set.
    if (m_pNameDlg && m_pNameDlg->m_bFadedOut)
    {
        m_pNameDlg->ModifyStyle(STYLE_VISIBLE, 0);
        ModifyStyle(STATE_INACTIVE, 0);
        if (m_pManager)
            m_pManager->SetModalControl(this);
    }
    CPuzzleDlg::Update(time, elapsed);
}
