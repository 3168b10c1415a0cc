#pragma once
// The members a registration attaches to a type info: constructor infos (creation by class name),
// method infos (a bound member function called on an object given as a value) and property infos
// (a setter and a getter under one name, through which scene controllers write and read
// animatable properties). All live in the registry's arena and are owned by their type info.

#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <memory>
#include <type_traits>

namespace Engine
{
namespace Reflection
{

// -------------------------------------------------------------------------------------------------
// Constructors

class CConstructorInfo : public CCustomAttributeProvider
{
public:
    CConstructorInfo(CTypeInfo* owner, const CParameterList& parameters) : m_pOwner(owner), m_Parameters(parameters) {}

    // The first constructor with an equal parameter list in each direct base of the owner.
    void GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const override;
    virtual void Invoke(CValue& result, const CValueList& arguments) const = 0;

    CTypeInfo* GetOwner() const { return m_pOwner; }
    const CParameterList& GetParameters() const { return m_Parameters; }

    // The share of parameters whose argument has exactly the parameter's type; false when the
    // arguments do not fit (too few, or one that does not convert). No parameters fit only an
    // empty list, with the score 1. Arguments beyond the parameters are not looked at.
    bool MatchScore(const CValueList& arguments, float& score) const;

private:
    CTypeInfo* m_pOwner;
    CParameterList m_Parameters;
};

// Creates a T on the heap; the result holds the raw T*, which the caller takes over.
template <class T>
struct CObjectInstanceCreator
{
    static void Create(CValue& result)
    {
        std::unique_ptr<T> object(new T());
        result = CValue(object.get());
        object.release();
    }
    // With the one argument read as A; a T that cannot be made from an A is made without it.
    template <class A>
    static void Create(CValue& result, const CValue& argument)
    {
        A value = argument.GetValue<A>();
        std::unique_ptr<T> object;
        if constexpr (std::is_constructible_v<T, A>)
            object.reset(new T(value));
        else
            object.reset(new T());
        result = CValue(object.get());
        object.release();
    }
};

// Makes a value holding a value-initialised T.
template <class T>
struct CValueInstanceCreator
{
    static void Create(CValue& result) { result = CValue(T()); }
};

template <class T, class C>
class CConstructorInfo0 final : public CConstructorInfo
{
public:
    explicit CConstructorInfo0(CTypeInfo* owner, const CParameterList& parameters = CParameterList())
        : CConstructorInfo(owner, parameters)
    {
    }
    void Invoke(CValue& result, const CValueList&) const override { C::Create(result); }
};

template <class T, class C, class A>
class CConstructorInfo1 final : public CConstructorInfo
{
public:
    CConstructorInfo1(CTypeInfo* owner, const CParameterList& parameters) : CConstructorInfo(owner, parameters) {}
    // Reads the first argument as A (converting it when needed) and creates the T with it.
    void Invoke(CValue& result, const CValueList& arguments) const override
    {
        if (arguments.empty())
            throw CEmptyValueException();
        C::template Create<A>(result, arguments[0]);
    }
};

// -------------------------------------------------------------------------------------------------
// Methods

class CMethodInfo : public CCustomAttributeProvider
{
public:
    CMethodInfo(const CString& name, CTypeInfo* owner, CTypeInfo* returnType, const CParameterList& parameters)
        : m_Parameters(parameters), m_Name(name), m_pOwner(owner), m_pReturnType(returnType)
    {
    }

    // The method of the same name and parameter list in each direct base of the owner.
    void GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const override;
    // True when a const member function is bound.
    virtual bool IsConst() const = 0;
    // False for every method of this system.
    virtual bool IsStatic() const { return false; }
    // The three invoke forms; a family overrides the ones it provides, the others throw
    // CInvokeNotImplementedException. `Invoke` may modify the object, `InvokeConst` only reads it.
    virtual void InvokeStatic(CValue& result, const CValueList& arguments) const;
    virtual void Invoke(CValue& result, const CValue& object, const CValueList& arguments) const;
    virtual void InvokeConst(CValue& result, const CValue& object, const CValueList& arguments) const;

    // Same const-ness, owner and return type (native types), name, and parameter types.
    bool HasSameSignature(const CMethodInfo& other) const;

