#pragma once
// The boxed value that carries arguments and results of every reflective call: an owned box that
// holds the datum, the type info of the datum as boxed and, for a pointer value, the type info of
// the pointed object's run-time class. Three kinds of box exist: a value box with its own copy,
// a pointer box that owns nothing, and a counted box that holds an `Engine::ref_ptr`. A box shows
// its datum through up to three views (value, reference, const reference); `GetValue<X>` takes
// the datum in form X from the view of exactly that form, else converts the value through the
// registry's converters first. Copying a value clones its box; the default value is empty and has
// the type void.

#include "engine/core/Referenced.h"
#include "engine/reflection/Exceptions.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Engine
{
namespace Reflection
{

class CValue
{
public:
    // A view of one datum. Views of a value form own their datum; views of a reference form and of
    // a pointer own nothing; the view of an `Engine::ref_ptr` owns one strong reference.
    class CInstanceBase
    {
    public:
        virtual CInstanceBase* Clone() const = 0;
        virtual ~CInstanceBase() {}
    };

    template <class X>
    class CInstance;

    // A box: the datum's views, of which the box owns all three.
    class CInstanceBoxBase
    {
    public:
        CInstanceBoxBase() {}
        CInstanceBoxBase(const CInstanceBoxBase&) = delete;
        CInstanceBoxBase& operator=(const CInstanceBoxBase&) = delete;
        virtual ~CInstanceBoxBase();

        // A counted box on the object of a pointer box, or null.
        virtual CInstanceBoxBase* CreateRefPtrBox() const { return nullptr; }
        virtual CInstanceBoxBase* Clone() const = 0;
        virtual CTypeInfo* GetType() const = 0;
        // For a pointer box holding an object: the type info of the object's run-time class.
        virtual CTypeInfo* GetPointeeType() const { return nullptr; }
        virtual bool IsNull() const = 0;
        // The object of a pointer or counted box, untyped; null for a value box.
        virtual void* GetPointer() const { return nullptr; }

        const CInstanceBase* GetValueView() const { return m_pValueView; }
        const CInstanceBase* GetReferenceView() const { return m_pReferenceView; }
        const CInstanceBase* GetConstReferenceView() const { return m_pConstReferenceView; }

    protected:
        CInstanceBase* m_pValueView = nullptr;
        CInstanceBase* m_pReferenceView = nullptr;
        CInstanceBase* m_pConstReferenceView = nullptr;
    };

    template <class T>
    class CInstanceBox;
    template <class P>
    class CPtrInstanceBox;
    template <class T>
    class CRefPtrInstanceBox;

    // The empty value: no box, the type void.
    CValue();
    CValue(const CValue& other);
    CValue(CValue&& other) noexcept;
    // A value holding a copy of `datum` in a value box, or, for a pointer, the pointer in a
    // pointer box (the pointed object is neither copied nor owned).
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, CValue>>>
    explicit CValue(const T& datum);
    ~CValue();

    // Clones the source's box first, so assigning a value to itself is safe.
    CValue& operator=(const CValue& other);
    CValue& operator=(CValue&& other) noexcept;

    // A value that takes over a box made elsewhere (a counted box from CreateRefPtrBox).
    static CValue FromBox(CInstanceBoxBase* box);

    // Empty: no box or no type.
    bool IsEmpty() const { return !m_pBox || !m_pType; }
    // Throws CEmptyValueException unless the value has a box and a type.
    void CheckNotEmpty() const;
    CTypeInfo* GetType() const { return m_pType; }
    CTypeInfo* GetPointeeType() const { return m_pPointeeType; }
    const CInstanceBoxBase* GetBox() const { return m_pBox; }

    // The datum in form X: T (a copy), T& or const T& (the datum inside the box), T*, const T*,
    // T* const& or const T* const&. When no view of the box has exactly that form the value is
    // converted to the decayed type first (ConvertTo, so the integer 1 when there is no
    // conversion); a reference taken through a conversion refers into the converted value, which
    // this value keeps until it is destroyed or assigned. An empty value throws CEmptyValueException.
    template <class X>
    X GetValue() const;

    // A new value holding this value's datum converted to `target`; throws the integer 1 when
    // there is no conversion and CEmptyValueException for an empty value.
    CValue ConvertTo(const CTypeInfo* target) const;
    // The same, giving the empty value instead of throwing when there is no conversion. A copy for
    // the same type; never from a pointer to const to a pointer to non-const.
    CValue TryConvertTo(const CTypeInfo* target) const;

    // Equality by the comparator of the right operand's type, else the left's, the other operand
    // converted to that type first. Two empty values are equal, one empty value is unequal.
    bool operator==(const CValue& other) const;
    bool operator!=(const CValue& other) const { return !(*this == other); }
    // Subtraction by the calculator of the right operand's type, else the left's. The operands go
    // to the calculator as (other, this), so `a - b` yields b minus a.
    CValue operator-(const CValue& other) const;

private:
    struct SKept;

    template <class X>
    const CInstance<X>* FindView() const;
    void Keep(CValue&& converted) const;
    void ReleaseKept();

    CInstanceBoxBase* m_pBox;
    CTypeInfo* m_pType;
    CTypeInfo* m_pPointeeType;
    // Values converted for references handed out by GetValue.
    mutable SKept* m_pKept;
};

// -------------------------------------------------------------------------------------------------
// Views

// A view holding a datum of a value form (a value type, a pointer, an `Engine::ref_ptr`).
template <class X>
class CValue::CInstance final : public CInstanceBase
{
public:
    explicit CInstance(const X& datum) : m_Datum(datum) {}
    CInstanceBase* Clone() const override { return new CInstance(m_Datum); }
    const X& Get() const { return m_Datum; }
    X& GetDatum() { return m_Datum; }

private:
    X m_Datum;
};

// A view referring to a datum held elsewhere (form T&, const T&, T*&, T* const&).
template <class X>
class CValue::CInstance<X&> final : public CInstanceBase
{
public:
    explicit CInstance(X& target) : m_pTarget(&target) {}
    CInstanceBase* Clone() const override { return new CInstance(*m_pTarget); }
    X& Get() const { return *m_pTarget; }

private:
    X* m_pTarget;
};

// -------------------------------------------------------------------------------------------------
// Boxes

// Holds its own copy of a value type.
template <class T>
class CValue::CInstanceBox final : public CInstanceBoxBase
{
public:
    explicit CInstanceBox(const T& datum) { SetViews(new CInstance<T>(datum)); }

    CInstanceBoxBase* Clone() const override
    {
        CInstanceBox* clone = new CInstanceBox();
        try
        {
            clone->SetViews(m_pValueView->Clone());
        }
        catch (...)
        {
            delete clone;
            throw;
        }
        clone->m_bIsNull = m_bIsNull;
        return clone;
    }
    CTypeInfo* GetType() const override { return TypeOf<T>(); }
    bool IsNull() const override { return m_bIsNull; }

private:
    CInstanceBox() {}
    // Takes over the value view, then makes the two reference views onto its datum. A view that
    // cannot be made leaves the ones made so far to the destructor.
    void SetViews(CInstanceBase* valueView)
    {
        m_pValueView = valueView;
        T& datum = static_cast<CInstance<T>*>(valueView)->GetDatum();
        m_pReferenceView = new CInstance<T&>(datum);
        m_pConstReferenceView = new CInstance<const T&>(datum);
    }

    bool m_bIsNull = false;
};

// Holds a raw pointer (P is T* or const T*) without owning what it points to.
template <class P>
class CValue::CPtrInstanceBox final : public CInstanceBoxBase
{
    static_assert(std::is_pointer_v<P>, "a pointer box holds a pointer");
    typedef std::remove_pointer_t<P> T;
    typedef std::remove_cv_t<T> U;

public:
    explicit CPtrInstanceBox(const P& pointer) { SetViews(new CInstance<P>(pointer)); }

    // A counted box for a non-const pointer to a class that is counted and declared with its
    // `Engine::ref_ptr` form; null for every other pointer box.
    CInstanceBoxBase* CreateRefPtrBox() const override
    {
        if constexpr (!std::is_const_v<T> && std::is_base_of_v<CReferenced, T>)
        {
            if (TypeOf<T>()->HasRefPtrForm())
                return new CRefPtrInstanceBox<T>(Pointer());
        }
        return nullptr;
    }
    CInstanceBoxBase* Clone() const override
    {
        CPtrInstanceBox* clone = new CPtrInstanceBox();
        try
        {
            clone->SetViews(m_pValueView->Clone());
        }
        catch (...)
        {
            delete clone;
            throw;
        }
        return clone;
    }
    CTypeInfo* GetType() const override { return TypeOf<P>(); }
    // The run-time class of the object for a polymorphic class, else T itself; null for null.
    CTypeInfo* GetPointeeType() const override
    {
        P pointer = Pointer();
        if (!pointer)
            return nullptr;
        if constexpr (std::is_polymorphic_v<U>)
            return TypeOf(typeid(*pointer));
        else
            return TypeOf<U>();
    }
    bool IsNull() const override { return Pointer() == nullptr; }
    void* GetPointer() const override { return const_cast<void*>(static_cast<const volatile void*>(Pointer())); }
    // The same pointer again (a second entry kept by pointer boxes).
    virtual void* GetRawPointer() const { return GetPointer(); }

    P Pointer() const { return static_cast<const CInstance<P>*>(m_pValueView)->Get(); }

private:
    CPtrInstanceBox() {}
    void SetViews(CInstanceBase* valueView)
    {
        m_pValueView = valueView;
        P& pointer = static_cast<CInstance<P>*>(valueView)->GetDatum();
        m_pReferenceView = new CInstance<P&>(pointer);
        m_pConstReferenceView = new CInstance<P const&>(pointer);
    }
};

// Holds one strong reference to a counted object; it has no reference views.
template <class T>
class CValue::CRefPtrInstanceBox final : public CInstanceBoxBase
{
public:
    explicit CRefPtrInstanceBox(T* object) { m_pValueView = new CInstance<ref_ptr<T>>(ref_ptr<T>(object)); }

    CInstanceBoxBase* Clone() const override
    {
        CRefPtrInstanceBox* clone = new CRefPtrInstanceBox();
        try
        {
            clone->m_pValueView = m_pValueView->Clone();
        }
        catch (...)
        {
            delete clone;
            throw;
        }
        clone->m_bIsNull = m_bIsNull;
        return clone;
    }
    CTypeInfo* GetType() const override { return TypeOf<ref_ptr<T>>(); }
    bool IsNull() const override { return m_bIsNull; }
    // The object while its strong count (as a signed number) is above 0, else null.
    void* GetPointer() const override
    {
        T* object = static_cast<const CInstance<ref_ptr<T>>*>(m_pValueView)->Get().Get();
        if (!object || static_cast<const CReferenced*>(object)->GetRefCount() <= 0)
            return nullptr;
        return const_cast<void*>(static_cast<const volatile void*>(object));
    }

private:
    CRefPtrInstanceBox() {}

    bool m_bIsNull = false;
};

// -------------------------------------------------------------------------------------------------
// Value templates

template <class T, class>
CValue::CValue(const T& datum) : m_pBox(nullptr), m_pType(nullptr), m_pPointeeType(nullptr), m_pKept(nullptr)
{
    typedef std::decay_t<const T&> D;
    if constexpr (std::is_pointer_v<D>)
    {
        CPtrInstanceBox<D>* box = new CPtrInstanceBox<D>(datum);
        m_pBox = box;
        m_pType = box->GetType();
        m_pPointeeType = box->GetPointeeType();
    }
    else
    {
        CInstanceBox<D>* box = new CInstanceBox<D>(datum);
        m_pBox = box;
        m_pType = box->GetType();
    }
}

template <class X>
const CValue::CInstance<X>* CValue::FindView() const
{
    const CInstanceBase* views[3] = {m_pBox->GetValueView(), m_pBox->GetReferenceView(),
                                     m_pBox->GetConstReferenceView()};
    for (const CInstanceBase* view : views)
    {
        if (view && typeid(*view) == typeid(CInstance<X>))
            return static_cast<const CInstance<X>*>(view);
    }
    return nullptr;
}

template <class X>
X CValue::GetValue() const
{
    if (!m_pBox)
        throw CEmptyValueException();
    if (const CInstance<X>* view = FindView<X>())
        return view->Get();

    typedef std::remove_cvref_t<X> D;
    CValue converted = ConvertTo(TypeOf<D>());
    const CInstance<X>* view = converted.m_pBox ? converted.FindView<X>() : nullptr;
    if (!view)
        ThrowConversionFailure();
    if constexpr (std::is_reference_v<X>)
    {
        // The datum lives in the converted value's box, which moves with it into the kept list.
        X datum = view->Get();
        Keep(std::move(converted));
        return datum;
    }
    else
    {
        return view->Get();
    }
}

} // namespace Reflection
} // namespace Engine
