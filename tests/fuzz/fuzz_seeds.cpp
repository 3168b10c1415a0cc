// Writes the seed corpus of the fuzz targets with the engine's own writers:
//   fuzz_seeds <folder>  ->  <folder>/pak, <folder>/archive, <folder>/xml, <folder>/config, <folder>/levels,
//                            <folder>/png, jpeg, j2k, qimg, tga, psd, dds, pvr and image (all image seeds),
//                            <folder>/spr, <folder>/map, <folder>/place, <folder>/modifiers, <folder>/aniplace, <folder>/wav,
//                            <folder>/ogg, <folder>/zelt, <folder>/scene, <folder>/locale, <folder>/levelbuild

#include "GameFileSeeds.h"
#include "engine/core/Archive.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakWriter.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "animsdk/AnimFile.h"
#include "engine/images/BitmapIO.h"
#include "animsdk/SprFormat.h"
#include "tools/LevelBuilder.h"
#include "tools/LocaleBuilder.h"
#include "tools/MapBuilder.h"
#include "tools/PlaceBuilder.h"
#include "tools/SampleWriter.h"
#include "tools/SprLibraryBuilder.h"
#include "tools/ZeltWriter.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/CompositeControllers.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneReflection.h"

#include "FuzzArchiveOps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Engine::CArchive;
using Engine::CConfigFile;
using Engine::CMemoryFile;
using Engine::CPakWriter;
using Engine::CStdGameConfigFile;
using Engine::CStdGamePlayerProfile;
using Engine::CStdGamePlayerProfiles;
using Engine::CString;
namespace Geometry = Engine::Geometry;

namespace
{
// Root folder for all seeds. main sets it from its one argument before any writer runs, and each
// Save puts the target's folder below it.
std::filesystem::path g_Root;

// Writes one seed as <root>/<target>/<name> and makes the folder first. A failed open or a short
// write ends the whole program with status 1, so a run that finishes has written every seed it
// reached.
void Save(const char* target, const std::string& name, const void* data, size_t size)
{
    std::filesystem::path folder = g_Root / target;
    std::filesystem::create_directories(folder);
    FILE* stream = fopen((folder / name).string().c_str(), "wb");
    if (!stream || fwrite(data, 1, size, stream) != size)
    {
        fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target, name.c_str());
        exit(1);
    }
    fclose(stream);
}

// Text seeds go through the byte form with the string's size, not a terminating zero, as the
// length. Texts that hold zero bytes, such as the XML seeds' leading byte, are written whole.
void Save(const char* target, const std::string& name, const std::string& text)
{
    Save(target, name, text.data(), text.size());
}

