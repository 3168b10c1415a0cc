// Boxed values: the three kinds of box, copying and ownership, taking a datum out in each form,
// pointer types and the counted form.

#include "tests/engine/reflection/TestHierarchy.h"
#include "tests/engine/reflection/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;
using namespace ReflectionTest;

namespace
{

// Counts its copies and destructions.
struct SCopyCounter
{
    // s_nLive rises on each construction and falls on each destruction across all instances, so
    // tests record it first and compare against that baseline rather than against zero.
    SCopyCounter() { ++s_nLive; }
    // The copy constructor is the only member that counts copies. No copy assignment is declared,
    // so the implicit one copies m_nValue and leaves both counters alone.
    SCopyCounter(const SCopyCounter& other) : m_nValue(other.m_nValue)
    {
        ++s_nLive;
        ++s_nCopies;
    }
    ~SCopyCounter() { --s_nLive; }
    int m_nValue = 0;
    // Inline statics let the counters be defined inside the struct with no separate definition.
    static inline int s_nLive = 0;
    static inline int s_nCopies = 0;
};

} // namespace

TEST(Value, DefaultValueIsEmptyAndOfTypeVoid)
{
    CValue empty;
    EXPECT_TRUE(empty.IsEmpty());
    // An empty value has no box at all, so every accessor below that needs a datum throws
    // CEmptyValueException instead of reading one.
    EXPECT_EQ(empty.GetBox(), nullptr);
    EXPECT_EQ(empty.GetType(), TypeOf<void>());
    CValue copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetType(), TypeOf<void>());
    EXPECT_THROW(empty.CheckNotEmpty(), CEmptyValueException);
    EXPECT_THROW(empty.ConvertTo(TypeOf<int>()), CEmptyValueException);
    EXPECT_THROW(empty.TryConvertTo(TypeOf<int>()), CEmptyValueException);
    EXPECT_THROW(empty.GetValue<int>(), CEmptyValueException);
    EXPECT_THROW(empty.GetValue<const int&>(), CEmptyValueException);
}

TEST(Value, ValueBoxesAreCopiedAndDestroyedIndependently)
{
    // Baseline, taken before any instance in this test exists.
    int live = SCopyCounter::s_nLive;
    {
        SCopyCounter original;
        original.m_nValue = 5;
        // Boxing copies the datum: the local original plus the boxed copy make live + 2.
        CValue first(original);
        EXPECT_EQ(SCopyCounter::s_nLive, live + 2);
        // Copying a CValue copies the boxed datum as well, giving live + 3. Because of that, the
        // write to second below does not show in first.
        CValue second(first);
        EXPECT_EQ(SCopyCounter::s_nLive, live + 3);
        second.GetValue<SCopyCounter&>().m_nValue = 9;
        EXPECT_EQ(first.GetValue<const SCopyCounter&>().m_nValue, 5);
        EXPECT_EQ(second.GetValue<SCopyCounter>().m_nValue, 9);
        // A value box is not a pointer box: it reports not-null but has no pointer, no counted
        // form and no pointee type.
        EXPECT_FALSE(first.GetBox()->IsNull());
        EXPECT_EQ(first.GetBox()->GetPointer(), nullptr);
        EXPECT_EQ(first.GetBox()->CreateRefPtrBox(), nullptr);
        EXPECT_EQ(first.GetPointeeType(), nullptr);

        // Self-assignment keeps the value; assignment from another replaces the datum.
        second = second;
        EXPECT_EQ(second.GetValue<const SCopyCounter&>().m_nValue, 9);
        // Assignment replaces first's datum with a copy holding 9. The live count stays at live +
        // 3, so the datum made and the one dropped balance out.
        first = second;
        EXPECT_EQ(first.GetValue<const SCopyCounter&>().m_nValue, 9);
        EXPECT_EQ(SCopyCounter::s_nLive, live + 3);
    }
    // All three instances left with the scope, so the count is back to the baseline.
    EXPECT_EQ(SCopyCounter::s_nLive, live);
}

TEST(Value, IntValueOffersItsThreeViewsWithoutConverting)
{
    CValue seven(7);
    EXPECT_EQ(seven.GetType(), TypeOf<int>());
    EXPECT_EQ(seven.GetValue<int>(), 7);
    // Both reference forms point at the int inside the box, so they share one address and writing
    // through either changes the boxed datum.
    const int& constReference = seven.GetValue<const int&>();
    int& reference = seven.GetValue<int&>();
    EXPECT_EQ(&constReference, &reference);
    reference = 8;
    EXPECT_EQ(seven.GetValue<int>(), 8);

    // The copy gets its own storage. Its write of 100 leaves seven at 8, and its address differs
    // from the original's.
    CValue copy(seven);
    copy.GetValue<int&>() = 100;
    EXPECT_EQ(seven.GetValue<int>(), 8);
    EXPECT_NE(&copy.GetValue<const int&>(), &constReference);
}

