// Pointers to the game's dialogs and controls as reflection values: the pointer boxes and their
// views, the counted boxes made from them with the strong references they hold, and the pointee
// type that names the object's own class.
#include "engine/controls/Dialog.h"
#include "engine/reflection/Reflector.h"
#include "game/screens/MainMenuDlgs.h"
#include "game/screens/PuzzleButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Engine::Reflection;
using Engine::ref_ptr;
using Engine::weak_ptr;
using Engine::Controls::CDialog;

typedef CValue::CInstanceBoxBase CBox;

TEST(ControlValues, ABoxOfANullPointerIsNullAndItsCountedBoxHoldsNothing)
{
    const CValue null(static_cast<CPuzzleButton*>(nullptr));
    const CBox* box = null.GetBox();
    EXPECT_TRUE(box->IsNull());
    EXPECT_EQ(box->GetPointeeType(), nullptr);
    EXPECT_EQ(box->GetPointer(), nullptr);
    EXPECT_EQ(static_cast<const CValue::CPtrInstanceBox<CPuzzleButton*>*>(box)->GetRawPointer(), nullptr);
    std::unique_ptr<CBox> counted(box->CreateRefPtrBox());
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->GetType(), TypeOf<ref_ptr<CPuzzleButton>>());
    EXPECT_EQ(counted->GetPointer(), nullptr);
}

TEST(ControlValues, APointerToConstMakesNoCountedBox)
{
    ref_ptr<CPuzzleButton> button = new CPuzzleButton();
    const CValue value(static_cast<const CPuzzleButton*>(button.Get()));
    EXPECT_EQ(value.GetBox()->CreateRefPtrBox(), nullptr);
    EXPECT_EQ(value.GetBox()->GetPointer(), button.Get());
    EXPECT_EQ(button->GetRefCount(), 1);
}

TEST(ControlValues, ACloneWritesThroughItsOwnReferenceViewsOnly)
{
    ref_ptr<CPuzzleButton> first = new CPuzzleButton();
    ref_ptr<CPuzzleButton> second = new CPuzzleButton();
    typedef CValue::CInstance<CPuzzleButton*&> CReference;
    typedef CValue::CInstance<CPuzzleButton* const&> CConstReference;

    std::unique_ptr<CValue> original = std::make_unique<CValue>(first.Get());
    const CValue clone(*original);
    ASSERT_NE(clone.GetBox(), original->GetBox());
    // Writing through the original's reference view leaves the clone alone.
    const auto* originalView = dynamic_cast<const CReference*>(original->GetBox()->GetReferenceView());
    ASSERT_NE(originalView, nullptr);
    originalView->Get() = second.Get();
    EXPECT_EQ(original->GetValue<CPuzzleButton*>(), second.Get());
    EXPECT_EQ(clone.GetValue<CPuzzleButton*>(), first.Get());
    // With the original gone, the clone's views still read and write its own pointer.
    original.reset();
    const auto* view = dynamic_cast<const CReference*>(clone.GetBox()->GetReferenceView());
    const auto* constView = dynamic_cast<const CConstReference*>(clone.GetBox()->GetConstReferenceView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(constView, nullptr);
    view->Get() = second.Get();
    EXPECT_EQ(constView->Get(), second.Get());
    EXPECT_EQ(clone.GetValue<CPuzzleButton*>(), second.Get());
    EXPECT_EQ(clone.GetValue<CPuzzleButton* const&>(), second.Get());
    // No box counted anything.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 1);
}

TEST(ControlValues, CountedBoxesHoldOneStrongReferenceEachAndTheLastDestroysTheControl)
{
    ref_ptr<CPuzzleButton> button = new CPuzzleButton();
    const CValue value(button.Get());
    EXPECT_EQ(button->GetRefCount(), 1);
    std::unique_ptr<CBox> counted(value.GetBox()->CreateRefPtrBox());
    EXPECT_EQ(button->GetRefCount(), 2);
    std::unique_ptr<CBox> copy(counted->Clone());
    EXPECT_EQ(button->GetRefCount(), 3);
    EXPECT_EQ(copy->GetType(), TypeOf<ref_ptr<CPuzzleButton>>());
    EXPECT_EQ(copy->GetPointer(), button.Get());
    EXPECT_EQ(copy->GetPointeeType(), nullptr);
    // A counted box offers no reference views.
    EXPECT_EQ(copy->GetReferenceView(), nullptr);
    EXPECT_EQ(copy->GetConstReferenceView(), nullptr);
    counted.reset();
    copy.reset();
    EXPECT_EQ(button->GetRefCount(), 1);

    // The counted box holding the last reference takes the control with it.
    std::unique_ptr<CBox> last(value.GetBox()->CreateRefPtrBox());
    weak_ptr<CPuzzleButton> watch = button.Get();
    button = nullptr;
    ASSERT_TRUE(watch.IsAlive());
    last.reset();
    EXPECT_FALSE(watch.IsAlive());
}

TEST(ControlValues, ThePointeeTypeNamesTheObjectsOwnClassWhateverTheBoxesStaticClass)
{
    ref_ptr<CMainMenuDlg> menu = new CMainMenuDlg();
    const CValue asDialog(static_cast<CDialog*>(menu.Get()));
    const CValue asMenu(menu.Get());
    EXPECT_EQ(asDialog.GetBox()->GetPointeeType(), TypeOf<CMainMenuDlg>());
    EXPECT_EQ(asMenu.GetBox()->GetPointeeType(), TypeOf<CMainMenuDlg>());
    EXPECT_EQ(asDialog.GetPointeeType(), TypeOf<CMainMenuDlg>());
    EXPECT_EQ(asDialog.GetType(), TypeOf<CDialog*>());
    EXPECT_EQ(asMenu.GetType(), TypeOf<CMainMenuDlg*>());
    EXPECT_NE(asDialog.GetType(), asMenu.GetType());
    // A pointer read back as exactly its own type needs no conversion; as its base it goes through
    // the registry and keeps the address.
    EXPECT_EQ(asMenu.GetValue<CMainMenuDlg*>(), menu.Get());
    EXPECT_EQ(asMenu.GetValue<const CPuzzleDlg*>(), menu.Get());
    // Nothing converts to an untyped pointer.
    EXPECT_THROW(asMenu.GetValue<void*>(), int);
}

} // namespace