// Copies GetSize bytes from the memory file's buffer into a string, so writers that fill a
// CMemoryFile can pass their result to the text Save.
std::string Contents(CMemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

void WritePaks()
{
    CPakWriter writer;
    // The sizes are given by hand. 17 is the length of the XML text, and the next entry's four
    // bytes begin with a zero byte, so a length counted up to the first zero would store nothing.
    writer.AddEntry("xml/game.xml", "<game lives=\"3\"/>", 17);
    writer.AddEntry("SPR\\Figures.spr", "\x00\x01\x02\xFF", 4);
    writer.AddEntry("empty", "", 0);
    // This name differs from the first entry's only in letter case, with its own content. The pak
    // target meets two entries whose names may both match one lookup, which exercises its rule
    // that a name is found at its own entry or an earlier one of the same name.
    writer.AddEntry("xml/GAME.xml", "shadowed", 8);
    // Builds one image from the same four entries for each flags value from 0 to 3, saved as
    // flags0.pak to flags3.pak, so each value seeds the target once.
    for (uint32_t flags = 0; flags < 4; ++flags)
    {
        std::vector<uint8_t> image = writer.Build(flags);
        Save("pak", "flags" + std::to_string(flags) + ".pak", image.data(), image.size());
    }
    // A writer with no entries gives the pak of zero entries, where the target's loops over
    // entries do not run.
    std::vector<uint8_t> empty = CPakWriter().Build();
    Save("pak", "empty.pak", empty.data(), empty.size());
}

// Each value is preceded by one opcode byte from FuzzArchiveOps.h, so the archive target meets an
// opcode and then the kind of value that opcode names.
void WriteArchiveScripts()
{
    CMemoryFile file;
    CArchive a(file, true);
    a.WriteByte(Fuzz::OP_DWORD);
    a.WriteDWord(0x12345678);
    a.WriteByte(Fuzz::OP_STRING);
    a.WriteString(CString("short"));
    a.WriteByte(Fuzz::OP_STRING);
    // 300 characters go past 255, the length at which fuzz_scene.cpp counts a longer length prefix
    // for a written name. The 70000-character string below also goes past 65534, where that count
    // grows again.
    a.WriteString(CString(std::string(300, 'w').c_str()));
    a.WriteByte(Fuzz::OP_VECTOR3);
    a.WriteVector3(Geometry::CVector3(1.0f, -2.0f, 0.5f));
    a.WriteByte(Fuzz::OP_CHUNK_HEADER);
    // The chunk opcode is followed by a whole chunk. It is opened here and closed right after the
    // bool, so the chunk holds exactly one value.
    a.BeginChunk(0x1111, 0x104);
    a.WriteByte(Fuzz::OP_BOOL);
    a.WriteBool(true);
    a.EndChunk();
    a.WriteByte(Fuzz::OP_POINT);
    a.WritePoint(Geometry::CPoint(-1, 2));
    a.WriteByte(Fuzz::OP_SKIP);
    a.WriteByte(2);
    a.WriteWord(0);
    a.WriteByte(Fuzz::OP_QWORD);
    a.WriteQWord(0x0102030405060708ull);
    Save("archive", "values", Contents(file));

    // A second script in its own file holds a string long enough for the widest length prefix,
    // then an empty string whose length is zero.
    CMemoryFile longString;
    CArchive b(longString, true);
    b.WriteByte(Fuzz::OP_STRING);
    b.WriteString(CString(std::string(70000, 'l').c_str()));
    b.WriteByte(Fuzz::OP_STRING);
    b.WriteString(CString());
    Save("archive", "long_string", Contents(longString));
}

void WriteDocuments()
{
    // Each XML seed starts with one byte ahead of the text, as the config seeds do with their form
    // byte, and the four seeds give it four different values. This one has a declaration, numeric
    // and word attributes, an entity, text around an empty child and an id that only ends in
    // digits.
    Save("xml", "game", std::string(1, '\0') +
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game lives=\"3\" speed=\"0.5\" hints=\"on\">\n"
                            "  <level id=\"1\" name=\"First &amp; last\">text<sub/>more</level>\n  <level id=\"x12\"/>\n</game>\n");
    // Uses single and double quotes, a CDATA section holding markup characters, a comment, and an
    // attribute value with a leading space.
    Save("xml", "chunks", std::string(1, '\x0B') + "<a b='1' c=\"TRUE\"><![CDATA[raw <text>]]><!-- note --><d e=' 12'/></a>");
    // Ends inside text with root, b and c still open, so the parser reaches the end of the input
    // mid-document.
    Save("xml", "truncated", std::string(1, '\x10') + "<root><a x='1'/><b><c>cut");
    // The 0xE9 bytes are whole characters in the declared ISO-8859-1 but not a complete UTF-8
    // sequence, so this seed reads correctly only if the reader honours the encoding.
    Save("xml", "latin1", std::string(1, '\x18') + "<?xml version='1.0' encoding='ISO-8859-1'?><t v='\xE9'>\xE9</t>");
}

// The config's profile list gets its profiles from this override, which returns a new plain
// CStdGamePlayerProfile on each call.
class CProfiles : public CStdGamePlayerProfiles
{
public:
    CStdGamePlayerProfile* CreateProfile() override { return new CStdGamePlayerProfile(); }
};

// Level packs as "xml/levels.xml" holds them: two packs with their levels and story pages, one
// with every bonus attribute, and packs that miss what they need.
void WriteLevels()
{
    // These attributes are shared by every sub-level in the seeds below. The packs append the
    // figure names and, for one sub-level, the bonus attributes.
    const std::string level = "music=\"m.ogg\" relics=\"2\" time=\"90.5\" need_clear=\"1\" tool1_count=\"1\" "
                              "tool2_count=\"2\" tool3_count=\"3\" tool4_count=\"4\" tool5_count=\"5\" "
                              "tool6_count=\"6\" tool7_count=\"7\" tool8_count=\"8\"";
    std::string bonuses;
    // Adds sixteen bonus triplets for n from 0 to 15. For n = 3 the loop adds bonus3_start="3"
    // bonus3_max_count="3" bonus3_prob="0.125".
    for (int n = 0; n < 16; ++n)
        bonuses += " bonus" + std::to_string(n) + "_start=\"" + std::to_string(n) + "\" bonus" + std::to_string(n) +
                   "_max_count=\"3\" bonus" + std::to_string(n) + "_prob=\"0.125\"";
    // The first pack has two sub-levels, the second with the bonuses and the figure names "" and
    // "lost". Its history has pages reading a number, a number followed by letters, letters only,
    // and nothing. The second pack has no sub-level, a fractional hint period and an empty
    // history.
    Save("levels", "packs",
         "<?xml version=\"1.0\"?>\n<levels>\n"
         "<level tool_hint_period=\"30\" corners=\"1\" anim_fx=\"fx1\">\n"
         "  <sub-level " + level + " fig1=\"red\" fig2=\"blue\" fig3=\"green\"/>\n"
         "  <sub-level " + level + bonuses + " fig1=\"red\" fig2=\"\" fig3=\"lost\"/>\n"
         "  <history><page>1</page><page> 12abc</page><page>abc</page><page/></history>\n"
         "</level>\n"
         "<level tool_hint_period=\"2.5\" corners=\"2\" anim_fx=\"\"><history/></level>\n"
         "</levels>\n");
    // Each pack here leaves something out or spoils it. The first has no tool_hint_period, the
    // second a non-numeric corners, and the third a sub-level with only music and a non-numeric
    // relics.
    Save("levels", "failures",
         "<levels><level corners=\"1\" anim_fx=\"a\"><sub-level " + level + "/></level>"
         "<level tool_hint_period=\"1\" corners=\"x\" anim_fx=\"a\"><history/></level>"
         "<level tool_hint_period=\"1\" corners=\"1\" anim_fx=\"a\"><sub-level music=\"m\" relics=\"r\"/>"
         "<history/></level></levels>");
    // A lone sub-level is the document's root instead of sitting inside levels, and need_clear is
    // given as a word.
    Save("levels", "one-level", "<sub-level music=\"m\" relics=\"1\" time=\"1\" need_clear=\"yes\" fig1=\"a\"/>");
}

void WriteConfigs()
{
    // profiles is declared before config, so it is destroyed after it. The config keeps the
    // pointer it is given by SetPlayerProfiles.
    CProfiles profiles;
    CStdGameConfigFile config;
    config.SetPlayerProfiles(&profiles);
    config.SetCounter(42);
    // Makes three named profiles and adds them to the list. The one at index 2, Carla, becomes the
    // current profile.
    for (const char* name : {"Anna", "Bert", "Carla"})
    {
        CStdGamePlayerProfile* profile = new CStdGamePlayerProfile();
        profile->SetName(CString(name));
        profiles.AddProfile(profile);
    }
    profiles.SetCurrentProfile(profiles.GetProfile(2));
    CMemoryFile image;
    CConfigFile::SaveToMemory(image, config);
    // Form 0: the file as it is.
    Save("config", "file", std::string(1, '\0') + Contents(image));

    // Form 3: the record's fields after the file ID and version, sealed by the fuzzer.
    std::string plain = Contents(image);
    // The file's last four bytes are dropped, so neither payload seed carries them.
    plain.resize(plain.size() - 4);
    // Scramble runs over the buffer from the file's first byte, so each field byte is changed at
    // the offset it has in the file. Only afterwards are the first 16 bytes cut off.
    Engine::ConfigFormat::Scramble(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    // Form byte 3 is followed by everything from offset 16 to the end of the shortened file.
    Save("config", "payload", std::string(1, '\x03') + plain.substr(16));
    // Keeps only the first 23 field bytes and puts eight fixed bytes in place of the rest, giving
    // 31 bytes after the form byte.
    Save("config", "no_profiles", std::string(1, '\x03') + plain.substr(16, 23) + std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8));
}
// A small picture with smooth colours and varying alpha.
CBitmapIO::CImage Picture(int width, int height)
{
    CBitmapIO::CImage image;
    // Uses four bytes per pixel, so the 16 x 12 picture takes 768 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // The buffer is filled here and passed to Assign with its size and the 32-bit standard format.
    // It is not freed in this function.
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Red and green rise across the columns and rows. At x = 15 of 16, red is 15 * 255 /
            // 16 = 239, so it never reaches 255.
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            // Blue and alpha are uint8_t casts. For the pictures made in this file, at most 16 x
            // 16, both stay below 256: the corner of the 16 x 16 square gives blue (15 + 15) * 4 =
            // 120 and alpha 15 * 15 = 225.
            p[2] = uint8_t((x + y) * 4);
            p[3] = uint8_t(x * y);
        }
    image.Assign(width, height, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    return image;
}

// Saves a writer's block under the reader's folder and the dispatch's.
void SaveImage(const char* target, const std::string& name, bool written, void* block, int size)
{
    // A writer that reports failure stops the whole program, so a finished run has every encoder's
    // seeds.
    if (!written)
    {
        fprintf(stderr, "fuzz_seeds: cannot encode %s/%s\n", target, name.c_str());
        exit(1);
    }
    // Saves each block twice, under the reader's folder and under image with the reader's name as
    // a prefix (png_rgba and so on), then frees it. The caller's block variable is then reused by
    // the next writer.
    Save(target, name, block, size_t(size));
    Save("image", std::string(target) + "_" + name, block, size_t(size));
    free(block);
}

// Writes big-endian, high byte first: Put16BE(s, 0x1234) appends 0x12 and then 0x34. Put32BE
// writes the high half first, then the low half.
void Put16BE(std::string& s, uint32_t v)
{
    s += char(v >> 8);
    s += char(v);
}

void Put32BE(std::string& s, uint32_t v)
{
    Put16BE(s, v >> 16);
    Put16BE(s, v);
}

// A PSD of the colour mode with `channels` raw or PackBits channels of 4 x 3 samples.
std::string PSD(uint16_t mode, uint16_t channels, uint16_t depth, bool packBits, const std::string& palette)
{
    // Writes the PSD header: signature, version 1, six reserved bytes, channel count, then height
    // 3 before width 4, then depth and colour mode.
    std::string s = "8BPS";
    Put16BE(s, 1);
    s += std::string(6, '\0');
    Put16BE(s, channels);
    Put32BE(s, 3);
    Put32BE(s, 4);
    Put16BE(s, depth);
    Put16BE(s, mode);
    // Writes the colour mode data as its length, then the palette bytes, which only the indexed
    // seed fills. Then come empty image resource and layer sections and the compression word: 1
    // for PackBits, 0 for raw.
    Put32BE(s, uint32_t(palette.size()));
    s += palette;
    Put32BE(s, 0);
    Put32BE(s, 0);
    Put16BE(s, packBits ? 1 : 0);
    const int sampleBytes = depth / 8;
    if (packBits)
    {
        // PackBits data begin with one byte count per row for every channel, channels * 3 rows in
        // all. Each row takes 2 + 4 * sampleBytes bytes.
        for (int i = 0; i < channels * 3; ++i)
            Put16BE(s, uint32_t(2 + 4 * sampleBytes));
        for (int i = 0; i < channels * 3; ++i)
        {
            // Each row is one literal run: a header byte of count minus one, 4 * sampleBytes data
            // bytes, then 0x80, which PackBits decoding skips. At depth 8 a row is 0x03, four
            // samples and 0x80, six bytes as counted above.
            s += char(4 * sampleBytes - 1);
            for (int j = 0; j < 4 * sampleBytes; ++j)
                s += char(i * 16 + j);
            s += char(0x80);
        }
    }
    else
    {
        // Raw data are 12 samples per channel at sampleBytes each. grey16 gets 1 * 12 * 2 = 24
        // bytes.
        for (int i = 0; i < channels * 12 * sampleBytes; ++i)
            s += char(i * 5);
    }
    return s;
}

void WriteImages()
{
    using namespace CBitmapIO;
    const CImage picture = Picture(16, 12);
    void* block = nullptr;
    int size = 0;
    bool ok;
    // The three PNG seeds, and likewise the two JPEG and two JPEG 2000 seeds, differ only in the
    // flag, quality or rate and the channel argument given to the writer.
    ok = SavePNG(picture, block, size, true, CHANNEL_COLOUR);
    SaveImage("png", "rgba", ok, block, size);
    ok = SavePNG(picture, block, size, false, CHANNEL_COLOUR);
    SaveImage("png", "rgb", ok, block, size);
    ok = SavePNG(picture, block, size, false, CHANNEL_ALPHA);
    SaveImage("png", "grey", ok, block, size);
    ok = SaveJPEG(picture, block, size, 75, CHANNEL_COLOUR);
    SaveImage("jpeg", "colour", ok, block, size);
    ok = SaveJPEG(picture, block, size, 50, CHANNEL_ALPHA);
    SaveImage("jpeg", "grey", ok, block, size);
    ok = SaveJPEG2000(CHANNEL_COLOUR, picture, block, size, 0.0f);
    SaveImage("j2k", "lossless", ok, block, size);
    ok = SaveJPEG2000(CHANNEL_ALPHA, picture, block, size, 8.0f);
    SaveImage("j2k", "grey", ok, block, size);
    ok = SaveQIMG(picture, block, size);
    SaveImage("qimg", "standard", ok, block, size);
    CImage packed;
    // The 24 bytes are two per pixel of the 4 x 3 image, and the record is assigned with format
    // code 2.
    uint8_t* pixels = static_cast<uint8_t*>(malloc(4 * 3 * 2));
    for (int i = 0; i < 24; ++i)
        pixels[i] = uint8_t(i * 11);
    Engine::Graphics::CPixelFormat format;
    format.FromFormatCode(2);
    packed.Assign(4, 3, pixels, 24, format);
    ok = SaveQIMG(packed, block, size);
    SaveImage("qimg", "4444", ok, block, size);
    ok = SaveTGA(picture, block, size);
    SaveImage("tga", "ours", ok, block, size);

    // TGA files of the other kinds: run-length true colour, colour-mapped, 16-bit grey-free.
    const std::string rle = std::string("\0\0\x0A\0\0\0\0\0\0\0\0\0\x03\0\x02\0\x18\x20", 18) +
                            "\x83\x01\x02\x03\x01\x04\x05\x06\x07\x08\x09";
    Save("tga", "rle", rle);
    Save("image", "tga_rle", rle);
    const std::string mapped = std::string("\x02\x01\x01\0\0\x03\0\x18\0\0\0\0\x02\0\x02\0\x08\0", 18) + "id" +
                               "\x10\x20\x30\x40\x50\x60\x70\x80\x90" + std::string("\x00\x01\x02\x01", 4);
    Save("tga", "mapped", mapped);
    Save("image", "tga_mapped", mapped);
    const std::string sixteen = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x10\x10", 18) + "\xFF\x7F\x1F\x00";
    Save("tga", "sixteen", sixteen);
    Save("image", "tga_sixteen", sixteen);

    struct
    {
        const char* name;
        std::string bytes;
    } psds[] = {
        {"rgb", PSD(3, 3, 8, false, "")},
        {"rgba_packbits", PSD(3, 4, 8, true, "")},
        {"cmyk", PSD(4, 5, 8, true, "")},
        {"grey16", PSD(1, 1, 16, false, "")},
        {"indexed", PSD(2, 1, 8, false, std::string("\x10\x20\x30\x40\x50\x60", 6))},
    };
    // Each PSD goes to psd and, prefixed with psd_, to image.
    for (const auto& psd : psds)
    {
        Save("psd", psd.name, psd.bytes);
        Save("image", std::string("psd_") + psd.name, psd.bytes);
    }

    // DDS: every DXT variant from our writer (10 x 6 pixels: partial blocks), and uncompressed
    // files with masks of 32, 24, 16 and 8 bits, one with the pitch flag and one a volume.
    const CImage small = Picture(10, 6);
    // Variants 0 to 4 are saved as dxt1 to dxt5. Neither 10 nor 6 is a multiple of 4, so the last
    // blocks of each row and column are partial.
    for (int variant = 0; variant < 5; ++variant)
    {
        ok = SaveDDS(small, block, size, variant);
        SaveImage("dds", "dxt" + std::to_string(variant + 1), ok, block, size);
    }
    struct
    {
        const char* name;
        uint32_t bits, red, green, blue, alpha, flags, depth;
    } masked[] = {
        {"argb8888", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1007, 0},
        {"rgb888_pitch", 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x100F, 0},
        {"argb1555", 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 0x1007, 0},
        {"argb4444_volume", 16, 0xF00, 0xF0, 0xF, 0xF000, 0x801007, 2},
        {"l8", 8, 0xFF, 0, 0, 0, 0x1007, 0},
    };
    for (const auto& m : masked)
    {
        // Files that are not volumes write depth 0 in the header but count one slice for the data.
        const uint32_t width = 3, height = 2, depth = m.depth ? m.depth : 1;
        std::string s = "DDS ";
        // Header words are little-endian: put appends four bytes, lowest first.
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                s += char(v >> (8 * i));
        };
        // Writes the header size 124, flags, height, width, the pitch of one row and the depth,
        // then twelve zero words. The pitch is 3 * bits / 8: 12 bytes at 32 bits, 9 at 24.
        put(124);
        put(m.flags);
        put(height);
        put(width);
        put(width * m.bits / 8);
        put(m.depth);
        for (int i = 0; i < 12; ++i)
            put(0);
        // Writes the pixel format block: its size 32, flag 0x40 with 0x1 added only when an alpha
        // mask is given, a zero word, the bit count and the four masks.
        put(32);
        put(0x40 | (m.alpha ? 0x1 : 0));
        put(0);
        put(m.bits);
        put(m.red);
        put(m.green);
        put(m.blue);
        put(m.alpha);
        // The caps words take their other values only when m.depth is set, so only argb4444_volume
        // differs here. Three zero words then close the header: 4 + 124 = 128 bytes before the
        // data.
        put(m.depth ? 0x1008 : 0x1000);
        put(m.depth ? 0x200000 : 0);
        put(0);
        put(0);
        put(0);
        // Pixel data take width * height * depth * bits / 8 bytes: 24 for argb8888, 6 for l8 and
        // 24 for the two-slice 16-bit volume.
        for (uint32_t i = 0; i < width * height * depth * m.bits / 8; ++i)
            s += char(i * 37 + 11);
        Save("dds", m.name, s);
        Save("image", std::string("dds_") + m.name, s);
    }

    // PVR: our writer at both rates, a tiny image, and a file with the newer pixel-type numbering.
    const CImage square = Picture(16, 16);
    ok = SavePVR(square, block, size, true);
    SaveImage("pvr", "4bpp", ok, block, size);
    ok = SavePVR(square, block, size, false);
    SaveImage("pvr", "2bpp", ok, block, size);
    ok = SavePVR(Picture(2, 2), block, size, true);
    SaveImage("pvr", "tiny", ok, block, size);
    ok = SavePVR(Picture(8, 8), block, size, false);
    // Byte 16 is patched only when the writer succeeded and the block reaches past it. A failed
    // write still goes to SaveImage, which then ends the run.
    if (ok && size > 16)
        static_cast<uint8_t*>(block)[16] = 24; // pixel type 24: 2 bits per pixel
    SaveImage("pvr", "type24", ok, block, size);
}