TEST(Value, PointerBoxesShareTheObjectAndOwnNothing)
{
    CDerivedA object;
    // Taken after object exists, so any change below would mean a pointer box created or destroyed
    // a CBase.
    int live = CBase::s_nLive;
    {
        // A pointer box holds only the raw pointer. Copying the value copies the pointer and never
        // the object, so the live count and the ref count stay unchanged.
        CValue first(&object);
        CValue second(first);
        EXPECT_EQ(second.GetValue<CDerivedA*>(), &object);
        EXPECT_EQ(second.GetType(), first.GetType());
        EXPECT_EQ(second.GetPointeeType(), TypeOf<CDerivedA>());
        EXPECT_EQ(second.GetBox()->GetPointer(), static_cast<void*>(&object));
        EXPECT_FALSE(second.GetBox()->IsNull());
        // Writing through the reference view of one box leaves the other box alone.
        CDerivedA other;
        // The const reference view refers to the pointer slot inside second's box. Casting const
        // away and writing there retargets second only, because first has its own slot.
        const_cast<CDerivedA*&>(second.GetValue<CDerivedA* const&>()) = &other;
        EXPECT_EQ(second.GetValue<CDerivedA*>(), &other);
        EXPECT_EQ(first.GetValue<CDerivedA*>(), &object);
    }
    EXPECT_EQ(CBase::s_nLive, live);
    // A ref count of 0 shows that neither pointer box took a strong reference.
    EXPECT_EQ(object.GetRefCount(), 0);
}

TEST(Value, CountedBoxesHoldOneStrongReferenceEach)
{
    CDerivedA* object = new CDerivedA();
    int live = CBase::s_nLive;
    // keeper holds the first strong reference, so the count is 1 before any box exists.
    ref_ptr<CDerivedA> keeper(object);
    {
        CValue pointer(object);
        // CreateRefPtrBox turns the raw pointer box into a new box holding a ref_ptr, and FromBox
        // wraps that box in a value. The count of 2 is keeper plus this box.
        CValue counted = CValue::FromBox(pointer.GetBox()->CreateRefPtrBox());
        ASSERT_FALSE(counted.IsEmpty());
        EXPECT_EQ(counted.GetType(), TypeOf<ref_ptr<CDerivedA>>());
        EXPECT_TRUE(counted.GetType()->IsRefPtrType());
        EXPECT_EQ(counted.GetType()->GetRefPtrPartner(), TypeOf<CDerivedA>());
        EXPECT_EQ(object->GetRefCount(), 2);
        {
            // Copying the counted value copies its ref_ptr, which adds a third reference.
            CValue copy(counted);
            EXPECT_EQ(object->GetRefCount(), 3);
            EXPECT_EQ(copy.GetBox()->GetPointer(), static_cast<void*>(object));
            EXPECT_FALSE(copy.GetBox()->IsNull());
            // A counted box has no reference views: only the ref_ptr form is served directly.
            EXPECT_EQ(copy.GetBox()->GetReferenceView(), nullptr);
            EXPECT_EQ(copy.GetValue<ref_ptr<CDerivedA>>().Get(), object);
        }
        EXPECT_EQ(object->GetRefCount(), 2);
        // After keeper lets go, the counted box is the only owner, so the object is still alive
        // and the live count is unchanged.
        keeper.Reset();
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(CBase::s_nLive, live);
    }
    // The counted box held the last reference.
    EXPECT_EQ(CBase::s_nLive, live - 1);
}

