#pragma once
// The sprite-library builder: turns images and a description of profiles, bitmaps and animated
// sprites into a whole ".spr" file. The engine writes only the library records
// (AnimSDK::CAnimFile::Write); the builder wraps them in the outer part the engine only reads
// (magic, file version, a leading chunk, the "spr" chunk header).
//
// Description (XML):
//   <sprlib sprite_version="0x1016" file_version="0x1018">
//     <profile name="..." image_method="5" alpha_method="8" image_quality="75" alpha_quality="75"
//              dxt_variant="0" pvrtc_4bits="0" format_code="0" alpha_bits="8" alpha_threshold="128"
//              colour_dither="1" alpha_dither="0" flag="0" first_size="512" second_size="512"
//              first_flag="0" second_flag="1" third_flag="0"/>          (any number; every attribute optional)
//     <bitmap name="..." image="file.png" profile="..."/>                (image relative to the description)
//     <sprite name="..." fps="15" loops="0" reverse="0" pingpong="0" free_pixels="1" mipmaps="0">
//       <frame width="32" height="32">
//         <piece bitmap="..." left="0" top="0" right="32" bottom="32" x="0" y="0"/>
//       </frame>
//       <strip bitmap="..." width="32" height="32" count="8" columns="4" left="0" top="0"/>
//     </sprite>
//   </sprlib>
// Without a profile element the library has the default profile; a bitmap without a profile
// attribute takes the first one. A strip adds `count` one-piece frames of width x height cut from
// the bitmap left to right, `columns` to a row (default: all in one row), from (left, top).
// Numbers may be decimal or 0x hexadecimal. Profiles get the ids 1001, 1002, ... in list order.

#include "animsdk/AnimFile.h"

#include <cstdint>
#include <string>

namespace Engine
{
class CAbstractFile;
class CXMLElement;
}

namespace SprBuild
{

// Gives the document's profiles the ids 1001, 1002, ... in list order and writes the whole file:
// magic, file version, the leading chunk, the "spr" chunk of the sprite version around the
// library records. Throws Engine::CException for a sprite version below 0x1016 or a file version
// above 0x1018 (what the engine's writer and reader accept), and for what the writer refuses.
void WriteSprFile(AnimSDK::CAnimFile& document, Engine::CAbstractFile& file, uint32_t spriteVersion,
                  uint32_t fileVersion);

// The versions a description asks for, with the defaults.
struct SVersions
{
    uint32_t m_nSpriteVersion = 0x1016;
    uint32_t m_nFileVersion = 0x1018;
};

// Fills an empty document from a description element; images are read relative to `folder`.
// Throws Engine::CException naming the element and what is wrong.
SVersions BuildDocument(const Engine::CXMLElement& root, const std::string& folder, AnimSDK::CAnimFile& document);

// Reads the description file and writes the library to `output`.
void BuildFile(const std::string& description, const std::string& output);

// Loads an image file of any format the engine reads into standard 32-bit pixels.
void LoadImageFile(const std::string& path, CBitmapIO::CImage& image);

} // namespace SprBuild