// A small smooth picture with varying alpha.
CBitmapIO::CImage SprPicture(int side)
{
    CBitmapIO::CImage image;
    size_t bytes = size_t(side) * side * 4;
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
    for (int i = 0; i < side * side; ++i)
    {
        pixels[i * 4 + 0] = uint8_t(i * 7);
        pixels[i * 4 + 1] = uint8_t(255 - i * 3);
        pixels[i * 4 + 2] = uint8_t(i);
        // Alpha is opaque in the left half of each row. In the right half it is i * 5, which wraps
        // through uint8_t: for side 8, pixel 5 is in column 5 and gets 25.
        pixels[i * 4 + 3] = uint8_t(i % side < side / 2 ? 255 : i * 5);
    }
    image.Assign(side, side, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    return image;
}

void SaveLibrary(const std::string& name, AnimSDK::CAnimFile& document)
{
    CMemoryFile file;
    // Every library saved through here uses SPRITE_VERSION_CHUNKED and MAX_FILE_VERSION. The
    // hand-written plain.spr below is the only one that does not.
    SprBuild::WriteSprFile(document, file, SprFormat::SPRITE_VERSION_CHUNKED, SprFormat::MAX_FILE_VERSION);
    Save("spr", name, Contents(file));
}

void WriteSprLibraries()
{
    // Several profiles, bitmaps and sprites in the newest form.
    {
        AnimSDK::CAnimFile document;
        // Adds three profiles one after another and changes each after adding it. The first gets
        // the PNG image method with no alpha, the second DDS with a 4-bit PNG alpha, and the third
        // QIMG at format code 2.
        AnimSDK::CCompressionProfile* png = document.AddDefaultProfile();
        png->m_nImageMethod = AnimSDK::IMAGE_METHOD_PNG_ALPHA;
        png->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_NONE;
        AnimSDK::CCompressionProfile* dxt = document.AddDefaultProfile();
        dxt->m_nImageMethod = AnimSDK::IMAGE_METHOD_DDS;
        dxt->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_PNG;
        dxt->m_nAlphaBits = 4;
        AnimSDK::CCompressionProfile* qimg = document.AddDefaultProfile();
        qimg->m_nImageMethod = AnimSDK::IMAGE_METHOD_QIMG;
        qimg->m_nFormatCode = 2;
        qimg->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_NONE;
        AnimSDK::CAnimBitmap* bitmaps[3];
        AnimSDK::CCompressionProfile* profiles[3] = {png, dxt, qimg};
        // Each bitmap gets its own 8 x 8 picture and the profile at its index, so each profile is
        // used by one bitmap.
        for (int i = 0; i < 3; ++i)
        {
            bitmaps[i] = document.CreateBitmap();
            CBitmapIO::CImage picture = SprPicture(8);
            bitmaps[i]->TakeImage(picture);
            bitmaps[i]->SetProfile(profiles[i]);
            document.AddBitmap(bitmaps[i]);
        }
        for (int s = 0; s < 2; ++s)
        {
            AnimSDK::CAnimSprite* sprite = document.CreateSprite();
            sprite->m_Name = s == 0 ? "walk" : "idle";
            sprite->m_Playback.m_bPingPong = s == 0;
            sprite->m_Playback.m_nLoopCount = s;
            // Frame f draws from bitmap f, so each sprite uses all three bitmaps. Its piece's
            // right edge is 4, 5 and 6 and its x is f.
            for (int f = 0; f < 3; ++f)
            {
                AnimSDK::CAnimFrame frame(sprite);
                frame.m_nWidth = 8;
                frame.m_nHeight = 8;
                AnimSDK::CAnimFramePiece piece;
                piece.m_pBitmap = bitmaps[f];
                piece.m_nRight = 4 + f;
                piece.m_nBottom = 8;
                piece.m_nX = f;
                // Only the third frame's piece carries shape data: one entry and the indices 0, 1,
                // 2.
                if (f == 2)
                {
                    piece.m_ShapeEntries.resize(1);
                    piece.m_ShapeIndices = {0, 1, 2};
                }
                frame.m_Pieces.push_back(piece);
                sprite->m_Frames.push_back(frame);
            }
            document.AddSprite(sprite);
        }
        SaveLibrary("profiles.spr", document);
    }
    // The default profile: a JPEG image pack and a JPEG alpha pack.
    {
        AnimSDK::CAnimFile document;
        // No profile is changed here, so the bitmap uses the default profile just as
        // AddDefaultProfile made it.
        AnimSDK::CAnimBitmap* bitmap = document.CreateBitmap();
        CBitmapIO::CImage picture = SprPicture(8);
        bitmap->TakeImage(picture);
        bitmap->SetProfile(document.AddDefaultProfile());
        document.AddBitmap(bitmap);
        SaveLibrary("jpeg.spr", document);
    }
    // The oldest forms: plain sprite records with a grid frame, no profile list, an old profile-less
    // bitmap record.
    {
        CMemoryFile file;
        CArchive a(file, true);
        // Writes the file word by word instead of through WriteSprFile. It starts with the magic
        // and a version word, then an empty chunk of ID 1 before the sprite chunk.
        a.WriteDWord(SprFormat::FILE_MAGIC);
        a.WriteDWord(0x1010);
        a.BeginChunk(1, 1);
        a.EndChunk();
        a.BeginChunk(SprFormat::SPR_CHUNK_ID, SprFormat::SPRITE_VERSION_PLAIN_RECORDS);
        // Nested chunks close in reverse order: the library and sprites chunks each end before the
        // outer sprite chunk's last EndChunk.
        a.BeginChunk(SprFormat::LIBRARY_CHUNK_ID, 0x1001);
        // Writes one bitmap record: the TGA's byte count, its bytes, then two more words. The TGA
        // block is freed once it is written.
        a.WriteDWord(1);
        void* block = nullptr;
        int size = 0;
        // The picture is 4 x 4, so the four 2 x 2 cells written below cover it exactly.
        CBitmapIO::CImage picture = SprPicture(4);
        CBitmapIO::SaveTGA(picture, block, size);
        a.WriteDWord(uint32_t(size));
        a.Write(block, size);
        free(block);
        a.WriteDWord(0);
        a.WriteDWord(8);
        a.EndChunk();
        a.BeginChunk(SprFormat::SPRITES_CHUNK_ID, 0x1001);
        // Writes one sprite named grid: a float, ten words, then four cells of five words each.
        a.WriteDWord(1);
        a.WriteString("grid");
        a.WriteFloat(15.0f);
        for (uint32_t value : {0u, 0u, 1u, 1u, 1u, 4u, 4u, 2u, 2u, 0u})
            a.WriteDWord(value);
        // Cell numbers map onto a 2 x 2 grid of 2-pixel squares. Cell 3 writes 0, 2, 2, 4, 4,
        // covering 2 to 4 on both axes.
        for (int cell = 0; cell < 4; ++cell)
            for (uint32_t value : {0u, uint32_t(cell / 2 * 2), uint32_t(cell % 2 * 2), uint32_t(cell / 2 * 2 + 2),
                                   uint32_t(cell % 2 * 2 + 2)})
                a.WriteDWord(value);
        a.EndChunk();
        a.EndChunk();
        Save("spr", "plain.spr", Contents(file));
    }
}
// Maps in the writer's form (the reader's older forms differ only in widths the fuzzer finds).
void WriteMaps()
{
    // Two sprite files both hold a sprite named wall. Cells name a file after @, mark empty cells
    // with ., and add numbers after colons. The second map is built from an empty description.
    const struct
    {
        const char* m_pName;
        const char* m_pDescription;
    } maps[] = {
        {"level.map", "file spr/tiles.spr\nsprite wall\nsprite floor 3 4\nfile spr/extra.spr\nsprite wall\n"
                      "layer items 3 2 40 30\nrow wall@spr/tiles.spr . floor:1:2\nrow . wall@spr/extra.spr floor\n"
                      "layer way 2 1 40 30\nrow . .:0:9\n"},
        {"empty.map", ""},
    };
    for (const auto& map : maps)
    {
        // The rows given match each layer line's size: items is 3 2 with two rows of three cells,
        // and way is 2 1 with one row of two. fuzz_map.cpp checks exactly this shape.
        const std::vector<uint8_t> bytes = MapBuild::BuildMap(map.m_pDescription);
        Save("map", map.m_pName, bytes.data(), bytes.size());
    }
}

// Place files of every object kind from the place-file builder, some with scenes that animate their
// objects (the document reader takes the document and leaves the scene after it; the place-file
// target reads both).
// Level maps from the level builder over "spr/figures.spr": a level that builds (way, areas,
// covers, glass, locks, obstacles, a door, a stone, a statue, bonus layers) and, unchecked, the
// ones the build refuses (too few kinds to deal, blocks leaving the field, no deal with a move).
void WriteLevelMaps()
{
    // Shared by every level: one library, the floor, a level line with every attribute the level
    // packs need, and a legend that maps each row character to what its cell holds.
    const std::string head =
        "library spr/figures.spr\nfloor ground\n"
        "level music=m relics=1 time=1 need_clear=0 tool1_count=0 tool2_count=0 tool3_count=0 tool4_count=0 "
        "tool5_count=0 tool6_count=0 tool7_count=0 tool8_count=0 fig1=red fig2=red fig3=red\n"
        "legend . background=ground figures=figures_area\n"
        "legend S background=ground way=way_left_right way_key_points=way_start\n"
        "legend F background=ground way=way_left_right way_key_points=way_finish items=relic1-3\n"
        "legend e background=ground figures=figures2_area locks=lock2\n"
        "legend g background=ground figures=glass_cube\n"
        "legend w background=ground figures=wall_rock\n"
        "legend W background=ground figures=figures_area items=web bonus2=ground\n"
        "legend f background=ground figures=figures_area items=fire\n"
        "legend d background=ground figures=figures_area items=dynamite\n"
        "legend D background=ground figures=figures_area items=door\n"
        "legend 1 background=ground figures=figures_area items=stone1_right\n"
        "legend T background=ground figures=figures2_statue_area statue=statue2_m\n";
    const struct
    {
        const char* name;
        const char* rows;
        // Only the first level is built with checking. The others are built unchecked and their
        // maps saved all the same.
        bool checked;
    } levels[] = {
        {"level", "row .e.gw..\nrow D.W.fd.\nrow S-----F\nrow .T..1..\nrow ...#...\n", true},
        {"door_at_top", "row ..D....\nrow S-----F\nrow .......\n", false},
        {"statue_at_right", "row .......\nrow .......\nrow S----TF\n", false},
        {"no_move", "row ..\nrow SF\n", false},
    };
    for (const auto& level : levels)
    {
        const LevelBuild::SLevel built = LevelBuild::BuildLevel(head + level.rows, level.checked);
        Save("levelbuild", level.name, built.map.data(), built.map.size());
    }
}

void WritePlaces()
{
    // The animate names with # line up with the description: path has two modifiers (#0, #1), and
    // blob has one modifier with two targets (#0#0, #0#1).
    const struct
    {
        const char* m_pName;
        const char* m_pDescription;
    } places[] = {
        {"menu.place", "file spr/menu.spr\nsprite button\nsprite logo\nzelt zelt/sparks.zelt\ndeclare class string\n"
                       "declare mode enum a,b\nvalue mode 1\nlayer back sort\n"
                       "object sprite logo at=400,100 size=256,64 sprite=logo frame=2\nvalue class Logo\n"
                       "object zelt sparks emitter=zelt/sparks.zelt:glow frommask\nknot 0 0\nknot 1 0\nknot 1 1\n"
                       "object group buttons\nobject sprite play sprite=button\nobject point anchor parent=play\nend\n"
                       "layer front\nobject camera view layers=back,front aspect=16:9\nobject spline path closed=0\n"
                       "knot 0 0 2 2\nknot 1 1 1 1\nobject mesh cloth\nscene s 0 5\nsubscene a\ncontroller linear 0:0 1:1\n"},
        {"empty.place", ""},
        // Scenes that animate objects of every kind through their wrappers.
        {"animated.place", "file spr/a.spr\nsprite gem\nzelt zelt/sparks.zelt\nlayer back\n"
                           "object sprite gem at=10,10 size=8,8 sprite=gem\nobject zelt sparks emitter=zelt/sparks.zelt:glow\n"
                           "object group tiles\nobject point p at=1,1\nend\nobject camera view\n"
                           "object spline path\nknot 0 0\nknot 1 1\nobject mesh cloth\nscene s 0 8\nsubscene a\n"
                           "animate gem Frame linear 0:0 4:100\nanimate gem Opacity linear 0:0 2:100\n"
                           "animate tiles Position linear 0:0,0 4:400,0\nanimate sparks Time linear 0:0 8:8\n"
                           "animate sparks IsEmitting step 0:1 6:0\nanimate sparks TintColor const 0:1,0.5,0,1\n"
                           "animate view FOV bezier 0:45 1:60\nanimate path Zoom linear 0:100,100 1:50,200\n"
                           "animate cloth Opacity step 0:100 1:0\nanimate p Hide step 0:0 1:1\n"
                           "subscene b off\nanimate gem SpriteOffset linear 0:0,0 1:50,50\n"},
        {"one.place", "layer a\nobject point p\nscene s\nsubscene a\nanimate p Angle linear 0:0 1:90\n"},
        // The wrappers of a ray, a highlight and a morph's targets below their mesh wrappers.
        {"modifiers.place", "layer a\nobject mesh path size=100,100\nknot 0 0.5\nknot 1 0.5\nmodifier ray\n"
                            "modifier highlight Segments=3\nobject mesh blob\nmodifier morph vertices=0,0;1,1 indices=0,1,1\n"
                            "target 1 0,0;1,1\ntarget 2 1,0;0,1\nscene s 0 4\nsubscene a\n"
                            "animate path#0 Offset linear 0:0 4:50\nanimate path#0 Width const 0:3\n"
                            "animate path#1 Length linear 0:20 4:60\nanimate blob#0#0 Weight linear 0:100 4:0\n"
                            "animate blob#0#1 Weight step 0:0 2:100\n"},
    };
    // Each place is saved twice with the same bytes: to place for the document target and to
    // aniplace for the target that also reads the scene after it.
    for (const auto& place : places)
    {
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(place.m_pDescription);
        Save("place", place.m_pName, bytes.data(), bytes.size());
        Save("aniplace", place.m_pName, bytes.data(), bytes.size());
    }
}

// Place documents whose mesh objects hold the builder's modifiers, and the same with the flag's
// chunk marked as its older versions (fewer fields read, the rest left over).
void WriteModifierPlaces()
{
    // Describes three mesh objects. The first has a flag modifier with a sprite, segments and
    // fixed edges. The second has an editable mesh of three vertices and one index triple. The
    // third has a morph of three vertices with two targets, then a second, bare flag modifier.
    const std::string description = "file spr/cloth.spr\nsprite banner\nlayer front\n"
                                    "object mesh flag\nmodifier flag sprite=banner segments=4,3 fix=top,left\n"
                                    "object mesh tile\nmodifier editable sprite=banner vertices=0,0,0,0;1,0,1,0;0,1,0,1 "
                                    "indices=0,1,2\n"
                                    "object mesh blob\nmodifier morph vertices=0,0;1,1;0,1 indices=0,1,2\n"
                                    "target 1 0,0;1,1;0,1\ntarget 3 2,0;0,2;1,1\nmodifier flag\n";
    const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(description);
    Save("modifiers", "three.place", bytes.data(), bytes.size());

    // The spline modifiers over their splines, and their chunks marked as older versions (the
    // highlight's flags word one byte, the ray without its particle fields, the noise with one
    // strength and a weight in each vertex record).
    const std::string splines = "file spr/cloth.spr\nsprite banner\nlayer front\n"
                                "object mesh path size=100,100\nknot 0 0.5\nknot 1 0.5\n"
                                "modifier highlight sprite=banner Segments=3\nmodifier ray ShowParticle=1 Segments=4\n"
                                "object mesh pond size=100,100\nknot 0.1 0.1\nknot 0.9 0.1\nknot 0.5 0.9\n"
                                "modifier noise sprite=banner MeshRefinements=1\n";
    const std::vector<uint8_t> spline = PlaceBuild::BuildPlace(splines);
    Save("modifiers", "splines.place", spline.data(), spline.size());
    const struct
    {
        uint8_t m_Header[8];
        uint8_t m_nOlder;
        const char* m_pName;
    } older[] = {{{0xF5, 0x2C, 0, 0, 0x03, 0x01, 0, 0}, 0x02, "highlight102.place"},
                 {{0xF4, 0x29, 0, 0, 0x02, 0x01, 0, 0}, 0x01, "ray101.place"},
                 {{0xF4, 0x22, 0, 0, 0x05, 0x01, 0, 0}, 0x04, "noise104.place"},
                 {{0xF4, 0x22, 0, 0, 0x05, 0x01, 0, 0}, 0x01, "noise101.place"}};
    // Each entry starts from a fresh copy of the splines place, so every seed differs from it in
    // one byte: the fifth of the first match of that entry's header. An entry whose header is not
    // found writes no seed.
    for (const auto& entry : older)
    {
        std::vector<uint8_t> old = spline;
        const auto at = std::search(old.begin(), old.end(), entry.m_Header, entry.m_Header + 8);
        if (at == old.end())
            continue;
        // noise104 and noise101 share one header and differ only in the byte written here.
        at[4] = entry.m_nOlder;
        Save("modifiers", entry.m_pName, old.data(), old.size());
    }
    // This header is searched in three.place, which holds two flag modifiers. std::search stops at
    // the first match, so only one of the two is marked.
    const uint8_t header[8] = {0x12, 0x23, 0, 0, 0x02, 0x01, 0, 0};
    for (uint8_t version : {0x00, 0x01})
    {
        std::vector<uint8_t> old = bytes;
        const auto at = std::search(old.begin(), old.end(), header, header + 8);
        if (at == old.end())
            continue;
        at[4] = version;
        Save("modifiers", version ? "flag257.place" : "flag256.place", old.data(), old.size());
    }
}

} // namespace

