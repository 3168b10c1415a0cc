/*
 * Builds a place document and its animation scene from a text description, writes both into one
 * .place byte stream, and reads such a stream back to describe it or hand it to a visitor.
 * CBuilder handles each statement against its current state: the layer, the object, the open
 * groups, the last morph modifier and the last sub-scene. Later value, knot, modifier, target,
 * controller and animate lines attach to that state. Parent links and camera layers are only
 * recorded while reading and are resolved in Finish, so they may name objects and layers defined
 * further down. SPlace bundles the factory, library, document and scene for one build or read. The
 * stream holds the document, a gap of five words, then the scene.
 */
#include "tools/PlaceBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/Registration.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/Controller.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/ZeltLibrary.h"
#include "placesdk/ani/AniPlaceObjects.h"
#include "placesdk/ani/AniReflection.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "placesdk/modifiers/ModifierReflection.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"
#include "tools/BuilderText.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace PlaceBuild
{

namespace
{

using BuildText::Arguments;
using BuildText::Number;
using BuildText::Real;
using Engine::CException;
using Engine::CString;
using Engine::ref_ptr;
using namespace PlaceSDK;

// The kinds by their names in descriptions, and the property types by theirs.
const std::pair<const char*, int32_t> KINDS[] = {{"sprite", KIND_SPRITE}, {"spline", KIND_SPLINE}, {"group", KIND_GROUP},
                                                 {"point", KIND_POINT},   {"zelt", KIND_ZELT},     {"camera", KIND_CAMERA},
                                                 {"mesh", KIND_MESH}};
// Indexed by property type code: Declare passes the index of the matching name to
// FindPropertyTypeByCode, so the names must follow the codes' order.
const char* const TYPES[PROPERTY_TYPE_COUNT] = {"string", "int",  "float", "bool",   "point", "link",  "color",
                                                "enum",   "flags", "object", "layer", "file",  "scene", "interval"};
// The statement word and registered class name of each float key controller. FloatController finds
// the class by its word, and ControllerKind finds the word by its class.
const std::pair<const char*, const char*> CONTROLLERS[] = {{"linear", "Engine::Scene::CLinearFloatCtrl"},
                                                           {"step", "Engine::Scene::CStepFloatCtrl"},
                                                           {"bezier", "Engine::Scene::CBezierFloatCtrl"},
                                                           {"const", "Engine::Scene::CConstFloatController"}};
// Bool properties take step keys of this class.
const char* const BOOL_STEP_CONTROLLER = "Engine::Scene::CStepBoolCtrl";
// Indexed by CPlaybackTime::m_nMode: Scene stores the index of the word it reads, and
// DescribePlace writes the word at the stored mode.
const char* const MODES[] = {"forward", "reverse", "pingpong"};

// The statement word of a float or bool key controller's class, or null.
const char* ControllerKind(const Engine::Scene::CAnimatable& controller)
{
    // The bool step class is checked first and reported as step, the word Animate requires for
    // bool properties. A class found in neither place gives null, and the describers write a
    // comment line for it.
    if (controller.GetClassName().EqualsText(BOOL_STEP_CONTROLLER))
        return "step";
    for (const auto& entry : CONTROLLERS)
    {
        if (controller.GetClassName().EqualsText(entry.second))
            return entry.first;
    }
    return nullptr;
}

// The number of float components of a property value type that animations drive: 1 for float and
// bool, 2 to 4 for the vectors; 0 for the others.
int ComponentCount(const Engine::Reflection::CTypeInfo* type)
{
    using namespace Engine::Geometry;
    namespace R = Engine::Reflection;
    // Compared by type identity, so only these exact types count. Animate refuses a property whose
    // count is 0.
    if (type == R::TypeOf<float>() || type == R::TypeOf<bool>())
        return 1;
    if (type == R::TypeOf<CVector2>())
        return 2;
    if (type == R::TypeOf<CVector3>())
        return 3;
    return type == R::TypeOf<CVector4>() ? 4 : 0;
}

// KIND_SPRITE_WITHOUT_SPRITE is named sprite, so it is described as a sprite object. A kind not in
// KINDS gives ?.
const char* KindName(int32_t kind)
{
    if (kind == KIND_SPRITE_WITHOUT_SPRITE)
        return "sprite";
    for (const auto& entry : KINDS)
    {
        if (entry.second == kind)
            return entry.first;
    }
    return "?";
}

// The document with the plain factory and a sprite library of its own, taken down in order.
struct SPlace
{
    // Members are built in declaration order: factory, then library, then document. So the factory
    // exists when the document receives its address, and the scene is created once for each place.
    SPlace() : m_Library(&m_Document), m_Document(&m_Factory, nullptr), m_pScene(new Engine::Scene::CScene())
    {
        m_Document.SetSpriteLib(&m_Library);
    }
    // The scene and its sub-scenes and controllers are linked both ways: cut the links so that
    // they go.
    ~SPlace()
    {
        m_pScene->ClearItems();
        m_pScene->DeleteAllReferences();
    }

    CPlainPlaceFactory m_Factory;
    SprSDK::CSprSpriteLib m_Library;
    CPlaceDoc m_Document;
    // Counted: its sub-scenes hold references to it.
    ref_ptr<Engine::Scene::CScene> m_pScene;
};

// "a,b,c" as its parts.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // Always returns at least one part. An empty text gives one empty part, and a trailing
    // separator gives an empty last part: "1,,2" gives 1, an empty part, and 2. The last part is
    // substr from start to npos, which runs to the end of the text.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// `least` to `most` floats separated by commas.
std::vector<float> Reals(const std::string& text, size_t least, size_t most, int line, const char* what)
{
    // The part count is checked before any number is read, so an empty text asked for 2 to 3
    // numbers fails with the count message on its single empty part. Each part then goes through
    // BuildText::Real.
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.size() < least || parts.size() > most)
        throw CException("line %d: %s '%s' needs %zu to %zu numbers", line, what, text.c_str(), least, most);
    std::vector<float> values;
    for (const std::string& part : parts)
        values.push_back(static_cast<float>(Real(part, line, what)));
    return values;
}

class CBuilder
{
public:
    // The document must already have a factory and a sprite library, because both are dereferenced
    // here.
    CBuilder(CPlaceDoc& document, Engine::Scene::CScene& scene)
        : m_Document(document), m_Factory(*document.GetFactory()), m_References(*document.GetSpriteLib()), m_Scene(scene)
    {
    }

    void Statement(const std::vector<std::string>& words, int line)
    {
        const std::string& keyword = words[0];
        // Reference statements are taken by m_References first, so only the remaining keywords
        // reach the chain below.
        if (m_References.Statement(words, line))
            return;
        if (keyword == "zelt")
        {
            Arguments(words, 1, 1, line);
            // GetOrAddFile means a second zelt line with the same name adds no file. Emitter
            // properties later look the file up by this name.
            m_Document.GetZeltLibrary()->GetOrAddFile(words[1].c_str());
        }
        else if (keyword == "declare")
            Declare(words, line);
        else if (keyword == "value")
            Value(words, line);
        else if (keyword == "layer")
            Layer(words, line);
        else if (keyword == "object")
            Object(words, line);
        else if (keyword == "end")
            End(words, line);
        else if (keyword == "knot")
            Knot(words, line);
        else if (keyword == "modifier")
            Modifier(words, line);
        else if (keyword == "target")
            Target(words, line);
        else if (keyword == "scene")
            Scene(words, line);
        else if (keyword == "subscene")
            SubScene(words, line);
        else if (keyword == "controller")
            Controller(words, line);
        else if (keyword == "animate")
            Animate(words, line);
        else
            throw CException("line %d: unknown statement '%s'", line, keyword.c_str());
    }

    // Runs once after the last statement. An open group is an error. Then every recorded parent is
    // looked up by name and set, unless setting it would make a loop, and every camera gets its
    // named layers in the listed order. The lookups happen here so that a child may name a parent
    // defined after it.
    void Finish(int line)
    {
        if (!m_Groups.empty())
            throw CException("line %d: group '%s' has no 'end'", line, m_Groups.back()->m_Name.GetString());
        for (const auto& [object, parent, parentLine] : m_Parents)
        {
            CPlaceObject* found = FindObject(parent);
            if (!found)
                throw CException("line %d: no object '%s'", parentLine, parent.c_str());
            if (!object->CanSetTransformParent(found))
                throw CException("line %d: '%s' as parent of '%s' makes a loop", parentLine, parent.c_str(),
                                 object->m_Name.GetString());
            object->SetTransformParent(found);
        }
        for (const auto& [camera, names, cameraLine] : m_CameraLayers)
        {
            for (const std::string& name : names)
            {
                CPlaceLayer* layer = m_Document.FindLayer(name.c_str());
                if (!layer)
                    throw CException("line %d: no layer '%s'", cameraLine, name.c_str());
                camera->GetLayers().push_back(layer);
            }
        }
    }

private:
    // Takes a name, a type word from TYPES, and optionally one more word that is passed to
    // SetSettingEnumNames as it stands. The loop keeps the index of the matching type name, or -1
    // if none matches. A name can be declared only once per document.
    void Declare(const std::vector<std::string>& words, int line)
    {
        Arguments(words, 2, 3, line);
        int code = -1;
        for (int i = 0; i < PROPERTY_TYPE_COUNT; ++i)
            code = words[2] == TYPES[i] ? i : code;
        if (code < 0)
            throw CException("line %d: unknown property type '%s'", line, words[2].c_str());
        CPlaceCustomPropertiesDescFactory& declarations = m_Document.GetDeclarations().GetFactory();
        const CString name(words[1].c_str());
        if (declarations.HasSetting(name))
            throw CException("line %d: property '%s' is declared twice", line, words[1].c_str());
        declarations.AddSettingDesc(name, FindPropertyTypeByCode(code));
        if (words.size() == 4)
            declarations.SetSettingEnumNames(name, CString(words[3].c_str()));
    }

    // The value goes to the current object, otherwise to the current layer, otherwise to the
    // document. A layer line clears the object, so a value after it belongs to the layer until the
    // next object line. The words after the name are joined with single blanks, so runs of blanks
    // in the text collapse to one.
    void Value(const std::vector<std::string>& words, int line)
    {
        if (words.size() < 2)
            throw CException("line %d: 'value' takes a name and a text", line);
        CCustomPropertyValues& values = m_pObject ? m_pObject->GetPropertyValues()
                                        : m_pLayer ? m_pLayer->GetPropertyValues()
                                                   : m_Document.GetPropertyValues();
        CPlaceCustomPropertiesDescFactory& declarations = m_Document.GetDeclarations().GetFactory();
        const CString name(words[1].c_str());
        if (!declarations.HasSetting(name))
            throw CException("line %d: property '%s' is not declared", line, words[1].c_str());
        if (values.FindSetting(words[1].c_str()))
            throw CException("line %d: property '%s' has a value already", line, words[1].c_str());
        std::string text;
        for (size_t i = 2; i < words.size(); ++i)
            text += (i > 2 ? " " : "") + words[i];
        Engine::Reflection::CValue parsed;
        try
        {
            // The declared type parses the text before any setting is added, and its error is
            // rethrown with this line and the property's name.
            declarations.GetSettingType(name)->ParseValue(parsed, CString(text.c_str()));
        }
        catch (const CException& error)
        {
            throw CException("line %d: '%s' is no value of property '%s' %s", line, text.c_str(), words[1].c_str(),
                             error.GetMessage().GetString());
        }
        IPlaceCustomPropertyType* type = declarations.GetSettingType(name);
        values.AddSetting(words[1].c_str());
        try
        {
            // Enumerations and flags parse to their index and bits; the other types to their value.
            if (auto* index = values.FindValue<CPlaceCustomPropertyEnum>(words[1].c_str()))
                index->GetValue().m_nIndex = parsed.GetValue<int32_t>();
            else if (auto* bits = values.FindValue<CPlaceCustomPropertyFlags>(words[1].c_str()))
                bits->GetValue().m_nBits = parsed.GetValue<uint32_t>();
            else
            {
                // The value is created in the declarations' arena. After Assign has passed it to
                // the setting, only its destructor is run; there is no delete.
                Engine::IApplicationSettingValue* read = type->CreateValue(declarations.GetArena(), parsed);
                values.FindSetting(words[1].c_str())->Assign(*read);
                read->~IApplicationSettingValue();
            }
        }
        catch (int)
        {
            // An int thrown while the value is stored is reported as a bad value of the property,
            // without an engine message.
            throw CException("line %d: '%s' is no value of property '%s'", line, text.c_str(), words[1].c_str());
        }
    }

    // "modifier <flag|editable|morph> key=value ...": a modifier of the last object, a mesh.
    void Modifier(const std::vector<std::string>& words, int line)
    {
        if (words.size() < 2)
            throw CException("line %d: 'modifier' takes a kind", line);
        auto* mesh = dynamic_cast<CPlaceMeshObject*>(m_pObject);
        if (!mesh)
            throw CException("line %d: modifier '%s' without a mesh object", line, words[1].c_str());
        CPlaceBaseMeshModifier* modifier = nullptr;
        if (words[1] == "flag")
            modifier = new CPlaceMeshHotelFlagModifier(mesh);
        else if (words[1] == "editable")
            modifier = new CPlaceEditableMeshModifier(mesh);
        else if (words[1] == "morph")
            modifier = new CPlaceMeshMorphModifier(mesh);
        else if (words[1] == "highlight")
            modifier = new CPlaceMeshSplineHighlightModifier(mesh);
        else if (words[1] == "ray")
            modifier = new CPlaceMeshSplineRayModifier(mesh);
        else if (words[1] == "noise")
            modifier = new CPlaceMeshSplineNoiseModifier(mesh);
        else
            throw CException("line %d: unknown modifier kind '%s'", line, words[1].c_str());
        // The factory adds the modifier to the mesh. m_pMorph becomes this modifier if it is a
        // morph and null otherwise, so a target line must come after its morph modifier and before
        // any other modifier.
        m_Factory.AddModifier(mesh, modifier);
        m_pMorph = dynamic_cast<CPlaceMeshMorphModifier*>(modifier);
        // The key=value words are applied left to right. This matters for indices, which are
        // checked against the vertices given so far.
        for (size_t i = 2; i < words.size(); ++i)
        {
            const size_t equals = words[i].find('=');
            if (equals == std::string::npos)
                throw CException("line %d: modifier key '%s' has no value", line, words[i].c_str());
            ModifierKey(*modifier, words[i].substr(0, equals), words[i].substr(equals + 1), line);
        }
    }

    // Records of `width` numbers separated by ';', each number by ','.
    std::vector<std::vector<float>> Records(const std::string& text, size_t width, int line, const char* what)
    {
        // Example: "0,0;1,0;1,1" with width 2 gives three records. A record of any other length
        // fails and is named in the message.
        std::vector<std::vector<float>> records;
        for (const std::string& record : Split(text, ';'))
            records.push_back(Reals(record, width, width, line, what));
        return records;
    }

    // Each index is read as a real and must be a whole number below the vertex count, so 2.0
    // passes while 2.5 and -1 fail. The total must be a multiple of three. Example: with 4
    // vertices, 0,1,2,2,3,0 gives two triangles.
    std::vector<uint16_t> Indices(const std::string& text, size_t vertices, int line)
    {
        std::vector<uint16_t> indices;
        for (const std::string& part : Split(text, ','))
        {
            const double index = Real(part, line, "index");
            if (index < 0 || index >= double(vertices) || index != double(int(index)))
                throw CException("line %d: index '%s' is not below the %zu vertices", line, part.c_str(), vertices);
            indices.push_back(uint16_t(index));
        }
        if (indices.size() % 3 != 0)
            throw CException("line %d: %zu indices are no whole triangles", line, indices.size());
        return indices;
    }

    // The dynamic_casts decide which kind-specific keys apply. A key this kind does not handle
    // falls through to the modifier's reflected properties by name, and fails only if no property
    // has that name. sprite is the one key every kind takes, through the Sprite property.
    void ModifierKey(CPlaceBaseMeshModifier& modifier, const std::string& key, const std::string& value, int line)
    {
        auto* flag = dynamic_cast<CPlaceMeshHotelFlagModifier*>(&modifier);
        auto* editable = dynamic_cast<CPlaceEditableMeshModifier*>(&modifier);
        auto* morph = dynamic_cast<CPlaceMeshMorphModifier*>(&modifier);
        const auto pair = [&](const char* what) {
            const std::vector<float> v = Reals(value, 2, 2, line, what);
            return Engine::Geometry::CVector2(v[0], v[1]);
        };
        if (key == "sprite")
            SetModifierProperty(modifier, "Sprite", value, line);
        else if (flag && key == "segments")
        {
            const Engine::Geometry::CVector2 v = pair("segments");
            // The segment counts are truncated toward zero, so 3.9 gives 3.
            flag->SetSegments(Engine::Geometry::CPoint(int32_t(v.x), int32_t(v.y)));
        }
        else if (flag && key == "size")
            flag->SetSize(pair("size"));
        else if (flag && key == "start")
            flag->SetStart(pair("start"));
        else if (flag && key == "angles")
        {
            const Engine::Geometry::CVector2 v = pair("angles");
            flag->SetXAngle(v.x);
            flag->SetYAngle(v.y);
        }
        else if (flag && key == "wave")
            flag->SetWaveDir(pair("wave"));
        else if (flag && key == "amp")
            flag->SetWaveAmp(float(Real(value, line, "amp")));
        else if (flag && key == "speed")
            flag->SetSpeed(float(Real(value, line, "speed")));
        else if (flag && key == "fix")
        {
            uint32_t bits = 0;
            for (const std::string& edge : Split(value, ','))
            {
                // Edges map to the bits left 1, right 2, top 4 and bottom 8, and the bits are
                // or-ed together, so left,top gives 5. none adds no bit, and any other word fails.
                const uint32_t bit = edge == "left" ? 1 : edge == "right" ? 2 : edge == "top" ? 4 : edge == "bottom" ? 8 : 0;
                if (!bit && edge != "none")
                    throw CException("line %d: unknown flag edge '%s'", line, edge.c_str());
                bits |= bit;
            }
            flag->SetFlagsWord(bits);
        }
        else if (editable && key == "vertices")
        {
            // x,y,u,v per vertex, white.
            editable->GetVertices().clear();
            // The list is cleared first, so a second vertices key replaces the list and does not
            // extend it.
            for (const std::vector<float>& record : Records(value, 4, line, "vertex"))
            {
                SPlaceMeshVertex vertex;
                vertex.x = record[0];
                vertex.y = record[1];
                vertex.u = record[2];
                vertex.v = record[3];
                editable->GetVertices().push_back(vertex);
            }
        }
        else if (editable && key == "indices")
            editable->GetIndices() = Indices(value, editable->GetVertices().size(), line);
        else if (morph && key == "vertices")
        {
            // s,t per vertex, white.
            morph->GetVertices().clear();
            // As for the editable mesh, the list is replaced. Each record gives the s and t of one
            // vertex.
            for (const std::vector<float>& record : Records(value, 2, line, "vertex"))
                morph->GetVertices().push_back(CPlaceMeshMorphModifier::SMorphVertex{0xFFFFFFFF, record[0], record[1]});
        }
        else if (morph && key == "indices")
            morph->GetIndices() = Indices(value, morph->GetVertices().size(), line);
        else if (Engine::Reflection::TypeOf(typeid(modifier))->FindProperty(key.c_str()))
            SetModifierProperty(modifier, key, value, line);
        else
            throw CException("line %d: unknown modifier key '%s'", line, key.c_str());
    }

    // A reflected property of the modifier (int, float, bool or sprite) set from its text.
    void SetModifierProperty(CPlaceBaseMeshModifier& modifier, const std::string& name, const std::string& text, int line)
    {
        using namespace Engine::Reflection;
        // Only float, int, bool and sprite pointer values are converted. A bool takes 0 or 1, and
        // a sprite takes a reference name resolved by m_References. typeid of the reference gives
        // the modifier's dynamic type, so properties of the actual modifier class are found.
        CPropertyInfo* property = TypeOf(typeid(modifier))->FindProperty(name.c_str());
        const CTypeInfo* type = property->GetValueType();
        CValue value;
        if (type == TypeOf<float>())
            value = CValue(float(Real(text, line, name.c_str())));
        else if (type == TypeOf<int>())
            value = CValue(int(Number(text, line, INT_MIN, INT_MAX, name.c_str())));
        else if (type == TypeOf<bool>())
            value = CValue(Number(text, line, 0, 1, name.c_str()) != 0);
        else if (type == TypeOf<SprSDK::CSprSprite*>())
            value = CValue(m_References.Find(text, line));
        else
            throw CException("line %d: property '%s' is not set here", line, name.c_str());
        property->SetValue(CValue(&modifier), value);
    }

    // "target <weight> x,y;x,y;...": a target of the last morph modifier, one position a vertex.
    void Target(const std::vector<std::string>& words, int line)
    {
        // Takes exactly a weight and the positions. Example: for a morph with three vertices,
        // target 0.5 0,0;10,0;5,8 adds a target of weight 0.5 whose three positions get z 0.
        Arguments(words, 2, 2, line);
        if (!m_pMorph)
            throw CException("line %d: target without a morph modifier", line);
        const std::vector<std::vector<float>> positions = Records(words[2], 2, line, "position");
        if (positions.size() != m_pMorph->GetVertices().size())
            throw CException("line %d: %zu positions for %zu vertices", line, positions.size(), m_pMorph->GetVertices().size());
        CPlaceMeshMorphModifier::CMorphTarget* target = m_pMorph->AddTarget();
        target->m_fWeight = float(Real(words[1], line, "weight"));
        target->AllocatePositions();
        for (size_t i = 0; i < positions.size(); ++i)
            target->m_Positions[i] = Engine::Geometry::CVector3(positions[i][0], positions[i][1], 0.0f);
    }

    // Takes a name and an optional sort flag, and is refused while a group is open. The layer then
    // receives later objects and values. The current object is cleared, so knots and modifiers
    // need a new object line.
    void Layer(const std::vector<std::string>& words, int line)
    {
        Arguments(words, 1, 2, line);
        if (!m_Groups.empty())
            throw CException("line %d: layer '%s' inside group '%s'", line, words[1].c_str(), m_Groups.back()->m_Name.GetString());
        if (words.size() == 3 && words[2] != "sort")
            throw CException("line %d: unknown layer flag '%s'", line, words[2].c_str());
        m_pLayer = m_Document.AddLayer();
        m_pLayer->m_Name = words[1].c_str();
        m_pLayer->m_bSort = words.size() == 3;
        m_pObject = nullptr;
    }

    // The kind word is looked up in KINDS. The document creates the object, which is put at the
    // end of the innermost open group, or else of the current layer, and is then named and given
    // its property words. A group is pushed only after its properties, so the objects up to its
    // matching end go inside it. Rebuild runs last, after every property on the line is set.
    void Object(const std::vector<std::string>& words, int line)
    {
        if (words.size() < 3)
            throw CException("line %d: 'object' takes a kind and a name", line);
        if (!m_pLayer)
            throw CException("line %d: object '%s' before any layer", line, words[2].c_str());
        int32_t kind = 0;
        for (const auto& entry : KINDS)
            kind = words[1] == entry.first ? entry.second : kind;
        if (kind == 0)
            throw CException("line %d: unknown object kind '%s'", line, words[1].c_str());
        CPlaceObject* object = m_Document.CreateObjectOfKind(kind);
        if (m_Groups.empty())
            m_Factory.InsertIntoLayer(object, m_pLayer, -1);
        else
            m_Factory.InsertIntoGroup(object, m_Groups.back(), -1);
        object->m_Name = words[2].c_str();
        m_pObject = object;
        // A new sprite object is cleared of any sprite, so it has none unless a sprite word
        // follows.
        if (kind == KIND_SPRITE)
            static_cast<CPlaceSpriteObject*>(object)->SetSprite(nullptr);
        for (size_t i = 3; i < words.size(); ++i)
            Property(*object, words[i], line);
        if (kind == KIND_GROUP)
            m_Groups.push_back(static_cast<CPlaceGroupObject*>(object));
        object->Rebuild();
    }

    // A word without '=' is a flag with an empty value, and keys that need a value then fail in
    // their own parsing: at alone gives one empty part and the 2-to-3 count error. Kind-specific
    // keys are tried only on objects of that kind. Anything unmatched is refused with the object's
    // kind in the message.
    void Property(CPlaceObject& object, const std::string& word, int line)
    {
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        const bool flag = equals == std::string::npos;
        CPlaceRect& rect = object.GetRect();
        auto* sprite = dynamic_cast<CPlaceSpriteObject*>(&object);
        auto* zelt = dynamic_cast<CPlaceZeltObject*>(&object);
        auto* camera = dynamic_cast<CPlaceCameraObject*>(&object);
        if (flag && key == "hidden")
            object.m_bHidden = true;
        else if (flag && key == "opaque")
            object.m_bOpaque = true;
        else if (flag && key == "flipx")
            object.m_bFlipX = true;
        else if (flag && key == "flipy")
            object.m_bFlipY = true;
        else if (flag && key == "open")
            object.m_bGroupOpen = true;
        else if (key == "at")
        {
            const std::vector<float> at = Reals(value, 2, 3, line, "position");
            // A third number sets z, which is 0 otherwise. Below, size and pivot get z 0 and scale
            // gets z 1.
            rect.m_Position = Engine::Geometry::CVector3(at[0], at[1], at.size() > 2 ? at[2] : 0.0f);
        }
        else if (key == "size")
        {
            const std::vector<float> size = Reals(value, 2, 2, line, "size");
            rect.m_Size = Engine::Geometry::CVector3(size[0], size[1], 0.0f);
        }
        else if (key == "pivot")
        {
            const std::vector<float> pivot = Reals(value, 2, 2, line, "pivot");
            rect.m_Pivot = Engine::Geometry::CVector3(pivot[0], pivot[1], 0.0f);
        }
        else if (key == "scale")
        {
            const std::vector<float> scale = Reals(value, 2, 2, line, "scale");
            rect.m_Scale = Engine::Geometry::CVector3(scale[0], scale[1], 1.0f);
        }
        else if (key == "angle")
            rect.m_fAngle = static_cast<float>(Real(value, line, "angle"));
        else if (key == "color")
        {
            const std::vector<float> color = Reals(value, 4, 4, line, "colour");
            object.m_Color = Engine::CColor(color[0], color[1], color[2], color[3]);
        }
        else if (key == "parent" && !flag)
            m_Parents.emplace_back(&object, value, line);
        else if (sprite && key == "sprite" && !flag)
            sprite->SetSprite(m_References.Find(value, line));
        else if (sprite && key == "frame")
            sprite->SetFrame(int(Number(value, line, INT32_MIN, INT32_MAX, "frame")));
        else if (sprite && key == "blend")
            sprite->m_nBlendMode = int32_t(Number(value, line, 0, 15, "blend mode"));
        else if (sprite && key == "tile")
        {
            const std::vector<float> tile = Reals(value, 2, 2, line, "tile");
            sprite->m_bTileX = sprite->m_bTileY = true;
            sprite->m_fTileX = tile[0];
            sprite->m_fTileY = tile[1];
        }
        else if (sprite && key == "offset")
        {
            const std::vector<float> offset = Reals(value, 2, 2, line, "offset");
            sprite->m_fOffsetX = offset[0];
            sprite->m_fOffsetY = offset[1];
        }
        else if (sprite && flag && key == "listed")
            sprite->m_bListed = true;
        else if (sprite && flag && key == "filter")
            sprite->m_bFilter = true;
        else if (zelt && key == "emitter")
        {
            // The value is split at the first colon into a file and a name. The file must have
            // been named by an earlier zelt statement, and the factory creates the emitter from
            // that file and name.
            const size_t colon = value.find(':');
            if (colon == std::string::npos)
                throw CException("line %d: emitter '%s' needs a file and a name: file:name", line, value.c_str());
            CZeltFile* file = m_Document.GetZeltLibrary()->FindFile(value.substr(0, colon).c_str());
            if (!file)
                throw CException("line %d: no zelt file '%s'", line, value.substr(0, colon).c_str());
            zelt->SetEmitter(m_Factory.CreateEmitter(file, CString(value.substr(colon + 1).c_str())));
        }
        else if (zelt && flag && key == "frommask")
            zelt->m_bEmitFromMask = true;
        else if (zelt && flag && key == "line")
            zelt->m_bFillMask = false;
        else if (zelt && key == "limit")
            zelt->m_nEmitterLimit = int32_t(Number(value, line, 0, INT32_MAX, "emitter limit"));
        else if (camera && key == "layers")
            m_CameraLayers.emplace_back(camera, Split(value, ','), line);
        else if (camera && key == "aspect")
        {
            // Needs exactly one colon: 16:9 sets numerator 16 and denominator 9.
            const std::vector<std::string> parts = Split(value, ':');
            if (parts.size() != 2)
                throw CException("line %d: aspect '%s' is not n:d", line, value.c_str());
            camera->SetAspect(int32_t(Number(parts[0], line, INT32_MIN, INT32_MAX, "aspect")),
                              int32_t(Number(parts[1], line, INT32_MIN, INT32_MAX, "aspect")));
        }
        else if (camera && key == "fov")
            camera->m_fFieldOfView = static_cast<float>(Real(value, line, "field of view"));
        else if (object.GetKind() == KIND_SPLINE && key == "closed")
            object.GetMask()->GetSpline().SetClosed(Number(value, line, 0, 1, "closed") != 0);
        else
            throw CException("line %d: '%s' is no property of a %s object", line, word.c_str(), KindName(object.GetKind()));
    }

    // Takes no arguments. The closed group becomes the current object, so knots, values and
    // modifiers after end apply to the group and not to its last child.
    void End(const std::vector<std::string>& words, int line)
    {
        Arguments(words, 0, 0, line);
        if (m_Groups.empty())
            throw CException("line %d: 'end' without a group", line);
        m_pObject = m_Groups.back();
        m_Groups.pop_back();
    }

    // Adds a knot to the spline of the current object, which CreateMask provides. Both handles
    // start at the knot's position. The modes are 0 to 2, or linear when left out, and
    // RecomputeHandles turns them into handles before the object is rebuilt. Example: knot 10 20
    // gives a linear knot at (10, 20, 0).
    void Knot(const std::vector<std::string>& words, int line)
    {
        if (words.size() != 3 && words.size() != 5)
            throw CException("line %d: 'knot' takes x, y and optionally the two modes", line);
        if (!m_pObject)
            throw CException("line %d: knot before any object", line);
        CPlaceSpline* spline = m_pObject->CreateMask();
        Engine::Geometry::CSplineKnot& knot = spline->AddKnot();
        knot.position = Engine::Geometry::CVector3(static_cast<float>(Real(words[1], line, "x")),
                                                   static_cast<float>(Real(words[2], line, "y")), 0.0f);
        knot.inHandle = knot.outHandle = knot.position;
        knot.inMode = words.size() == 5 ? int32_t(Number(words[3], line, 0, 2, "mode")) : HANDLE_LINEAR;
        knot.outMode = words.size() == 5 ? int32_t(Number(words[4], line, 0, 2, "mode")) : HANDLE_LINEAR;
        spline->RecomputeHandles();
        m_pObject->Rebuild();
    }

    // Allowed only once. It takes either a name alone, or a name, a range start and end, and up to
    // two of a mode word and endless, in any order. Example: scene intro 0 10 pingpong endless
    // sets mode 2 and endless. If two mode words are given, the last one wins.
    void Scene(const std::vector<std::string>& words, int line)
    {
        if (words.size() != 2 && (words.size() < 4 || words.size() > 6))
            throw CException("line %d: 'scene' takes a name and optionally a range, a mode and 'endless'", line);
        if (m_bScene)
            throw CException("line %d: a second scene", line);
        m_bScene = true;
        m_Scene.SetName(words[1].c_str());
        if (words.size() == 2)
            return;
        Engine::Scene::CPlaybackTime& playback = m_Scene.m_PlaybackTime;
        playback.m_fRangeStart = Real(words[2], line, "range start");
        playback.m_fRangeEnd = Real(words[3], line, "range end");
        for (size_t i = 4; i < words.size(); ++i)
        {
            bool known = words[i] == "endless";
            playback.m_bEndless = playback.m_bEndless || known;
            for (uint32_t mode = 0; mode < 3; ++mode)
            {
                if (words[i] == MODES[mode])
                {
                    playback.m_nMode = mode;
                    known = true;
                }
            }
            if (!known)
                throw CException("line %d: unknown playback word '%s'", line, words[i].c_str());
        }
    }

    // The sub-scene is enabled unless off follows its name. It becomes the target of later
    // controller and animate lines.
    void SubScene(const std::vector<std::string>& words, int line)
    {
        Arguments(words, 1, 2, line);
        if (words.size() == 3 && words[2] != "off")
            throw CException("line %d: unknown sub-scene flag '%s'", line, words[2].c_str());
        ref_ptr<Engine::Scene::CSubScene> subScene(new Engine::Scene::CSubScene());
        subScene->SetName(words[1].c_str());
        subScene->SetEnabled(words.size() == 2);
        m_Scene.AddSubScene(subScene.Get());
        m_pSubScene = subScene.Get();
    }

    // A controller of the last sub-scene on its own. Every key takes one value, read as component
    // 0. Example: controller linear 0:0 2:1 adds a linear controller with keys at times 0 and 2.
    void Controller(const std::vector<std::string>& words, int line)
    {
        if (words.size() < 2)
            throw CException("line %d: 'controller' takes a kind and its keys", line);
        if (!m_pSubScene)
            throw CException("line %d: controller before any sub-scene", line);
        const std::vector<SKey> keys = Keys(words, 2, 1, line);
        ref_ptr<Engine::Scene::CAnimatable> controller = FloatController(words[1], false, keys, 0, line);
        m_pSubScene->AddAnimatable(controller.Get());
    }

    // A property of an object's wrapper bound to a controller: float and bool properties to a key
    // controller of the kind, vectors to their default composite with a key controller of the kind
    // on each component. The wrapper becomes an item of the last sub-scene.
    void Animate(const std::vector<std::string>& words, int line)
    {
        if (words.size() < 5)
            throw CException("line %d: 'animate' takes an object, a property, a controller kind and keys", line);
        if (!m_pSubScene)
            throw CException("line %d: animation before any sub-scene", line);
        // "mesh#i" is modifier i of a mesh object, "mesh#i#k" target k of that morph modifier.
        const std::vector<std::string> path = Split(words[1], '#');
        CPlaceObject* object = FindObject(path[0]);
        if (!object)
            throw CException("line %d: no object '%s'", line, path[0].c_str());
        // listed is always the object's own wrapper, created if needed, even when the path goes on
        // to a modifier. That wrapper is the one the sub-scene receives.
        ref_ptr<Engine::Scene::CAnimatable> listed = WrapperOf(*object);
        ref_ptr<Engine::Scene::CAnimatable> wrapper = listed;
        if (path.size() > 1)
            wrapper = ModifierWrapper(*object, path, line);
        if (!wrapper)
            throw CException("line %d: object '%s' cannot be animated", line, words[1].c_str());
        // An unknown name, or an index past the wrapper's bindings, is refused.
        const int index = wrapper->FindSubAnimByName(words[2].c_str());
        if (index < 0 || index >= wrapper->GetBindingCount())
            throw CException("line %d: '%s' is no property of object '%s'", line, words[2].c_str(), words[1].c_str());
        const Engine::Reflection::CTypeInfo* type = wrapper->GetSubAnimValueType(index);
        const int components = ComponentCount(type);
        if (components == 0)
            throw CException("line %d: property '%s' cannot be animated here", line, words[2].c_str());
        // Example: for a property of two components, linear 0:1,2 1:3,4 makes the type's default
        // composite controller with two linear controllers: the first has keys with values 1 and
        // 3, the second with values 2 and 4.
        const std::vector<SKey> keys = Keys(words, 4, size_t(components), line);
        ref_ptr<Engine::Scene::CAnimatable> controller;
        if (components == 1)
            controller = FloatController(words[3], type == Engine::Reflection::TypeOf<bool>(), keys, 0, line);
        else
        {
            const Engine::Reflection::CTypeInfo* composite = Engine::Scene::CClassDir::GetInstance().FindDefaultController(type);
            if (!composite)
                throw CException("line %d: no controller for property '%s'", line, words[2].c_str());
            controller = Engine::Scene::CClassDir::CreateObject(composite, nullptr);
            for (int i = 0; i < components; ++i)
            {
                ref_ptr<Engine::Scene::CAnimatable> component = FloatController(words[3], false, keys, size_t(i), line);
                controller->AttachController(i, dynamic_cast<Engine::Scene::CController*>(component.Get()));
            }
        }
        // A modifier's wrapper is stored below its mesh object's wrapper, which the sub-scene lists.
        m_pSubScene->AddAnimatable(listed.Get());
        wrapper->AttachController(index, dynamic_cast<Engine::Scene::CController*>(controller.Get()));
    }

    // The target's wrapper, made when it has none.
    static ref_ptr<Engine::Scene::CAnimatable> WrapperOf(CPlaceAnimatableTarget& target)
    {
        if (!target.GetAnimatable())
            target.CreateAnimatable();
        return target.GetAnimatable();
    }

    // The wrapper of modifier path[1] of the mesh object (or of target path[2] of that morph).
    ref_ptr<Engine::Scene::CAnimatable> ModifierWrapper(CPlaceObject& object, const std::vector<std::string>& path, int line)
    {
        // path[1] is a modifier index from 0 to the mesh's modifier count minus 1, and path[2] is
        // a target index within that morph's targets. A path of more than three parts, or a path
        // on an object that is not a mesh, is refused. Example: door#0#1 is target 1 of modifier 0
        // of the mesh door.
        auto* mesh = dynamic_cast<CPlaceMeshObject*>(&object);
        if (!mesh || path.size() > 3)
            throw CException("line %d: '%s' names no modifier", line, path[0].c_str());
        const int count = static_cast<int>(mesh->GetModifiers().size());
        if (count == 0)
            throw CException("line %d: mesh '%s' has no modifier", line, path[0].c_str());
        CPlaceBaseMeshModifier* modifier = mesh->GetModifiers()[size_t(Number(path[1], line, 0, count - 1, "modifier"))];
        ref_ptr<Engine::Scene::CAnimatable> wrapper = WrapperOf(*modifier);
        if (path.size() == 2)
            return wrapper;
        auto* morph = dynamic_cast<CPlaceMeshMorphModifier*>(modifier);
        if (!morph || morph->GetTargets().empty())
            throw CException("line %d: modifier %s of '%s' has no morph target", line, path[1].c_str(), path[0].c_str());
        const int targets = static_cast<int>(morph->GetTargets().size());
        return WrapperOf(*morph->GetTargets()[size_t(Number(path[2], line, 0, targets - 1, "target"))]);
    }

    // A key: its time and one value per component.
    struct SKey
    {
        // Kept as a double, as Real returns it, and passed unchanged to AddKey and FindKey.
        double m_fTime;
        std::vector<float> m_Values;
    };

    // The keys "t:v" (or "t:v,v,..." with `components` values) from word `first` on.
    static std::vector<SKey> Keys(const std::vector<std::string>& words, size_t first, size_t components, int line)
    {
        std::vector<SKey> keys;
        for (size_t i = first; i < words.size(); ++i)
        {
            const std::vector<std::string> key = Split(words[i], ':');
            if (key.size() != 2)
                throw CException("line %d: key '%s' is not time:value", line, words[i].c_str());
            // Example with two components: 0.5:1,2 gives time 0.5 and values 1 and 2, while 0.5:1
            // fails the count.
            const std::vector<float> values = Reals(key[1], components, components, line, "key value");
            keys.push_back(SKey{Real(key[0], line, "key time"), values});
        }
        return keys;
    }

    // A float (or, for bool properties, the step bool) key controller of the kind with the keys'
    // component `component`.
    static ref_ptr<Engine::Scene::CAnimatable> FloatController(const std::string& kind, bool forBool,
                                                              const std::vector<SKey>& keys, size_t component, int line)
    {
        // The class is taken from the matching word in CONTROLLERS. For a bool property only step
        // is accepted, and the bool step class replaces the float one.
        const char* className = nullptr;
        for (const auto& entry : CONTROLLERS)
            className = kind == entry.first ? entry.second : className;
        if (!className)
            throw CException("line %d: unknown controller '%s'", line, kind.c_str());
        if (forBool)
        {
            if (kind != "step")
                throw CException("line %d: a bool property takes step keys", line);
            className = BOOL_STEP_CONTROLLER;
        }
        const Engine::Reflection::CTypeInfo* type = Engine::Scene::CClassDir::FindClass(className);
        if (!type)
            throw CException("line %d: controller class '%s' is not registered", line, className);
        // A const controller takes its one value at key 0 and ignores the key's time. Other kinds
        // first have keys deleted from index 0, then each key is added at its time, and its value
        // is set at the index FindKey returns for that time.
        const bool constant = kind == "const";
        if (constant && keys.size() != 1)
            throw CException("line %d: a const controller takes one key", line);
        // A controller is linked to its curve lists both ways: once made, it goes into a sub-scene
        // or a wrapper, which cut the links when they go.
        ref_ptr<Engine::Scene::CAnimatable> controller = Engine::Scene::CClassDir::CreateObject(type, nullptr);
        if (!constant)
            controller->DeleteKeys(0);
        for (const SKey& key : keys)
        {
            if (!constant)
                controller->AddKey(key.m_fTime, 0);
            // Only component `component` of each key is used, so one set of keys feeds every
            // component controller of a vector.
            controller->SetKeyValue(constant ? 0 : controller->FindKey(key.m_fTime), key.m_Values[component]);
        }
        return controller;
    }

    // Walks every object of the document with CObjectIterator and returns the first whose name
    // matches by EqualsText. When names repeat, the later objects are never found.
    CPlaceObject* FindObject(const std::string& name) const
    {
        CObjectIterator objects(m_Document);
        while (CPlaceObject* object = objects.Next())
        {
            if (object->m_Name.EqualsText(name.c_str()))
                return object;
        }
        return nullptr;
    }

    CPlaceDoc& m_Document;
    CPlaceFileFactory& m_Factory;
    BuildText::CSpriteReferences m_References;
    Engine::Scene::CScene& m_Scene;
    // The layer of later objects and values; set by layer.
    CPlaceLayer* m_pLayer = nullptr;
    // The object of later knots, modifiers and values. layer clears it; object and end set it.
    CPlaceObject* m_pObject = nullptr;
    // The last morph modifier, which "target" statements fill.
    CPlaceMeshMorphModifier* m_pMorph = nullptr;
    // Open groups, innermost last. object inserts into the back one, and end pops it.
    std::vector<CPlaceGroupObject*> m_Groups;
    // Child, parent name and line of each parent word, resolved in Finish.
    std::vector<std::tuple<CPlaceObject*, std::string, int>> m_Parents;
    // Camera, layer names and line of each layers word, resolved in Finish.
    std::vector<std::tuple<CPlaceCameraObject*, std::vector<std::string>, int>> m_CameraLayers;
    // The sub-scene of later controller and animate lines.
    Engine::Scene::CSubScene* m_pSubScene = nullptr;
    // Set by the first scene line, so a second one fails.
    bool m_bScene = false;
};

// Writes one object line, then its spline knots, then, for a group, its children recursively
// followed by end, in the order the builder reads them back. The position is written without z,
// and flags only when they are set. flipy is never written for cameras. Example: a sprite object
// at (10, 20) of size 40 by 30 starts with object sprite, its name, at=10,20 size=40,30.
void DescribeObject(const SPlace& place, const CPlaceObject& object, std::ostream& text)
{
    const CPlaceRect& rect = object.GetRect();
    text << "object " << KindName(object.GetKind()) << " " << object.m_Name.GetString() << " at=" << rect.m_Position.x << ","
         << rect.m_Position.y << " size=" << rect.m_Size.x << "," << rect.m_Size.y;
    text << (object.m_bHidden ? " hidden" : "") << (object.m_bOpaque ? " opaque" : "") << (object.m_bFlipX ? " flipx" : "")
         << (object.m_bFlipY && object.GetKind() != KIND_CAMERA ? " flipy" : "") << (object.m_bGroupOpen ? " open" : "");
    if (const auto* sprite = dynamic_cast<const CPlaceSpriteObject*>(&object))
    {
        if (sprite->GetSprite())
            text << " sprite=" << BuildText::CSpriteReferences::Name(place.m_Library, *sprite->GetSprite());
        if (sprite->GetFrame() != 0)
            text << " frame=" << sprite->GetFrame();
    }
    if (const auto* zelt = dynamic_cast<const CPlaceZeltObject*>(&object))
    {
        if (zelt->GetEmitter())
            text << " emitter=" << zelt->GetEmitter()->GetFile()->GetName().GetString() << ":"
                 << zelt->GetEmitter()->GetName().GetString();
        text << (zelt->m_bEmitFromMask ? " frommask" : "") << (zelt->m_bFillMask ? "" : " line");
    }
    // closed=0 is written only for a spline that is open.
    if (object.GetKind() == KIND_SPLINE && !object.GetMask()->GetSpline().IsClosed())
        text << " closed=0";
    if (const auto* camera = dynamic_cast<const CPlaceCameraObject*>(&object))
    {
        text << " aspect=" << camera->GetAspectNumerator() << ":" << camera->GetAspectDenominator();
        const char* separator = " layers=";
        for (const CPlaceLayer* layer : const_cast<CPlaceCameraObject*>(camera)->GetLayers())
        {
            text << separator << layer->m_Name.GetString();
            separator = ",";
        }
    }
    if (object.GetTransformParent())
        text << " parent=" << object.GetTransformParent()->m_Name.GetString();
    text << "\n";
    if (const CPlaceSpline* spline = object.GetMask())
    {
        for (const Engine::Geometry::CSplineKnot& knot : spline->GetSpline().GetKnots())
            text << "knot " << knot.position.x << " " << knot.position.y << " " << knot.inMode << " " << knot.outMode << "\n";
    }
    if (const auto* group = dynamic_cast<const CPlaceGroupObject*>(&object))
    {
        for (const CPlaceObject* child : group->GetChildren())
            DescribeObject(place, *child, text);
        text << "end\n";
    }
}

// " t:v" for every key of the first controller, with the value of every controller at its time.
void DescribeKeys(const std::vector<Engine::Scene::CController*>& components, std::ostream& text)
{
    // Key times come from the first controller only. Each component is sampled with GetValue at
    // those times, so keys the other components hold at other times are not listed. Bool values
    // are written as 0 or 1. Example: first-component keys at 0 and 1 with values 1 and 3, and a
    // second component giving 2 and 4 at those times, are written as 0:1,2 1:3,4.
    Engine::Scene::CController& first = *components[0];
    for (int key = 0; key < first.GetKeyCount(); ++key)
    {
        const double time = first.GetKeyTime(key);
        text << " " << time << ":";
        const char* separator = "";
        for (Engine::Scene::CController* component : components)
        {
            Engine::Reflection::CValue value;
            component->GetValue(time, value);
            text << separator << (value.GetType() == Engine::Reflection::TypeOf<bool>() ? float(value.GetValue<bool>()) : value.GetValue<float>());
            separator = ",";
        }
    }
}

// An "animate" statement for each bound property of a wrapper.
void DescribeAnimations(const CAniPlaceBaseObject& wrapper, std::ostream& text)
{
    // For each binding that has a controller: a controller of a known kind is the only component.
    // Otherwise its sub-controllers are the components, and held keeps them alive while their raw
    // pointers are used. A null component, or a first component of unknown kind, gives a comment
    // with the controller's class name instead of keys.
    for (int i = 0; i < wrapper.GetBindingCount(); ++i)
    {
        ref_ptr<Engine::Scene::CController> controller = wrapper.GetSubController(i);
        if (!controller)
            continue;
        text << "animate " << wrapper.GetName().GetString() << " " << wrapper.GetSubAnimName(i).GetString() << " ";
        std::vector<Engine::Scene::CController*> components;
        std::vector<ref_ptr<Engine::Scene::CController>> held;
        if (ControllerKind(*controller))
            components.push_back(controller.Get());
        for (int c = 0; components.empty() && c < controller->GetBindingCount(); ++c)
            held.push_back(controller->GetSubController(c));
        for (const ref_ptr<Engine::Scene::CController>& component : held)
            components.push_back(component.Get());
        const char* kind = components.empty() || !components[0] ? nullptr : ControllerKind(*components[0]);
        if (!kind || std::find(components.begin(), components.end(), nullptr) != components.end())
        {
            text << "# " << controller->GetClassName().GetString() << "\n";
            continue;
        }
        text << kind;
        DescribeKeys(components, text);
        text << "\n";
    }
}

} // namespace