    const CString& GetName() const { return m_Name; }
    CTypeInfo* GetOwner() const { return m_pOwner; }
    CTypeInfo* GetReturnType() const { return m_pReturnType; }
    const CParameterList& GetParameters() const { return m_Parameters; }

protected:
    // How the object of a call is held and which bound function a call may use.
    enum EObjectForm
    {
        OBJECT_CONST_POINTER,
        OBJECT_POINTER,
        OBJECT_HELD,
    };
    static EObjectForm GetObjectForm(const CValue& object);
    // Picks the function: true for the const one. A call that may use only the const one throws
    // CConstIsConstException when only the non-const one is bound; a call without a usable one
    // throws CInvalidFunctionPointerException.
    static bool ChooseConst(EObjectForm form, bool readOnly, bool hasNonConst, bool hasConst);
    // The object of a pointer form must not be null.
    static void CheckObject(const void* object);
    static const CValue& FirstArgument(const CValueList& arguments);

private:
    CParameterList m_Parameters;
    CString m_Name;
    CTypeInfo* m_pOwner;
    CTypeInfo* m_pReturnType;
};

template <class X, class R, class V, class A = V>
class CMethodInfo1;

// A setter: one parameter of type V (the bound function takes A, V or const V&), returns nothing.
template <class X, class V, class A>
class CMethodInfo1<X, void, V, A> final : public CMethodInfo
{
public:
    typedef void (X::*Function)(A);
    typedef void (X::*ConstFunction)(A) const;

    CMethodInfo1(const CString& name, const CParameterList& parameters, Function function)
        : CMethodInfo(name, TypeOf<X>(), TypeOf<void>(), parameters), m_pFunction(function), m_pConstFunction(nullptr)
    {
    }
    CMethodInfo1(const CString& name, const CParameterList& parameters, ConstFunction function)
        : CMethodInfo(name, TypeOf<X>(), TypeOf<void>(), parameters), m_pFunction(nullptr), m_pConstFunction(function)
    {
    }

    bool IsConst() const override { return m_pConstFunction != nullptr; }
    void Invoke(CValue& result, const CValue& object, const CValueList& arguments) const override
    {
        Call(result, object, arguments, false);
    }
    void InvokeConst(CValue& result, const CValue& object, const CValueList& arguments) const override
    {
        Call(result, object, arguments, true);
    }

private:
    void Call(CValue& result, const CValue& object, const CValueList& arguments, bool readOnly) const
    {
        EObjectForm form = GetObjectForm(object);
        bool useConst = ChooseConst(form, readOnly, m_pFunction != nullptr, m_pConstFunction != nullptr);
        V value = FirstArgument(arguments).GetValue<V>();
        switch (form)
        {
        case OBJECT_CONST_POINTER:
        {
            const X* target = object.GetValue<const X*>();
            CheckObject(target);
            (target->*m_pConstFunction)(value);
            break;
        }
        case OBJECT_POINTER:
        {
            X* target = object.GetValue<X*>();
            CheckObject(target);
            if (useConst)
                (target->*m_pConstFunction)(value);
            else
                (target->*m_pFunction)(value);
            break;
        }
        case OBJECT_HELD:
            if (useConst)
                (object.GetValue<const X&>().*m_pConstFunction)(value);
            else
                (object.GetValue<X&>().*m_pFunction)(value);
            break;
        }
        result = CValue();
    }

    Function m_pFunction;
    ConstFunction m_pConstFunction;
};

// A getter: no parameters, returns a V (the bound function returns R, V or const V&).
template <class X, class V, class R = V>
class CMethodInfo0 final : public CMethodInfo
{
public:
    typedef R (X::*Function)();
    typedef R (X::*ConstFunction)() const;

    CMethodInfo0(const CString& name, const CParameterList& parameters, Function function)
        : CMethodInfo(name, TypeOf<X>(), TypeOf<V>(), parameters), m_pFunction(function), m_pConstFunction(nullptr)
    {
    }
    CMethodInfo0(const CString& name, const CParameterList& parameters, ConstFunction function)
        : CMethodInfo(name, TypeOf<X>(), TypeOf<V>(), parameters), m_pFunction(nullptr), m_pConstFunction(function)
    {
    }