// Wave files of every sample encoding the engine plays, one with odd-sized chunks, and Ogg
// Vorbis files in mono and stereo.
void WriteSamples()
{
    // One signal each for mono and stereo, reused by the wave and Ogg seeds below.
    const std::vector<int16_t> mono = SampleWrite::TestSignal(1, 600, 11025);
    const std::vector<int16_t> stereo = SampleWrite::TestSignal(2, 600, 22050);
    Save("wav", "pcm8_mono", SampleWrite::PcmWave(1, 8, 11025, SampleWrite::Bytes8(mono)));
    Save("wav", "pcm16_stereo", SampleWrite::PcmWave(2, 16, 22050, SampleWrite::Bytes16(stereo)));
    // The format chunk gets an extra byte "x", a LIST chunk sits between it and the data, and the
    // data are the 8-bit form of the stereo signal.
    Save("wav", "odd_chunks", SampleWrite::Wave({{"fmt ", SampleWrite::FormatChunk(1, 2, 8000, 2, 8, "x")},
                                                 {"LIST", "INFOISFT\x03\0\0\0ab\0"},
                                                 {"data", SampleWrite::Bytes8(stereo)}}));
    for (uint16_t channels : {1, 2})
    {
        // Each block is 256 bytes for mono and 2048 for stereo.
        const uint16_t align = channels == 1 ? 256 : 2048;
        std::string blocks;
        uint32_t noise = 7;
        for (int b = 0; b < 3; ++b)
        {
            for (uint16_t c = 0; c < channels; ++c)
                blocks += std::string{char(b * 40), char(c), char(b * 30), '\0'};
            // Fills the rest of each block with bits 16 to 23 of a linear congruential sequence
            // until the length is a multiple of align. Mono blocks get 4 header and 252 noise
            // bytes, stereo 8 and 2040. noise restarts at 7 for each seed, so every run writes the
            // same bytes.
            while (blocks.size() % align != 0)
            {
                noise = noise * 1103515245u + 12345u;
                blocks += char(noise >> 16);
            }
        }
        Save("wav", "ima_adpcm_" + std::to_string(channels) + "ch", SampleWrite::ImaAdpcmWave(channels, 22050, align, blocks));
    }
    // The Ogg seeds encode the same mono and stereo signals as the wave seeds.
    Save("ogg", "mono", SampleWrite::OggVorbis(1, 11025, mono, 0.0f));
    Save("ogg", "stereo", SampleWrite::OggVorbis(2, 22050, stereo, 0.0f));
}