// Adds the scene's registrations, the animatable place objects and, under their registration keys,
// the custom property value types and the mesh modifier bases and modifiers. Returns the list so
// calls can be chained.
Engine::Reflection::CRegistrationList& AddRegistrations(Engine::Reflection::CRegistrationList& list)
{
    using namespace Engine::Reflection;
    Engine::Scene::AddSceneRegistrations(list);
    AddAnimatablePlaceObjectRegistrations(list);
    return list.Add(REGISTRATION_PLACE_PROPERTIES, &RegisterCustomPropertyValueTypes)
        .Add(REGISTRATION_MESH_MODIFIERS, &RegisterModifierBases)
        .Add(REGISTRATION_MESH_MODIFIERS, &RegisterMeshModifiers);
}

// Registers everything AddRegistrations lists, through RegisterAll on a fresh list.
void RegisterTypes()
{
    Engine::Reflection::CRegistrationList list;
    Engine::Reflection::RegisterAll(AddRegistrations(list));
}

// The sprite library is checked first because CBuilder's references work on it. Finish gets the
// line after the last statement, or 1 for an empty description.
void BuildDocument(const std::string& description, CPlaceDoc& document, Engine::Scene::CScene& scene)
{
    if (!document.GetSpriteLib())
        throw CException("PlaceBuild::BuildDocument() : FAILED : The document has no sprite library");
    CBuilder builder(document, scene);
    int last = 0;
    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        builder.Statement(words, line);
        last = line;
    });
    builder.Finish(last + 1);
}

