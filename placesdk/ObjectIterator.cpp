/*
 * Walks place objects depth-first with a stack of object lists, each paired with the index of its
 * next object. A document walk starts with an empty stack and pushes each layer's object list in
 * turn as the one before runs out. A group or layer walk starts with one list and ends when that
 * list is spent. Next pops spent lists, returns the next object and, when the options allow,
 * pushes that group's children so that they come straight after it.
 */
#include "placesdk/ObjectIterator.h"

#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"

namespace PlaceSDK
{

CObjectIterator::CObjectIterator(const CPlaceDoc& document, const SOptions& options)
    : m_pDocument(&document), m_Options(options)
{
}

CObjectIterator::CObjectIterator(CPlaceGroupObject& group, const SOptions& options)
    : m_pDocument(nullptr), m_Options(options)
{
    m_Stack.emplace_back(&group.GetChildren(), 0);
}

CObjectIterator::CObjectIterator(const CPlaceLayer& layer, const SOptions& options)
    : m_pDocument(nullptr), m_Options(options)
{
    m_Stack.emplace_back(&layer.GetObjects(), 0);
}

CPlaceObject* CObjectIterator::Next()
{
    for (;;)
    {
        while (!m_Stack.empty() && m_Stack.back().second >= m_Stack.back().first->size())
            m_Stack.pop_back();
        if (m_Stack.empty())
        {
            // Example with m_bSingleLayer: pushing the first layer raises m_nNextLayer to 1, so
            // the next time the stack empties the walk ends.
            if (!m_pDocument || m_nNextLayer >= m_pDocument->GetLayers().size() ||
                (m_Options.m_bSingleLayer && m_nNextLayer > 0))
                return nullptr;
            m_Stack.emplace_back(&m_pDocument->GetLayers()[m_nNextLayer++]->GetObjects(), 0);
            continue;
        }
        // The index moves on before the children are pushed, so that the parent list resumes at
        // the group's next sibling.
        CPlaceObject* object = (*m_Stack.back().first)[m_Stack.back().second++];
        const CPlaceGroupObject* group = dynamic_cast<const CPlaceGroupObject*>(object);
        // Empty groups are not pushed, which saves a push and pop.
        if (group && m_Options.m_bDescend && (m_Options.m_bAllGroups || group->m_bGroupOpen) && !group->GetChildren().empty())
            m_Stack.emplace_back(&group->GetChildren(), 0);
        return object;
    }
}

} // namespace PlaceSDK
