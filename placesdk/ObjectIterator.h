#pragma once
// The walk over a place document's objects: depth-first pre-order over the layers in order and,
// within a layer, its top-level objects in order; after a group with children the walk goes down
// into them before the group's next sibling. Every walk of the document model descends into every
// group, open or not, over all layers.

#include <cstddef>
#include <utility>
#include <vector>

namespace PlaceSDK
{

class CPlaceDoc;
class CPlaceGroupObject;
class CPlaceLayer;
class CPlaceObject;

class CObjectIterator
{
public:
    struct SOptions
    {
        // Go down into groups at all.
        bool m_bDescend = true;
        // Go down into closed groups too (else only into groups whose group-open flag is set).
        bool m_bAllGroups = true;
        // Stop at the end of the first layer.
        bool m_bSingleLayer = false;
    };

    explicit CObjectIterator(const CPlaceDoc& document) : CObjectIterator(document, SOptions()) {}
    CObjectIterator(const CPlaceDoc& document, const SOptions& options);
    // Walks the objects below one group only (the group itself not included).
    CObjectIterator(CPlaceGroupObject& group, const SOptions& options);
    // Walks the objects of one layer only.
    CObjectIterator(const CPlaceLayer& layer, const SOptions& options);

    // The next object, or null at the end.
    CPlaceObject* Next();

private:
    const CPlaceDoc* m_pDocument;
    SOptions m_Options;
    // The next layer to start once the stack is empty.
    size_t m_nNextLayer = 0;
    // Object lists being walked, each with the index of its next object.
    std::vector<std::pair<const std::vector<CPlaceObject*>*, size_t>> m_Stack;
};

} // namespace PlaceSDK