TEST(Value, CountedFormExistsOnlyForNonConstPointersOfCountedDeclaredClasses)
{
    ref_ptr<CDerivedA> keeper(new CDerivedA());
    CReferenced* counted = keeper.Get();
    CColor colour;

    // A null counted-root pointer still yields a counted box. Its pointer is null, yet IsNull
    // reports false for it.
    CValue nullCounted(static_cast<CReferenced*>(nullptr));
    CValue fromNull = CValue::FromBox(nullCounted.GetBox()->CreateRefPtrBox());
    ASSERT_FALSE(fromNull.IsEmpty());
    EXPECT_EQ(fromNull.GetBox()->GetPointer(), nullptr);
    EXPECT_FALSE(fromNull.GetBox()->IsNull());
    {
        // The temporary raw pointer value is gone after this statement, but the counted box made
        // from it keeps its own reference, hence 2.
        CValue fromBase = CValue::FromBox(CValue(counted).GetBox()->CreateRefPtrBox());
        EXPECT_EQ(keeper->GetRefCount(), 2);
        EXPECT_EQ(fromBase.GetType(), TypeOf<ref_ptr<CReferenced>>());
        EXPECT_EQ(fromBase.GetType()->GetRefPtrPartner(), TypeOf<CReferenced>());
        // The pairing goes both ways: the class names its ref_ptr type and the ref_ptr type names
        // the class.
        EXPECT_EQ(TypeOf<CReferenced>()->GetRefPtrPartner(), fromBase.GetType());
        EXPECT_TRUE(TypeOf<CReferenced>()->HasRefPtrForm());
    }
    // Leaving the scope released the counted box's reference, leaving only keeper's.
    EXPECT_EQ(keeper->GetRefCount(), 1);

    // No counted form is made from a pointer to const, from a class outside the counted hierarchy
    // such as the colour, or from an interface pointer, even when the object behind it is counted.
    EXPECT_EQ(CValue(static_cast<const CReferenced*>(counted)).GetBox()->CreateRefPtrBox(), nullptr);
    EXPECT_EQ(CValue(&colour).GetBox()->CreateRefPtrBox(), nullptr);
    EXPECT_EQ(CValue(static_cast<IShape*>(keeper.Get())).GetBox()->CreateRefPtrBox(), nullptr);
    // The pointee type of a counted-root pointer is the object's run-time class.
    EXPECT_EQ(CValue(counted).GetPointeeType(), TypeOf<CDerivedA>());
}

namespace
{
// Looks at a counted box of itself while its destructor runs.
struct SProbe : public CReferenced
{
    ~SProbe() override
    {
        // The box is built over this while the destructor runs. What its GetPointer returns is
        // recorded for the test to inspect.
        CValue::CRefPtrInstanceBox<SProbe> box(this);
        s_pSeen = box.GetPointer();
    }
    // The pointer is kept in a static because the object is gone by the time the test reads it.
    static inline void* s_pSeen = nullptr;
};
} // namespace

TEST(Value, CountedBoxReturnsAnObjectBeingDestroyed)
{
    // While the destructor runs the strong count is 0x40000000: still above 0.
    SProbe* probe = new SProbe();
    // The address is taken as an integer before destruction, so the check afterwards never uses
    // the dangling pointer itself.
    uintptr_t address = reinterpret_cast<uintptr_t>(probe);
    ref_ptr<SProbe> holder(probe);
    // Resetting the only holder drops the last reference and runs ~SProbe.
    holder.Reset();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(SProbe::s_pSeen), address);
}

TEST(Value, GetValueFormsAndTheirConversions)
{
    CDerivedA object;
    int number = 3;
    const int constNumber = 4;
    CValue derived(&object);
    CValue intPointer(&number);
    CValue constIntPointer(&constNumber);

    // Forms served by a view of the box, without conversion.
    EXPECT_EQ(intPointer.GetValue<int*>(), &number);
    // Both reference forms of the int * box name the same pointer slot.
    EXPECT_EQ(&intPointer.GetValue<int* const&>(), &intPointer.GetValue<int*&>());
    EXPECT_EQ(constIntPointer.GetValue<const int*>(), &constNumber);
    EXPECT_EQ(constIntPointer.GetValue<const int* const&>(), &constNumber);
    EXPECT_EQ(intPointer.GetPointeeType(), TypeOf<int>());

    // Forms that need a conversion along the hierarchy; a reference stays valid while the value lives.
    const CBase* const& base = derived.GetValue<const CBase* const&>();
    // Even the non-const reference to a converted CBase * works, because the converted pointer is
    // held by the value.
    CBase* const& other = derived.GetValue<CBase* const&>();
    EXPECT_EQ(base, static_cast<const CBase*>(&object));
    EXPECT_EQ(other, static_cast<CBase*>(&object));
    EXPECT_EQ(derived.GetValue<CBase*>(), static_cast<CBase*>(&object));

    // Forms that cannot be had.
    struct SCase
    {
        // what labels the case in the failure output, and read performs the forbidden access.
        const char* what;
        std::function<void()> read;
    } failing[] = {
        {"int * as const int *", [&] { intPointer.GetValue<const int*>(); }},
        {"const int * as int *", [&] { constIntPointer.GetValue<int*>(); }},
        {"int as float", [] { CValue(1).GetValue<float>(); }},
        {"float as int", [] { CValue(1.0f).GetValue<int>(); }},
        {"int * as void *", [&] { intPointer.GetValue<void*>(); }},
        {"a pointer as the object", [&] { derived.GetValue<CDerivedA&>(); }},
        {"a string as an engine string", [] { CValue(std::string("a")).GetValue<CString>(); }},
    };
    // ThrownInteger yields 1 only when the read throws the integer 1. A read that succeeds yields
    // -1, and any other exception leaves the helper and fails the test.
    for (const SCase& c : failing)
        EXPECT_EQ(ThrownInteger(c.read), 1) << c.what;
}

