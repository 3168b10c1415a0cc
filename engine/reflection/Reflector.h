#pragma once
// Declaring types to the registry. `CReflector<T>` holds the declaration record of T (its type
// info and the methods declared through it) and performs the declaration steps; `Declare<T>`
// wraps them in a builder, so that one declaration reads as one statement in the order its steps
// run:
//
//     Declare<CButton>("Engine::Controls::CButton", REFLECT_REF_PTR)
//         .VoidPointerConverter()
//         .Attribute<CDefaultStyleAttribute>(0x68000008u)
//         .Base<CBaseControl>()
//         .DefaultConstructor();
//
// Every record a declaration makes lives in the registry's arena.

#include "engine/reflection/Comparator.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/Formatters.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace Engine
{
namespace Reflection
{

// Declaration flags.
enum : unsigned
{
    // CreateInstance refuses the type.
    REFLECT_ABSTRACT = 1,
    // The type is declared together with its `Engine::ref_ptr` form.
    REFLECT_REF_PTR = 2,
};

template <class T>
class CReflector
{
public:
    // Makes a null T*.
    class CPtrConstructor final : public CConstructorInfo
    {
    public:
        explicit CPtrConstructor(CTypeInfo* owner) : CConstructorInfo(owner, CParameterList()) {}
        void Invoke(CValue& result, const CValueList&) const override { result = CValue(static_cast<T*>(nullptr)); }
    };
    // Makes a null const T*.
    class CConstPtrConstructor final : public CConstructorInfo
    {
    public:
        explicit CConstPtrConstructor(CTypeInfo* owner) : CConstructorInfo(owner, CParameterList()) {}
        void Invoke(CValue& result, const CValueList&) const override
        {
            result = CValue(static_cast<const T*>(nullptr));
        }
    };

    // Completes and names T's type info: the lookup (a second declaration starts from a fresh type
    // info), the names from the declared text when the type info has none yet, the abstract flag,
    // the pointer types, and the entry under the full name (which throws on a name held by another
    // type).
    static CTypeInfo* Register(const char* declaredName, unsigned flags = 0)
    {
        CTypeInfo* type = (flags & REFLECT_REF_PTR) ? DeclareRefPtrType() : GetTypeRegistry().FindType(typeid(T), true);
        s_pType = type;
        s_Methods.clear();
        if (type->GetShortName().IsEmpty())
        {
            CTypeRegistry& registry = GetTypeRegistry();
            CString nameSpace, shortName;
            SplitTypeName(ReplaceCommaPlaceholders(CString(declaredName)), nameSpace, shortName);
            type->SetNames(registry.CopyToArena(nameSpace), registry.CopyToArena(shortName));
        }
        type->SetAbstract((flags & REFLECT_ABSTRACT) != 0);
        DeclarePointerTypes();
        GetTypeRegistry().RegisterTypeName(type);
        return type;
    }

    // An enumeration: Register, an ordering comparator and a constructor of the value 0.
    static CTypeInfo* RegisterEnum(const char* declaredName)
    {
        CTypeInfo* type = Register(declaredName);
        type->SetComparator(GetTypeRegistry().New<CTotalOrderComparator<T>>());
        AddConstructor(GetTypeRegistry().New<CConstructorInfo0<T, CValueInstanceCreator<T>>>(type));
        return type;
    }

    // The type info of T, found with the explicit flag and paired with that of `ref_ptr<T>`.
    static CTypeInfo* DeclareRefPtrType()
    {
        CTypeRegistry& registry = GetTypeRegistry();
        CTypeInfo* refPtrType = registry.FindType(typeid(ref_ptr<T>), false);
        CTypeInfo* type = registry.FindType(typeid(T), true);
        refPtrType->SetRefPtrType(type);
        type->SetRefPtrForm(refPtrType);
        return type;
    }

    // The same under the name the controls' declarations use.
    static CTypeInfo* DeclareType() { return DeclareRefPtrType(); }

    // The type infos of T* and const T* with their names, links, null-pointer constructors and,
    // on const T*, the address comparator; T counts as declared afterwards.
    static void DeclarePointerTypes()
    {
        CTypeRegistry& registry = GetTypeRegistry();
        CTypeInfo* type = s_pType;
        if (!type->GetPointee())
        {
            CTypeInfo* pointerType = registry.FindType(typeid(T*), true);
            type->SetPointerType(pointerType);
            pointerType->SetNames(type->GetNamespace(), type->GetShortName());
            pointerType->SetPointee(type);
            pointerType->SetDeclared(true);
            pointerType->AddConstructor(registry.New<CPtrConstructor>(pointerType));
        }
        if (!(type->GetPointee() && type->IsConst()))
        {
            CTypeInfo* constPointerType = registry.FindType(typeid(const T*), true);
            type->SetConstPointerType(constPointerType);
            constPointerType->SetNames(type->GetNamespace(), type->GetShortName());
            constPointerType->SetConst(true);
            constPointerType->SetPointee(type);
            constPointerType->SetDeclared(true);
            constPointerType->AddConstructor(registry.New<CConstPtrConstructor>(constPointerType));
            constPointerType->SetComparator(registry.New<CTotalOrderComparator<const T*>>());
        }
        type->SetDeclared(true);
    }

    static void AddBase(CTypeInfo* base) { s_pType->AddBase(base); }

    // The six conversions between T and a class base B: three up-casts, three run-time down-casts.
    template <class B>
    static void AddBaseConverters()
    {
        static_assert(std::is_base_of_v<B, T>, "the base must be a base class of the declared type");
        CTypeRegistry& registry = GetTypeRegistry();
        CTypeInfo* pointer = TypeOf<T*>();
        CTypeInfo* constPointer = TypeOf<const T*>();
        CTypeInfo* basePointer = TypeOf<B*>();
        CTypeInfo* constBasePointer = TypeOf<const B*>();
        registry.AddConverter(pointer, basePointer, registry.New<CStaticConverter<T*, B*>>());
        registry.AddConverter(constPointer, constBasePointer, registry.New<CStaticConverter<const T*, const B*>>());
        registry.AddConverter(pointer, constBasePointer, registry.New<CStaticConverter<T*, const B*>>());
        registry.AddConverter(basePointer, pointer, registry.New<CDynamicConverter<B*, T*>>());
        registry.AddConverter(constBasePointer, constPointer, registry.New<CDynamicConverter<const B*, const T*>>());
        registry.AddConverter(basePointer, constPointer, registry.New<CDynamicConverter<B*, const T*>>());
    }

    // The three up-casts to an interface base I (an interface without virtual functions cannot be
    // down-cast at run time).
    template <class I>
    static void AddInterfaceConverters()
    {
        static_assert(std::is_base_of_v<I, T>, "the interface must be a base class of the declared type");
        CTypeRegistry& registry = GetTypeRegistry();
        CTypeInfo* pointer = TypeOf<T*>();
        registry.AddConverter(pointer, TypeOf<I*>(), registry.New<CStaticConverter<T*, I*>>());
        registry.AddConverter(TypeOf<const T*>(), TypeOf<const I*>(), registry.New<CStaticConverter<const T*, const I*>>());
        registry.AddConverter(pointer, TypeOf<const I*>(), registry.New<CStaticConverter<T*, const I*>>());
    }

    // The conversion from `void *` to T*, entered in the separate table nothing searches.
    static void AddVoidPointerConverter()
    {
        CTypeRegistry& registry = GetTypeRegistry();
        registry.AddVoidPointerConverter(TypeOf<void*>(), TypeOf<T*>(), registry.New<CStaticConverter<void*, T*>>());
    }

    static CConstructorInfo* AddConstructor(CConstructorInfo* constructor)
    {
        s_pType->AddConstructor(constructor);
        return constructor;
    }

    // The method already declared through this record with the same signature, or the new one,
    // which is then listed here and in T's methods.
    static CMethodInfo* AddMethod(CMethodInfo* method)
    {
        for (CMethodInfo* declared : s_Methods)
        {
            if (declared->HasSameSignature(*method))
                return declared;
        }
        s_Methods.push_back(method);
        s_pType->AddMethod(method);
        return method;
    }

    static CPropertyInfo* AddProperty(CPropertyInfo* property)
    {
        s_pType->AddProperty(property);
        return property;
    }

    // Names a value of an enumeration: the text after the last "::".
    static void AddEnumValue(const char* declaredText, int32_t value)
    {
        CString text(declaredText);
        CString name;
        int last = -1;
        for (int i = 0; i + 1 < text.GetLength(); ++i)
        {
            if (text[i] == ':' && text[i + 1] == ':')
                last = i;
        }
        name = last < 0 ? text : text.Mid(last + 2, text.GetLength() - last - 2);
        s_pType->AddEnumerator(value, name);
    }

    static CTypeInfo* GetTypeInfo() { return s_pType; }
    static const std::vector<CMethodInfo*>& GetDeclaredMethods() { return s_Methods; }

private:
    static inline CTypeInfo* s_pType = nullptr;
    static inline std::vector<CMethodInfo*> s_Methods;
};

// -------------------------------------------------------------------------------------------------
// Declarative form

template <class T>
class CDeclaration
{
public:
    CDeclaration(const char* declaredName, unsigned flags) { CReflector<T>::Register(declaredName, flags); }

    CDeclaration& VoidPointerConverter()
    {
        CReflector<T>::AddVoidPointerConverter();
        return *this;
    }
    // A class base: the base link and the six pointer conversions.
    template <class B>
    CDeclaration& Base()
    {
        CReflector<T>::AddBase(TypeOf<B>());
        CReflector<T>::template AddBaseConverters<B>();
        return *this;
    }
    // An interface base: the base link and the three up-casts.
    template <class I>
    CDeclaration& Interface()
    {
        CReflector<T>::AddBase(TypeOf<I>());
        CReflector<T>::template AddInterfaceConverters<I>();
        return *this;
    }
    // A constructor without arguments that makes a new T on the heap.
    CDeclaration& DefaultConstructor()
    {
        CTypeRegistry& registry = GetTypeRegistry();
        CReflector<T>::AddConstructor(registry.New<CConstructorInfo0<T, CObjectInstanceCreator<T>>>(TypeOf<T>()));
        return *this;
    }
    // A constructor with one argument of type A, named `parameterName` ("pTarget", "pMeshObject").
    template <class A>
    CDeclaration& Constructor(const char* parameterName)
    {
        CTypeRegistry& registry = GetTypeRegistry();
        CParameterList parameters(1);
        parameters[0].m_Name = registry.CopyToArena(CString(parameterName));
        parameters[0].m_pType = TypeOf<A>();
        CReflector<T>::AddConstructor(
            registry.New<CConstructorInfo1<T, CObjectInstanceCreator<T>, A>>(TypeOf<T>(), parameters));
        return *this;
    }
    // A constructor without arguments that makes a value holding a value-initialised T.
    CDeclaration& ValueConstructor()
    {
        CTypeRegistry& registry = GetTypeRegistry();
        CReflector<T>::AddConstructor(registry.New<CConstructorInfo0<T, CValueInstanceCreator<T>>>(TypeOf<T>()));
        return *this;
    }
    // An attribute of the type, made in the arena from the arguments.
    template <class A, class... Args>
    CDeclaration& Attribute(Args&&... arguments)
    {
        TypeOf<T>()->AddAttribute(GetTypeRegistry().New<A>(std::forward<Args>(arguments)...));
        return *this;
    }
    // A property N: the method "Set" + N (one parameter "value"), the method "Get" + N, and the
    // property over the two method infos that AddMethod keeps. The setter and getter may be member
    // functions of a base of T; a getter may be const or not.
    template <class Setter, class Getter>
    CDeclaration& Property(const char* name, Setter setter, Getter getter)
    {
        typedef typename SGetterTraits<Getter>::Value V;
        typedef typename SGetterTraits<Getter>::Result R;
        typedef typename SSetterTraits<Setter>::Argument A;
        static_assert(std::is_same_v<std::remove_cvref_t<A>, V>, "the setter takes the type the getter returns");
        CTypeRegistry& registry = GetTypeRegistry();
        CParameterList parameters(1);
        parameters[0].m_Name = registry.CopyToArena(CString("value"));
        parameters[0].m_pType = TypeOf<V>();
        CString setterName = registry.CopyToArena(CString("Set") + CString(name));
        CString getterName = registry.CopyToArena(CString("Get") + CString(name));
        typename SSetterTraits<Setter>::template Bound<T> boundSetter = setter;
        typename SGetterTraits<Getter>::template Bound<T> boundGetter = getter;
        CMethodInfo* setterInfo =
            CReflector<T>::AddMethod(registry.New<CMethodInfo1<T, void, V, A>>(setterName, parameters, boundSetter));
        CMethodInfo* getterInfo =
            CReflector<T>::AddMethod(registry.New<CMethodInfo0<T, V, R>>(getterName, CParameterList(), boundGetter));
        m_pLastProperty = CReflector<T>::AddProperty(registry.New<CPropertyInfo>(
            registry.CopyToArena(CString(name)), setterInfo, getterInfo, TypeOf<T>(), TypeOf<V>()));
        return *this;
    }
    // An attribute of the property declared last.
    template <class A, class... Args>
    CDeclaration& PropertyAttribute(Args&&... arguments)
    {
        m_pLastProperty->AddAttribute(GetTypeRegistry().New<A>(std::forward<Args>(arguments)...));
        return *this;
    }
    // Value operations, each made in the arena.
    template <class C>
    CDeclaration& Comparator()
    {
        TypeOf<T>()->SetComparator(GetTypeRegistry().New<C>());
        return *this;
    }
    template <class C>
    CDeclaration& Calculator()
    {
        TypeOf<T>()->SetCalculator(GetTypeRegistry().New<C>());
        return *this;
    }
    template <class F>
    CDeclaration& Formatter()
    {
        TypeOf<T>()->SetFormatter(GetTypeRegistry().New<F>());
        return *this;
    }
    template <class P>
    CDeclaration& Parser()
    {
        TypeOf<T>()->SetParser(GetTypeRegistry().New<P>());
        return *this;
    }
    CDeclaration& EnumValue(const char* declaredText, int32_t value)
    {
        CReflector<T>::AddEnumValue(declaredText, value);
        return *this;
    }

    CTypeInfo* GetTypeInfo() const { return CReflector<T>::GetTypeInfo(); }

private:
    template <class F>
    struct SSetterTraits;
    template <class C, class Arg>
    struct SSetterTraits<void (C::*)(Arg)>
    {
        typedef Arg Argument;
        template <class D>
        using Bound = void (D::*)(Arg);
    };
    template <class C, class Arg>
    struct SSetterTraits<void (C::*)(Arg) const>
    {
        typedef Arg Argument;
        template <class D>
        using Bound = void (D::*)(Arg) const;
    };
    template <class F>
    struct SGetterTraits;
    template <class C, class Ret>
    struct SGetterTraits<Ret (C::*)()>
    {
        typedef Ret Result;
        typedef std::remove_cvref_t<Ret> Value;
        template <class D>
        using Bound = Ret (D::*)();
    };
    template <class C, class Ret>
    struct SGetterTraits<Ret (C::*)() const>
    {
        typedef Ret Result;
        typedef std::remove_cvref_t<Ret> Value;
        template <class D>
        using Bound = Ret (D::*)() const;
    };

    CPropertyInfo* m_pLastProperty = nullptr;
};

// Starts the declaration of T under its full name (`REFLECT_ABSTRACT`, `REFLECT_REF_PTR`).
template <class T>
CDeclaration<T> Declare(const char* declaredName, unsigned flags = 0)
{
    return CDeclaration<T>(declaredName, flags);
}

// Starts the declaration of an enumeration: its names, an ordering comparator and a constructor of
// the value 0; its value names follow with EnumValue.
template <class E>
CDeclaration<E> DeclareEnum(const char* declaredName)
{
    CDeclaration<E> declaration(declaredName, 0);
    declaration.template Comparator<CTotalOrderComparator<E>>();
    declaration.ValueConstructor();
    return declaration;
}

} // namespace Reflection
} // namespace Engine
