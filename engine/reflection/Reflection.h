#pragma once
// Engine::Reflection: the run-time type system. It owns the process-wide type registry (type infos
// keyed by native type and by full name, the conversion graph, the arena of records), the boxed
// value `CValue`, converters, comparators and calculators, text formatters and parsers,
// constructor, method and property infos, custom attributes, and the registrations of the
// counted-object root, the colour, the geometry and the built-in value types. It depends on the
// engine core (strings, arena, exceptions, counted objects, colour and geometry values). Scenes,
// controls, place documents, animatable objects, mesh modifiers and the game declare their classes
// through `Declare<T>` in their own registration functions, which the program hands to
// `RegisterAll` before its main work; objects are then created by class name and their
// properties set and read by name.
// Front door of engine/reflection. Used by engine/scene, engine/controls, placesdk and its two
// subfolders, engine/app, game/ and tools/. Start reading here, then TypeRegistry.h and Value.h.

#include "engine/reflection/ColorReflection.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/CustomAttribute.h"
#include "engine/reflection/Exceptions.h"
#include "engine/reflection/Formatters.h"
#include "engine/reflection/GeometryReflection.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "engine/core/TextScan.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