// Effect files: an empty one, one with a textured mesh, a shape and an emitter whose layer has a
// sub-emitter and a mesh entry, and one whose emitters run.
void WriteEffects()
{
    // An effect file with no records at all.
    ZeltWrite::SFile empty;
    Save("zelt", "empty.zelt", ZeltWrite::Write(empty));

    ZeltWrite::SFile file;
    // IDs tie the records together. Image 1 is the material's map, the material's first value 2
    // matches the object's material ID, object 3 is named by mesh reference 4, and the layer names
    // shape 5 and reference 4.
    file.m_Images.push_back({1, "image", "IMG"});
    ZeltWrite::SMaterial material;
    material.m_Values[0] = 2;
    material.m_bHasMap[0] = true;
    material.m_Maps[0].m_nImageID = 1;
    file.m_Materials.push_back(material);
    ZeltWrite::SGeomObject object;
    object.m_nID = 3;
    object.m_Vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    object.m_Faces = {0, 1, 2};
    object.m_Channels.push_back({{0, 0, 1, 0, 1, 1}, {0, 1, 2}});
    object.m_nMaterialID = 2;
    file.m_Objects.push_back(object);
    file.m_MeshReferences.push_back({4, 3, {1, 1, 1}});
    ZeltWrite::SShape shape;
    shape.m_nID = 5;
    shape.m_Frames.push_back({"PIXELS", 16, 16});
    file.m_Shapes.push_back(shape);
    ZeltWrite::SEmitter sub;
    sub.m_Name = "sub";
    sub.m_Layers.emplace_back();
    ZeltWrite::SLayer layer;
    layer.m_bHasShape = true;
    layer.m_nShapeID = 5;
    layer.m_Color.m_Keys.push_back({});
    layer.m_Curves[0] = ZeltWrite::Constant(1);
    layer.m_SubEmitters.push_back(sub);
    layer.m_Meshes.push_back({4, 1, 1, false});
    ZeltWrite::SEmitter emitter;
    emitter.m_Name = "effect";
    emitter.m_Curves[0] = ZeltWrite::Constant(2);
    emitter.m_Layers.push_back(layer);
    file.m_Emitters.push_back(emitter);
    Save("zelt", "effect.zelt", ZeltWrite::Write(file));

    // A running effect: a line emitting at a rate with a burst layer beside it, a sub-emitter
    // started at death, an animated shape, and a three-dimensional circle emitter.
    ZeltWrite::SFile running;
    ZeltWrite::SShape animated;
    animated.m_nID = 1;
    animated.m_Frames = {{"A", 8, 8}, {"B", 8, 8}, {"C", 8, 8}};
    animated.m_bPingPong = true;
    running.m_Shapes.push_back(animated);
    ZeltWrite::SLayer flow;
    flow.m_bHasShape = true;
    flow.m_nShapeID = 1;
    flow.m_Color.m_Keys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
    flow.m_Color.m_nRepeatCount = 2;
    // Sets constant curves on the listed slots: 20 on slot 0, 30 on slot 4 and 1 on the rest. Slot
    // 1 is then replaced by a two-key curve from 0.5 at 0 to 1 at 50.
    for (int c : {0, 1, 3, 4, 5, 6, 12, 13, 14, 15, 16, 22, 28, 29})
        flow.m_Curves[c] = ZeltWrite::Constant(c == 0 ? 20.0f : c == 4 ? 30.0f : 1.0f);
    flow.m_Curves[1] = {{{0, 0.5f}, {50, 1}}, true};
    ZeltWrite::SEmitter spark;
    spark.m_Name = "spark";
    spark.m_nTrigger = 1;
    // burst is copied from flow before spark is added to flow. So the burst layer, both inside
    // spark and in line, has no sub-emitter, and spark never contains itself.
    ZeltWrite::SLayer burst = flow;
    burst.m_nFlags = 1;
    burst.m_nBurstCount = 5;
    spark.m_Layers.push_back(burst);
    flow.m_SubEmitters.push_back(spark);
    ZeltWrite::SEmitter line;
    line.m_Name = "line";
    for (int c = 0; c < ZeltWrite::EMITTER_CURVES; ++c)
        line.m_Curves[c] = ZeltWrite::Constant(1);
    line.m_nShapeType = 1;
    line.m_bEvenlySpaced = true;
    line.m_nParticlesPerPulse = 3;
    line.m_bReverseDirection = line.m_bBothDirections = true;
    // line's first layer is flow, which now carries spark; its second is the burst copy.
    line.m_Layers = {flow, burst};
    // circle starts as a full copy of line, layers included. Then it changes its shape type, its
    // 3D flags and only its first layer's orientation.
    ZeltWrite::SEmitter circle = line;
    circle.m_Name = "circle";
    circle.m_nShapeType = 2;
    circle.m_n3DFlags = 1;
    circle.m_Layers[0].m_nOrientationMode = 1;
    circle.m_Layers[0].m_Orientation[2] = 0.5f;
    running.m_Emitters = {line, circle};
    Save("zelt", "running.zelt", ZeltWrite::Write(running));
}