    bool IsConst() const override { return m_pConstFunction != nullptr; }
    void Invoke(CValue& result, const CValue& object, const CValueList& arguments) const override
    {
        Call(result, object, arguments, false);
    }
    void InvokeConst(CValue& result, const CValue& object, const CValueList& arguments) const override
    {
        Call(result, object, arguments, true);
    }

private:
    void Call(CValue& result, const CValue& object, const CValueList&, bool readOnly) const
    {
        EObjectForm form = GetObjectForm(object);
        bool useConst = ChooseConst(form, readOnly, m_pFunction != nullptr, m_pConstFunction != nullptr);
        switch (form)
        {
        case OBJECT_CONST_POINTER:
        {
            const X* target = object.GetValue<const X*>();
            CheckObject(target);
            result = CValue(static_cast<V>((target->*m_pConstFunction)()));
            break;
        }
        case OBJECT_POINTER:
        {
            X* target = object.GetValue<X*>();
            CheckObject(target);
            if (useConst)
                result = CValue(static_cast<V>((target->*m_pConstFunction)()));
            else
                result = CValue(static_cast<V>((target->*m_pFunction)()));
            break;
        }
        case OBJECT_HELD:
            if (useConst)
                result = CValue(static_cast<V>((object.GetValue<const X&>().*m_pConstFunction)()));
            else
                result = CValue(static_cast<V>((object.GetValue<X&>().*m_pFunction)()));
            break;
        }
    }

    Function m_pFunction;
    ConstFunction m_pConstFunction;
};

// -------------------------------------------------------------------------------------------------
// Properties

class CPropertyInfo : public CCustomAttributeProvider
{
public:
    CPropertyInfo(const CString& name, CMethodInfo* setter, CMethodInfo* getter, CTypeInfo* owner,
                  CTypeInfo* valueType)
        : m_pSetter(setter), m_pGetter(getter), m_pOwner(owner), m_pValueType(valueType), m_Name(name)
    {
    }

    // The property of the same name and value type (native type) in each direct base of the owner.
    void GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const override;
    virtual const CString& GetName() const { return m_Name; }

    // Reads the property through the getter's read-only form.
    CValue GetValue(const CValue& object) const;
    void GetValue(const CValue& object, CValue& result) const;
    // Writes it through the setter's modifying form with the argument list [value].
    void SetValue(const CValue& object, const CValue& value) const;

    CMethodInfo* GetSetter() const { return m_pSetter; }
    CMethodInfo* GetGetter() const { return m_pGetter; }
    CTypeInfo* GetOwner() const { return m_pOwner; }
    CTypeInfo* GetValueType() const { return m_pValueType; }
    bool IsIndexed() const { return false; }

private:
    CMethodInfo* m_pSetter;
    CMethodInfo* m_pGetter;
    CTypeInfo* m_pOwner;
    CTypeInfo* m_pValueType;
    CString m_Name;
};

// -------------------------------------------------------------------------------------------------
// Creation as a base type

// Creates an instance of `type`, which must be T or derive from it (else the integer 1 is thrown
// before anything is made), and returns the new object as a T* (null when the result holds no
// pointer). The caller owns the object. The pointer is adjusted through the registered up-casts
// when they lead to T*, so a T that is not the first base is found too; without them the object's
// address is taken as it is.
template <class T>
T* CreateInstanceAs(const CTypeInfo* type, const CValueList& arguments)
{
    CTypeInfo* wanted = TypeOf<T>();
    if (!type->IsSameNativeType(*wanted) && !type->IsSubclassOf(wanted))
        ThrowConversionFailure();
    CValue result;
    type->CreateInstance(arguments, result);
    if (!result.GetBox())
        return nullptr;
    CTypeInfo* wantedPointer = TypeOf<T*>();
    if (result.GetType()->IsSameNativeType(*wantedPointer))
        return result.GetValue<T*>();
    if (result.GetType()->GetPointee())
    {
        CValue converted = result.TryConvertTo(wantedPointer);
        if (!converted.IsEmpty())
            return converted.GetValue<T*>();
    }
    return static_cast<T*>(result.GetBox()->GetPointer());
}

template <class T>
T* CTypeInfo::CreateObject(const CValueList& arguments) const
{
    return CreateInstanceAs<T>(this, arguments);
}

} // namespace Reflection
} // namespace Engine
