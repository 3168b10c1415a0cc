#pragma once
// The class directory: the process-wide service behind the scene's object-graph archives. It
// turns class names into reflected classes and creates objects, keeps the table of the objects of
// the archive being processed (by serial ID), and keeps the map from value type to default
// controller class, built once from the declared classes' attributes.
//
// In an archive an object reference is the full name of the object's class ("NULL" for none),
// its serial ID, and, at the first occurrence of that ID, the object's body (its Serialize).

#include "engine/scene/Animatable.h"

#include <cstdint>
#include <map>
#include <typeindex>

// CArchive and the reflection records are declared by Animatable.h.
namespace Engine
{
namespace Scene
{

class CClassDir
{
public:
    // Deeper object references than this in one archive are refused: a malformed file must not
    // exhaust the stack.
    static constexpr int MAX_REFERENCE_DEPTH = 512;

    // Counts one level of nested object bodies for its scope; throws CException when the levels
    // pass MAX_REFERENCE_DEPTH. Readers of nested bodies that do not go through
    // ReadAnimatableReference take one too.
    class CNestingLevel
    {
    public:
        CNestingLevel();
        ~CNestingLevel();
        CNestingLevel(const CNestingLevel&) = delete;
        CNestingLevel& operator=(const CNestingLevel&) = delete;
    };

    // Keeps the object table for one archive: empties it when made and again when it goes, also
    // when an exception leaves the archive. After a failure the links between the objects read are
    // cut, so that objects linked both ways do not keep each other alive.
    class CArchiveScope
    {
    public:
        CArchiveScope();
        ~CArchiveScope();
        CArchiveScope(const CArchiveScope&) = delete;
        CArchiveScope& operator=(const CArchiveScope&) = delete;

    private:
        int m_nExceptions;
    };

    // The directory, made on first use together with the default-controller map. Throws
    // CException "Controller \"%s\" Value Type Attribute not Defined" or "Duplicate default
    // controller for type '%s'" when the declarations do not allow the map.
    static CClassDir& GetInstance();

    // The reflected class of exactly that full name, or null.
    static Reflection::CTypeInfo* FindClass(const char* name);
    // A new object of the class made through its constructor with the one argument "pTarget";
    // the result holds the first strong reference. Reflection refusals throw the integer 1.
    static ref_ptr<CAnimatable> CreateObject(const Reflection::CTypeInfo* type, IAnimatableTarget* target);
    // Storing: writes the full name of the class. Loading: reads a name and finds its class (null
    // for a name no class has).
    static void SerializeClass(CArchive& archive, Reflection::CTypeInfo*& type);

    // Enters the object under `id` (false), or answers true when it is there already. An ID held
    // by another live object is replaced by the first free one from the serial counter, which
    // becomes the object's ID.
    bool RegisterObject(uint32_t id, CAnimatable* object);
    ref_ptr<CAnimatable> FindObject(uint32_t id) const;
    int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
    void ClearObjects();
    // Cuts the links of every object in the table (DeleteAllReferences), so that objects read from
    // one archive and linked both ways can go.
    void CutAllLinks();

    // Reads one object reference: none for "NULL" or on a storing archive, the object read before
    // for a known ID of the same class, else a new object whose body is read. A class name that no
    // reflected class has throws CException.
    ref_ptr<CAnimatable> ReadAnimatableReference(CArchive& archive, uint32_t version, IAnimatableTarget* target);
    // The same for a slot that holds objects of class T only: an object of another class throws
    // CException naming `expectedClass`.
    template <class T>
    ref_ptr<T> ReadReferenceAs(CArchive& archive, uint32_t version, IAnimatableTarget* target,
                               const char* expectedClass);

    // The default controller class of a value type, or null.
    Reflection::CTypeInfo* FindDefaultController(const Reflection::CTypeInfo* valueType) const;
    int GetDefaultControllerCount() const { return static_cast<int>(m_DefaultControllers.size()); }
    // The value type named by the class's value-type attribute (bases included); throws CException
    // "Controller \"%s\" Value Type Attribute not Defined" when there is none.
    static Reflection::CTypeInfo* GetValueTypeOfController(const Reflection::CTypeInfo* controllerType);
    // The first property of that name among the class's properties, bases first; null if none.
    static Reflection::CPropertyInfo* FindProperty(const Reflection::CTypeInfo* type, const char* name);

    // For an object read from an archive and not used (a binding name that matches nothing, a
    // slot of another kind): when nothing depends on it its links are cut, so that an object
    // linked both ways with its own parts can go.
    static void DropObject(CAnimatable* object);
    // Throws CException "%s::Serialize(...) : FAILED : '%s' is not a '%s'" for an object read into
    // a slot of another class.
    [[noreturn]] static void ThrowWrongClass(const char* reader, const CAnimatable* object, const char* expectedClass);

private:
    CClassDir();
    ~CClassDir();
    CClassDir(const CClassDir&) = delete;
    CClassDir& operator=(const CClassDir&) = delete;
    friend struct SClassDirHolder;

    void BuildDefaultControllerMap();

    std::map<uint32_t, ref_ptr<CAnimatable>> m_Objects;
    std::map<std::type_index, Reflection::CTypeInfo*> m_DefaultControllers;
    int m_nReadDepth = 0;
};

template <class T>
ref_ptr<T> CClassDir::ReadReferenceAs(CArchive& archive, uint32_t version, IAnimatableTarget* target,
                                      const char* expectedClass)
{
    ref_ptr<CAnimatable> object = ReadAnimatableReference(archive, version, target);
    if (!object)
        return ref_ptr<T>();
    T* typed = dynamic_cast<T*>(object.Get());
    if (!typed)
        ThrowWrongClass("CClassDir::ReadReferenceAs", object.Get(), expectedClass);
    return ref_ptr<T>(typed);
}

} // namespace Scene
} // namespace Engine