// Scene archives written by the scene itself: sub-scenes whose items are controllers (the engine
// declares no other animatable), with keyed components, ease curves, a shared controller and a
// controller bound to itself.
void WriteScenes()
{
    using namespace Engine::Scene;
    using Engine::ref_ptr;
    using Engine::Reflection::CValue;
    // Registers the scene classes before any scene object is written. main has already run the
    // place builder's registration before this.
    Engine::Reflection::CRegistrationList registrations;
    AddSceneRegistrations(registrations);
    Engine::Reflection::RegisterAll(registrations);

    // Each seed is what SerializeScene writes at that moment, so a scene saved again later also
    // holds what was added in between.
    auto save = [](CScene& scene, const char* name) {
        CMemoryFile file;
        CArchive archive(file, true);
        scene.SerializeScene(archive);
        Save("scene", name, Contents(file));
    };
    ref_ptr<CScene> empty(new CScene());
    save(*empty, "empty.scene");

    ref_ptr<CScene> scene(new CScene());
    // The scene uses ping-pong playback. Its second sub-scene is named, disabled and given one
    // record.
    scene->m_PlaybackTime.m_nMode = CPlaybackTime::MODE_PING_PONG;
    ref_ptr<CSubScene> first(new CSubScene()), second(new CSubScene());
    second->SetName("Second");
    second->SetEnabled(false);
    second->m_Records.push_back(CSubScene::SRecord{CString("mark"), 1.0, 2.0});
    ref_ptr<CVector3Controller> position(new CVector3Controller());
    position->SetValue(0.0, CValue(Geometry::CVector3(1.0f, 2.0f, 3.0f)), 0);
    position->SetValue(10.0, CValue(Geometry::CVector3(4.0f, 5.0f, 6.0f)), 0);
    ref_ptr<CBezierFloatCtrl> bezier(new CBezierFloatCtrl());
    bezier->SetValue(5.0, CValue(2.0f), 0);
    bezier->SetORT(ORT_PING_PONG, ORT_AFTER);
    ref_ptr<CLinearFloatCtrl> ease(new CLinearFloatCtrl());
    // ease has two roles: bezier's ease curve and, below, an animatable of second.
    bezier->AddEaseCurve(ease.Get());
    ref_ptr<CNoiseFloatControl> noise(new CNoiseFloatControl());
    ref_ptr<CLinearFloatCtrl> strength(new CLinearFloatCtrl());
    strength->SetValue(3.0, CValue(4.0f), 0);
    // strength is shared: noise's slot 0 and colour's slot 2 both hold it, so the scene reaches it
    // by two paths.
    noise->AttachController(0, strength.Get());
    ref_ptr<CStepBoolCtrl> flag(new CStepBoolCtrl());
    flag->SetValue(1.0, CValue(true), 0);
    ref_ptr<CRGBAController> colour(new CRGBAController());
    colour->AttachController(2, strength.Get());
    first->AddAnimatable(position.Get());
    first->AddAnimatable(bezier.Get());
    first->AddAnimatable(noise.Get());
    second->AddAnimatable(flag.Get());
    second->AddAnimatable(colour.Get());
    second->AddAnimatable(ease.Get());
    scene->AddSubScene(first.Get());
    scene->AddSubScene(second.Get());
    save(*scene, "controllers.scene");

    ref_ptr<CNoiseFloatControl> self(new CNoiseFloatControl());
    // self is attached to its own slot 0, and third lists itself among its animatables, giving two
    // loops. cycles.scene still holds first and second, since scene keeps them.
    self->AttachController(0, self.Get());
    ref_ptr<CSubScene> third(new CSubScene());
    third->AddAnimatable(self.Get());
    third->AddAnimatable(third.Get());
    scene->AddSubScene(third.Get());
    save(*scene, "cycles.scene");

    // Each listed controller drops its references and the scene clears its items. This cuts the
    // loops above before the ref_ptrs go out of scope, as Release does in fuzz_scene.cpp.
    for (CAnimatable* object : std::initializer_list<CAnimatable*>{
             position.Get(), bezier.Get(), ease.Get(), noise.Get(), strength.Get(), flag.Get(), colour.Get(), self.Get()})
        object->DeleteAllReferences();
    scene->ClearItems();
}