TEST(Value, ConvertingToTheOwnTypeMakesAnIndependentCopy)
{
    CValue five(5);
    // Converting to the value's own type still allocates a new box. The write of 6 to the copy
    // proves that five is unaffected.
    CValue copy = five.ConvertTo(TypeOf<int>());
    EXPECT_NE(copy.GetBox(), five.GetBox());
    copy.GetValue<int&>() = 6;
    EXPECT_EQ(five.GetValue<int>(), 5);
}

TEST(Value, PointerTypesOfADeclaredType)
{
    CTypeInfo* intType = TypeOf<int>();
    // The pointer types are reached from the pointee type, and both match what TypeOf returns for
    // the pointer spelled out.
    CTypeInfo* pointer = intType->GetPointerType();
    CTypeInfo* constPointer = intType->GetConstPointerType();
    ASSERT_EQ(pointer, TypeOf<int*>());
    ASSERT_EQ(constPointer, TypeOf<const int*>());
    EXPECT_EQ(pointer->GetPointee(), intType);
    EXPECT_EQ(constPointer->GetPointee(), intType);
    EXPECT_TRUE(pointer->IsDeclared());
    EXPECT_TRUE(constPointer->IsConst());
    EXPECT_FALSE(pointer->IsConst());
    // Only the pointer to const has a comparator. Plain pointers have none, as the later
    // comparison tests rely on.
    EXPECT_EQ(pointer->GetComparator(), nullptr);
    EXPECT_NE(constPointer->GetComparator(), nullptr);
    // Pointer types are not registered under a name, so a lookup by their text finds nothing.
    EXPECT_EQ(GetTypeRegistry().FindTypeByName("int *"), nullptr);

    // Creating an instance of a pointer type gives a null pointer of that type.
    ASSERT_EQ(pointer->GetConstructors().size(), 1u);
    CValue nullPointer = pointer->CreateInstance({});
    EXPECT_EQ(nullPointer.GetType(), pointer);
    EXPECT_TRUE(nullPointer.GetBox()->IsNull());
    // A null pointer has no pointee type, because there is no object to ask.
    EXPECT_EQ(nullPointer.GetPointeeType(), nullptr);
    EXPECT_EQ(nullPointer.GetValue<int*>(), nullptr);
    // The pointer constructors ignore their arguments, but creation picks them only for an empty list.
    CValue nullConst;
    // Invoking the single constructor directly with one argument still produces a null pointer of
    // the right type.
    TypeOf<const CBase*>()->GetConstructors()[0]->Invoke(nullConst, {CValue(1)});
    EXPECT_EQ(nullConst.GetType(), TypeOf<const CBase*>());
    EXPECT_EQ(nullConst.GetValue<const CBase*>(), nullptr);
    // CreateInstance with a non-empty list finds no matching constructor and throws the integer 1.
    EXPECT_EQ(ThrownInteger([] { TypeOf<const CBase*>()->CreateInstance({CValue(1)}); }), 1);

    EXPECT_EQ(TypeOf<char*>()->GetPointee(), TypeOf<char>());
    EXPECT_NE(TypeOf<const char*>()->GetComparator(), nullptr);
    EXPECT_EQ(TypeOf<char*>()->GetComparator(), nullptr);
}

TEST(Value, ConstPointerComparatorOrdersByAddress)
{
    // Two elements of one array give addresses with a defined order, since &values[0] <
    // &values[1].
    int values[2] = {0, 0};
    CComparator* comparator = TypeOf<const int*>()->GetComparator();
    CValue first(static_cast<const int*>(&values[0]));
    CValue again(static_cast<const int*>(&values[0]));
    CValue second(static_cast<const int*>(&values[1]));
    // A null pointer orders below any address and is equal to itself, as the LessOrEqual checks
    // show.
    CValue null(static_cast<const int*>(nullptr));
    EXPECT_TRUE(comparator->Equal(first, again));
    EXPECT_FALSE(comparator->Equal(first, second));
    EXPECT_TRUE(comparator->LessOrEqual(first, second));
    EXPECT_FALSE(comparator->LessOrEqual(second, first));
    EXPECT_TRUE(comparator->LessOrEqual(null, first));
    EXPECT_TRUE(comparator->LessOrEqual(null, null));
    // operator== on values goes through the same const-pointer comparator.
    EXPECT_TRUE(first == again);
    // A non-const pointer is converted to the comparator's type... only through the graph, which
    // has no edge between the built-in pointer types.
    EXPECT_EQ(ThrownInteger([&] { (void)(CValue(&values[0]) == first); }), 1);
    // Two non-const pointer values have no comparator at all.
    EXPECT_THROW((void)(CValue(&values[0]) == CValue(&values[1])), CComparisonNotPermittedException);
}