// The edit callback, if set, may change the document and scene after the description is built and
// before anything is written. The memory file receives the document, five zero words, then the
// scene.
std::vector<uint8_t> BuildPlace(const std::string& description, const PlaceEdit& edit)
{
    SPlace place;
    BuildDocument(description, place.m_Document, *place.m_pScene);
    if (edit)
        edit(place.m_Document, *place.m_pScene);
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    place.m_Document.Serialize(archive);
    // The gap between the document and the scene: two u32 and a chunk header, none of them read.
    for (int i = 0; i < 5; ++i)
        archive.WriteDWord(0);
    place.m_pScene->SerializeScene(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// Follows BuildPlace's layout: the document, then two words and a chunk header that are read and
// dropped, then the scene. The scene is read while a CLoadingPlaceDocScope for the document
// exists, and ResolveAfterScene runs only after that scope has ended.
void ReadPlace(Engine::CArchive& archive, CPlaceDoc& document, Engine::Scene::CScene& scene)
{
    document.Serialize(archive);
    archive.ReadDWord();
    archive.ReadDWord();
    Engine::CArchive::CChunkHeader gap;
    archive.ReadChunkHeader(gap);
    {
        CLoadingPlaceDocScope published(&document);
        scene.SerializeScene(archive);
    }
    document.ResolveAfterScene();
}

namespace
{
// Reads the whole ".place" file into the place; throws when bytes follow the scene.
void ReadWhole(const std::vector<uint8_t>& bytes, SPlace& place)
{
    Engine::CMemoryFile file(const_cast<uint8_t*>(bytes.data()), int(bytes.size()));
    Engine::CArchive archive(file, false);
    ReadPlace(archive, place.m_Document, *place.m_pScene);
    if (const int64_t left = file.GetBytesLeft())
        throw CException("PlaceBuild::DescribePlace() : FAILED : %d bytes follow the scene", static_cast<int>(left));
}
} // namespace

// The visit sees the document and scene only while this call's local SPlace exists, so references
// to them must not be kept after it returns.
void VisitPlace(const std::vector<uint8_t>& bytes, const PlaceVisit& visit)
{
    SPlace place;
    ReadWhole(bytes, place);
    visit(place.m_Document, *place.m_pScene);
}

// The text follows the builder's order: sprite references, zelt files, layers with their objects,
// the scene line, then each sub-scene with its items. A null scene or sub-scene name is written as
// empty, and a mode outside MODES is written as forward.
std::string DescribePlace(const std::vector<uint8_t>& bytes)
{
    SPlace place;
    ReadWhole(bytes, place);

    std::ostringstream text;
    BuildText::CSpriteReferences::Describe(place.m_Library, text);
    for (const CZeltFile* zelt : place.m_Document.GetZeltLibrary()->GetFiles())
        text << "zelt " << zelt->GetName().GetString() << "\n";
    for (const CPlaceLayer* layer : place.m_Document.GetLayers())
    {
        text << "layer " << layer->m_Name.GetString() << (layer->m_bSort ? " sort" : "") << "\n";
        for (const CPlaceObject* object : layer->GetObjects())
            DescribeObject(place, *object, text);
    }
    Engine::Scene::CScene& scene = *place.m_pScene;
    const Engine::Scene::CPlaybackTime& playback = scene.m_PlaybackTime;
    text << "scene " << (scene.GetNameText() ? scene.GetNameText() : "") << " " << playback.m_fRangeStart << " "
         << playback.m_fRangeEnd << " " << MODES[playback.m_nMode < 3 ? playback.m_nMode : 0]
         << (playback.m_bEndless ? " endless" : "") << "\n";
    for (int i = 0; i < scene.GetSubAnimCount(); ++i)
    {
        Engine::Scene::CSubScene* subScene = scene.GetSubScene(i);
        text << "subscene " << (subScene->GetNameText() ? subScene->GetNameText() : "") << (subScene->IsEnabled() ? "" : " off") << "\n";
        for (int k = 0; k < subScene->GetSubAnimCount(); ++k)
        {
            // An item that is a place object wrapper is written as animate lines. A controller of
            // a known kind is written as a controller line. Anything else, a null item included,
            // becomes a comment naming its class.
            ref_ptr<Engine::Scene::CAnimatable> item = subScene->GetSubAnim(k);
            const char* kind = item ? ControllerKind(*item) : nullptr;
            auto* controller = dynamic_cast<Engine::Scene::CController*>(item.Get());
            if (auto* wrapper = dynamic_cast<CAniPlaceBaseObject*>(item.Get()))
            {
                DescribeAnimations(*wrapper, text);
                continue;
            }
            if (!kind || !controller)
            {
                text << "# item " << (item ? item->GetClassName().GetString() : "NULL") << "\n";
                continue;
            }
            text << "controller " << kind;
            DescribeKeys(std::vector<Engine::Scene::CController*>{controller}, text);
            text << "\n";
        }
    }
    return text.str();
}

} // namespace PlaceBuild