// Locale files written by the locale builder: languages with strings and fonts, the editors'
// elements, and a document cut short.
void WriteLocales()
{
    // The first source has a font with characters and kerning, two languages, markup and escapes.
    // The second repeats a language and a key. The third has an empty value and a font under a
    // second language whose character is given as raw UTF-8 bytes.
    const char* sources[] = {
        "active DE\nfont text text_glyphs ascent=7 height=9 letter_padding_right=1 texture_padding_top=2\n"
        "char A\nchar U+00DC 1 -2 7\nkern A U+00DC -1\n[EN]\nWINDOW_TITLE = Moravel\nOK = OK\n"
        "[DE]\nWINDOW_TITLE = Moravel \xC3\x9C" "bung\nMARKUP = <b> & \"x\"\\n\n",
        "[EN]\nA = 1\nB = \\s\\stwo\\nlines\n[EN]\nA = 2\n[FR]\nC = 3\n",
        "active EN\n[EN]\nE = \n[NL]\nfont f s ascent=1\nchar \xE2\x82\xAC\nkern \xE2\x82\xAC A 2\n",
    };
    int index = 0;
    for (const char* text : sources)
    {
        LocaleBuild::SLocaleSource source;
        LocaleBuild::ParseSource(text, "seed", source);
        const std::string xml = LocaleBuild::WriteLocaleXml(source);
        // index++ is in the first name and the incremented value in the second, so the first
        // source gives locale0.xml and cut1.xml.
        Save("locale", "locale" + std::to_string(index++) + ".xml", xml);
        // The cut copy keeps the first half of the XML's bytes, so it may end inside an element or
        // a multi-byte character.
        Save("locale", "cut" + std::to_string(index) + ".xml", xml.substr(0, xml.size() / 2));
    }
    // Written by hand with the editors' elements, each nested one level and empty.
    Save("locale", "editor.xml",
         "<locales><google_docs k=\"1\"><doc/></google_docs><fonts_strings><font_strings><font_string/>"
         "</font_strings></fonts_strings><images><image><layer/></image></images></locales>");
}

int main(int argc, char** argv)
{
    // Requires exactly one argument, the seed folder. Anything else prints the usage and exits
    // with 1.
    if (argc != 2)
    {
        fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 1;
    }
    // Every Save below writes under this folder.
    g_Root = argv[1];
    // The one registration pass: the place builder's holds the scene's classes too.
    PlaceBuild::RegisterTypes();
    WritePaks();
    WriteArchiveScripts();
    WriteDocuments();
    WriteConfigs();
    WriteLevels();
    // The game-file seeds come from GameFileSeeds.h through this callback, which writes each one
    // with Save under the target it names.
    WriteGameFileSeeds([](const char* target, const std::string& name, const std::string& bytes) {
        Save(target, name, bytes);
    });
    WriteImages();
    WriteSprLibraries();
    WriteMaps();
    WriteLevelMaps();
    WritePlaces();
    WriteModifierPlaces();
    WriteSamples();
    WriteEffects();
    WriteScenes();
    WriteLocales();
    return 0;
}
