#pragma once
// The links of the scene graph. Every scene object keeps two ordered lists of strong references:
// the objects it references (its controllers, its items) and the objects that reference it (its
// dependents). Linking adds an entry to both sides; cutting removes it from both. Because both
// sides hold strong references, two linked objects keep each other alive until the links are cut
// (DeleteAllLinks, DeleteAllReferences). Change messages travel from an object to its dependents.
//
// Object arguments are plain pointers: the operations take their own strong reference for as long
// as they need one, so an object under construction (strong count 0) can link itself.

#include "engine/core/Referenced.h"

#include <vector>

namespace Engine
{
namespace Scene
{

// Messages sent along the links.
enum ERefMessage
{
    REFMSG_CHANGE = 16,        // a value changed
    REFMSG_DELETED = 18,       // links being cut, the object going away
    REFMSG_ADDED = 19,         // added to a container
};

// Answers of NotifyRefChanged.
enum ERefResult
{
    REF_CONTINUE = 1,
    REF_STOP = 3,
};

class CReferenceTarget : public CReferenced
{
public:
    CReferenceTarget();
    ~CReferenceTarget() override;
    CReferenceTarget(const CReferenceTarget&) = delete;
    CReferenceTarget& operator=(const CReferenceTarget&) = delete;

    // Inserts the target into the references before the entry at `index` (clamped to the list, so
    // never after the last entry) and this object into the target's dependents at the same index.
    // A missing or dead target is refused (false).
    virtual bool AddReference(CReferenceTarget* target, int index);
    // The reaction to a message from a referenced object: REF_CONTINUE or REF_STOP.
    virtual int NotifyRefChanged(CReferenceTarget* from, int message);
    // Asks every dependent in order; REF_STOP from one ends the walk with REF_STOP. With
    // `propagate` each dependent passes the message on to its own dependents. A walk that comes
    // back to an object still walking (a cycle of links, such as an object bound to itself) ends
    // there, so cyclic graphs read from files cannot recurse without end.
    virtual int NotifyDependents(int message, bool propagate);
    // Inserts the dependent as AddReference inserts a target; calls nothing back.
    virtual bool AddDependent(CReferenceTarget* dependent, int index);
    // Removes the first entry of the target and then this object from the target's dependents.
    virtual bool DeleteReference(CReferenceTarget* target);
    // Removes the first entry of the dependent and then the dependent's reference to this object;
    // an object left without dependents cuts all its own links (DeleteAllReferences).
    virtual bool RemoveDependent(CReferenceTarget* dependent);
    // Sends REFMSG_DELETED to the dependents, then cuts every reference and every dependent.
    virtual int DeleteAllLinks();
    virtual void DeleteAllReferences();

    // A new strong reference to dependent `index` (for a sub-scene, dependent 0 is its scene).
    ref_ptr<CReferenceTarget> GetDependent(int index) const;
    int GetDependentCount() const { return static_cast<int>(m_Dependents.size()); }
    ref_ptr<CReferenceTarget> GetReference(int index) const;
    int GetReferenceCount() const { return static_cast<int>(m_References.size()); }

    // An object counts as alive while its strong count is at least 1.
    static bool IsLive(const CReferenced* object) { return object && object->GetRefCount() >= 1; }

private:
    typedef std::vector<ref_ptr<CReferenceTarget>> CLinkList;
    static void InsertClamped(CLinkList& list, CReferenceTarget* object, int index);
    static int FindLive(const CLinkList& list, const CReferenceTarget* object);

    CLinkList m_Dependents;
    CLinkList m_References;
    bool m_bNotifying = false;
};

} // namespace Scene
} // namespace Engine
