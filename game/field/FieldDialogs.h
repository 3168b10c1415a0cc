#pragma once
// What the field calls on the game's dialogs. The dialogs are game/screens classes made by class
// name (the controls builder from a place layer, or the reflection registry); the field reaches
// them as controls and casts to these interfaces, which those classes implement.

#include "engine/controls/BaseControl.h"

namespace Engine
{
class CLocaleManager;
namespace Graphics
{
class CFont;
class CSprite;
namespace SprFile
{
class CSprFile;
}
} // namespace Graphics
} // namespace Engine

// A fading game dialog that records the id of the control pressed in it.
class IFieldDialog
{
public:
    virtual ~IFieldDialog() {}
    // Inactive, opacity 0, the fade-in started.
    virtual void FadeIn() = 0;
    // Asks for the fade-out (inactive until it has run); true when it was not asked for yet.
    virtual bool FadeOut() = 0;
    virtual bool IsFadedOut() const = 0;
    // The id of the control last pressed in the dialog; 0 before any.
    virtual int GetPressedControlId() const = 0;
};

// The hint bubble: a text child 1002 and a button child 1001 from its layout. (Its fade and
// command are those of IFieldDialog, which the same dialog implements.)
class IFieldHintDialog
{
public:
    virtual ~IFieldHintDialog() {}
    // The nine "tip_*" sprites of the file (the sprite lookup's exception for a missing one).
    virtual void SetTipSprites(Engine::Graphics::SprFile::CSprFile* sprites) = 0;
    virtual void SetTextFont(Engine::Graphics::CFont* font) = 0;
    // The text child shows the locale string "HINT%d" with the number.
    virtual void SetHintText(int hint, Engine::CLocaleManager* locale) = 0;
    // The text child takes its text's size; the dialog and child 1001 follow.
    virtual void FitText() = 0;
    // Next to the desktop point, on the side away from the screen's middle.
    virtual void PlaceAt(int x, int y) = 0;
};

// The room-done dialog: it shows the preview picture of the solved wall.
class IFieldPictureDialog
{
public:
    virtual ~IFieldPictureDialog() {}
    virtual void SetPicture(Engine::Graphics::CSprite* picture) = 0;
};

// A localized word whose letters fly in.
class IFieldLettersDialog
{
public:
    virtual ~IFieldLettersDialog() {}
    // The word is the locale string of the identifier.
    virtual void SetLettersText(const char* textId) = 0;
    virtual bool IsAnimationDone() const = 0;
};

// The dialog interfaces of a control; null for a null or dead control or another class.
template <class T>
T* GetFieldDialog(Engine::Controls::CBaseControl* control)
{
    if (!Engine::Controls::CBaseControl::IsAlive(control))
        return nullptr;
    return dynamic_cast<T*>(control);
}
