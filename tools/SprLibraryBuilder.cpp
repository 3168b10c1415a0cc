/*
 * Builds a sprite library file from an XML description. BuildFile parses the description and
 * BuildDocument walks its <sprlib> root in document order. Along the way it fills the AnimSDK
 * document with profiles, with bitmaps decoded by LoadImageFile, and with sprites cut from those
 * bitmaps. WriteSprFile then writes the outer header and chunks around the document's own records.
 * Every attribute is read through CAttributes, which tracks which names were consumed, so a
 * misspelt attribute fails the build instead of being ignored. Profile and bitmap names resolve
 * through maps filled as elements are met, so a reference works only after its definition, and any
 * failure throws CException.
 */
#include "tools/SprLibraryBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/StdioFile.h"
#include "engine/core/XMLFile.h"
#include "engine/images/Bitmap.h"
#include "engine/images/BitmapIO.h"
#include "animsdk/SprFormat.h"

#include "platform/kernel/Files.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

using Engine::CException;
using Engine::CXMLElement;

namespace SprBuild
{

namespace
{
// What the builder writes into the chunk the reader skips.
constexpr uint32_t BUILDER_CHUNK_ID = 0x6C697562; // "buil"
// Written as the version of the leading chunk, whose only content is BUILDER_NAME written as a
// string.
constexpr uint32_t BUILDER_CHUNK_VERSION = 1;
constexpr const char* BUILDER_NAME = "sprbuild";

// A stdio stream closed with the object.
class CDiskFile
{
public:
    // Callers check Get() for null before using the stream, since the open can fail.
    CDiskFile(const std::string& path, const char* mode) : m_pStream(Platform::OpenFile(path.c_str(), mode)) {}
    ~CDiskFile()
    {
        // A stream already handed to Close is null here, so it is never closed twice.
        if (m_pStream)
            fclose(m_pStream);
    }
    // Copying is deleted because two copies would both close the same stream.
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;
    FILE* Get() const { return m_pStream; }
    // Closes the stream; false when the data could not be written.
    bool Close()
    {
        // The member is cleared before fclose so the destructor, and any second Close, see null; a
        // second call or a file that never opened returns false. fclose flushes buffered output,
        // so a write error that only surfaces then still makes this return false.
        FILE* stream = m_pStream;
        m_pStream = nullptr;
        return stream && fclose(stream) == 0;
    }

private:
    FILE* m_pStream;
};

// The attributes of one element, each read once; what is left at the end is an unknown name.
class CAttributes
{
public:
    // Every attribute name on the element starts out unread. Each accessor below removes its name
    // whether or not the attribute is present, and Finish reports what remains.
    explicit CAttributes(const CXMLElement& element) : m_Element(element)
    {
        const Engine::CXMLAttrList& list = element.GetAttributes();
        for (int i = 0; i < list.GetCount(); ++i)
            m_Unread.insert(list[i].GetName().GetString());
    }

    // Presence test only; it does not mark the name as read.
    bool Has(const char* name) const { return m_Element.GetAttributes().FindAttribute(name) >= 0; }

    // A present attribute returns its text even when that text is empty; the fallback is used only
    // when the attribute is absent.
    std::string Text(const char* name, const char* fallback)
    {
        m_Unread.erase(name);
        return Has(name) ? m_Element.GetAttributes().GetValue(name).GetString() : fallback;
    }

    // A missing attribute throws; an empty value is accepted and returned as the empty string.
    std::string RequiredText(const char* name)
    {
        if (!Has(name))
            Fail("needs the attribute '%s'", name);
        return Text(name, "");
    }

    // Parsed with strtoll in base 0, so '42', '0x2A' and the leading-zero octal '052' all give 42.
    // The text must be non-empty and fully consumed, must not overflow long long and must lie in
    // [low, high], else the element fails. For example, '12px' stops at 'p' and fails.
    int64_t Integer(const char* name, int64_t fallback, int64_t low = INT32_MIN, int64_t high = INT32_MAX)
    {
        m_Unread.erase(name);
        if (!Has(name))
            return fallback;
        const std::string text = m_Element.GetAttributes().GetValue(name).GetString();
        char* end = nullptr;
        // errno is reset because strtoll sets it only on error, and a stale value would fail a
        // good number.
        errno = 0;
        const long long value = strtoll(text.c_str(), &end, 0);
        if (text.empty() || *end != 0 || errno != 0 || value < low || value > high)
            Fail("has '%s' = '%s', not a number from %lld to %lld", name, text.c_str(), static_cast<long long>(low),
                 static_cast<long long>(high));
        return value;
    }

    // Narrows Integer's result. With the default bounds, or the narrower ones callers pass, the
    // value always fits int32_t.
    int32_t Int(const char* name, int32_t fallback, int64_t low = INT32_MIN, int64_t high = INT32_MAX)
    {
        return static_cast<int32_t>(Integer(name, fallback, low, high));
    }

    // The fallback 0 handed to Int is never used, because presence was checked first.
    int32_t RequiredInt(const char* name, int64_t low = INT32_MIN, int64_t high = INT32_MAX)
    {
        if (!Has(name))
            Fail("needs the attribute '%s'", name);
        return Int(name, 0, low, high);
    }

    // Parsing is left to the engine's TryGetFloatValue, as Bool below leaves it to
    // TryGetBoolValue; text either one rejects fails the element.
    float Float(const char* name, float fallback)
    {
        m_Unread.erase(name);
        if (!Has(name))
            return fallback;
        const Engine::CXMLAttrList& list = m_Element.GetAttributes();
        float value = 0.0f;
        if (!list[list.FindAttribute(name)].TryGetFloatValue(value))
            Fail("has '%s' = '%s', not a number", name, list.GetValue(name).GetString());
        return value;
    }

    bool Bool(const char* name, bool fallback)
    {
        m_Unread.erase(name);
        if (!Has(name))
            return fallback;
        const Engine::CXMLAttrList& list = m_Element.GetAttributes();
        bool value = false;
        if (!list[list.FindAttribute(name)].TryGetBoolValue(value))
            Fail("has '%s' = '%s', not a bool", name, list.GetValue(name).GetString());
        return value;
    }

    // Every attribute must have been read.
    void Finish()
    {
        // m_Unread is a std::set, so with several unknown names the alphabetically first is
        // reported.
        if (!m_Unread.empty())
            Fail("has the unknown attribute '%s'", m_Unread.begin()->c_str());
    }

    // Always throws. The reason is formatted into 512 bytes, so vsnprintf cuts off longer text.
    // The message names the element and, when present, its name attribute, e.g. <bitmap name=hero>
    // needs the attribute 'image'.
    [[noreturn]] void Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)))
    {
        char reason[512];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(reason, sizeof(reason), format, arguments);
        va_end(arguments);
        const bool named = Has("name");
        throw CException("sprbuild : FAILED : <%s%s%s> %s", m_Element.GetName().GetString(), named ? " name=" : "",
                         named ? m_Element.GetAttributes().GetValue("name").GetString() : "", reason);
    }

private:
    const CXMLElement& m_Element;
    // Names not yet read by any accessor.
    std::set<std::string> m_Unread;
};

// Each attribute overrides the field it names, and an absent one keeps the profile's current
// value, so a profile from AddDefaultProfile keeps its defaults for whatever is not written.
// Bounded fields reject values outside their range; for example, dxt_variant=5 fails.
void ReadProfile(CAttributes& a, AnimSDK::CCompressionProfile& profile)
{
    profile.m_Name = a.Text("name", profile.m_Name.GetString()).c_str();
    profile.m_nImageMethod = a.Int("image_method", profile.m_nImageMethod);
    profile.m_nAlphaMethod = a.Int("alpha_method", profile.m_nAlphaMethod);
    profile.m_nImageQuality = a.Int("image_quality", profile.m_nImageQuality);
    profile.m_nAlphaQuality = a.Int("alpha_quality", profile.m_nAlphaQuality);
    profile.m_nDXTVariant = a.Int("dxt_variant", profile.m_nDXTVariant, 0, 4);
    profile.m_nPVRTC4Bits = a.Int("pvrtc_4bits", profile.m_nPVRTC4Bits);
    profile.m_nFormatCode = a.Int("format_code", profile.m_nFormatCode, 0, 7);
    profile.m_nAlphaBits = a.Int("alpha_bits", profile.m_nAlphaBits, 0, 8);
    // The file keeps the threshold plus one in 16 bits.
    profile.m_nAlphaThreshold = a.Int("alpha_threshold", profile.m_nAlphaThreshold, 0, 0xFFFE);
    profile.m_nColourDither = a.Int("colour_dither", profile.m_nColourDither, 0, 2);
    profile.m_nAlphaDither = a.Int("alpha_dither", profile.m_nAlphaDither, 0, 2);
    profile.m_bFlag = a.Bool("flag", profile.m_bFlag);
    profile.m_nFirstSize = a.Int("first_size", profile.m_nFirstSize);
    profile.m_nSecondSize = a.Int("second_size", profile.m_nSecondSize);
    profile.m_bFirstFlag = a.Bool("first_flag", profile.m_bFirstFlag);
    profile.m_bSecondFlag = a.Bool("second_flag", profile.m_bSecondFlag);
    profile.m_bThirdFlag = a.Bool("third_flag", profile.m_bThirdFlag);
    // Called after every read, so any other attribute on <profile> fails the build.
    a.Finish();
}

// An empty folder or a name beginning with '/' returns the name unchanged; otherwise 'art' and
// 'hero.png' give 'art/hero.png'.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || (!name.empty() && name[0] == '/'))
        return name;
    return folder + "/" + name;
}
} // namespace

// disk owns the stream and closes it on every exit, including the throws. A successful load still
// fails when conversion to standard 32-bit pixels fails or the image has no width or height.
void LoadImageFile(const std::string& path, CBitmapIO::CImage& image)
{
    CDiskFile disk(path, "rb");
    if (!disk.Get())
        throw CException("sprbuild : FAILED : Can't open the image '%s'", path.c_str());
    Engine::CStdioFile file(disk.Get());
    Engine::Graphics::CBitmap::CBitmapFile stream(file);
    if (!CBitmapIO::Load(stream, image, false, true, true) || !AnimSDK::ConvertToStandard32(image) ||
        image.m_nWidth <= 0 || image.m_nHeight <= 0)
        throw CException("sprbuild : FAILED : Can't decode the image '%s'", path.c_str());
}

void WriteSprFile(AnimSDK::CAnimFile& document, Engine::CAbstractFile& file, uint32_t spriteVersion,
                  uint32_t fileVersion)
{
    // Both version checks run before the archive exists, so a refused version leaves the file
    // untouched.
    if (spriteVersion < SprFormat::SPRITE_VERSION_CHUNKED)
        throw CException("sprbuild : FAILED : Sprite version 0x%X is below 0x%X, the oldest the writer produces",
                         spriteVersion, SprFormat::SPRITE_VERSION_CHUNKED);
    if (fileVersion > SprFormat::MAX_FILE_VERSION)
        throw CException("sprbuild : FAILED : File version 0x%X is above 0x%X, the newest the reader accepts",
                         fileVersion, SprFormat::MAX_FILE_VERSION);
    // Ids follow list order from FIRST_PROFILE_ID and overwrite whatever ids the profiles had: the
    // third profile gets FIRST_PROFILE_ID + 2.
    for (int i = 0; i < document.GetProfileCount(); ++i)
        document.GetProfile(i)->m_nID = SprFormat::FIRST_PROFILE_ID + i;

    Engine::CArchive archive(file, true);
    // The outer part is written in order: magic, file version, the builder's chunk, then the
    // sprite chunk whose version field carries spriteVersion and whose body is the document's
    // records. Each BeginChunk is closed by its EndChunk before the next opens.
    archive.WriteDWord(SprFormat::FILE_MAGIC);
    archive.WriteDWord(fileVersion);
    archive.BeginChunk(BUILDER_CHUNK_ID, BUILDER_CHUNK_VERSION);
    archive.WriteString(BUILDER_NAME);
    archive.EndChunk();
    archive.BeginChunk(SprFormat::SPR_CHUNK_ID, spriteVersion);
    document.Write(archive);
    archive.EndChunk();
}

// Children are handled one by one in document order, and a child of any other name fails.
SVersions BuildDocument(const CXMLElement& root, const std::string& folder, AnimSDK::CAnimFile& document)
{
    CAttributes rootAttributes(root);
    if (!root.GetName().EqualsText("sprlib"))
        rootAttributes.Fail("is not <sprlib>");
    SVersions versions;
    // The lower bound of sprite_version and the upper bound of file_version match WriteSprFile's
    // checks, so a description accepted here is not refused there for its versions.
    versions.m_nSpriteVersion = static_cast<uint32_t>(rootAttributes.Integer(
        "sprite_version", versions.m_nSpriteVersion, SprFormat::SPRITE_VERSION_CHUNKED, UINT32_MAX));
    versions.m_nFileVersion = static_cast<uint32_t>(
        rootAttributes.Integer("file_version", versions.m_nFileVersion, 0, SprFormat::MAX_FILE_VERSION));
    // Checked before any child, so an unknown root attribute fails before any image is loaded.
    rootAttributes.Finish();

    // Both maps point into objects the document owns, keyed by name. They grow as elements are
    // met, so a reference resolves only to a definition that came earlier.
    std::map<std::string, AnimSDK::CCompressionProfile*> profiles;
    std::map<std::string, AnimSDK::CAnimBitmap*> bitmaps;
    for (int i = 0; i < root.GetChildCount(); ++i)
    {
        const CXMLElement& child = *root.GetChild(i);
        CAttributes a(child);
        if (child.GetName().EqualsText("profile"))
        {
            // Starts from AddDefaultProfile's defaults; ReadProfile overwrites only the attributes
            // given.
            AnimSDK::CCompressionProfile* profile = document.AddDefaultProfile();
            ReadProfile(a, *profile);
            if (!profiles.emplace(profile->m_Name.GetString(), profile).second)
                a.Fail("repeats a profile name");
        }
        else if (child.GetName().EqualsText("bitmap"))
        {
            const std::string name = a.RequiredText("name");
            const std::string image = a.RequiredText("image");
            AnimSDK::CCompressionProfile* profile = nullptr;
            if (a.Has("profile"))
            {
                // Has was checked, so Text's fallback is unused here; an empty profile attribute
                // looks up the empty name.
                auto found = profiles.find(a.Text("profile", ""));
                if (found == profiles.end())
                    a.Fail("names a profile that no earlier <profile> has");
                profile = found->second;
            }
            // Checked before the image is loaded, so an unknown attribute fails without reading
            // the file.
            a.Finish();
            // Without a profile attribute the bitmap takes the document's first profile. When no
            // <profile> has come yet, a default one is created, and later <profile> elements
            // follow it in the list.
            if (!profile)
                profile = document.GetProfileCount() > 0 ? document.GetProfile(0) : document.AddDefaultProfile();
            CBitmapIO::CImage pixels;
            LoadImageFile(JoinPath(folder, image), pixels);
            // The unique_ptr owns the bitmap until AddBitmap takes it, so a duplicate name that
            // throws below frees it rather than leaving it in the document.
            std::unique_ptr<AnimSDK::CAnimBitmap> bitmap(document.CreateBitmap());
            bitmap->TakeImage(pixels);
            bitmap->SetProfile(profile);
            if (!bitmaps.emplace(name, bitmap.get()).second)
                a.Fail("repeats a bitmap name");
            document.AddBitmap(bitmap.release());
        }
        else if (child.GetName().EqualsText("sprite"))
        {
            // Owned here until AddSprite, so a failure in any frame, strip or piece frees the
            // sprite and the frames built so far.
            std::unique_ptr<AnimSDK::CAnimSprite> sprite(document.CreateSprite());
            sprite->m_Name = a.RequiredText("name").c_str();
            sprite->m_Playback.m_fFramesPerSecond = a.Float("fps", sprite->m_Playback.m_fFramesPerSecond);
            sprite->m_Playback.m_nLoopCount = a.Int("loops", sprite->m_Playback.m_nLoopCount, 0, INT32_MAX);
            sprite->m_Playback.m_bReverse = a.Bool("reverse", sprite->m_Playback.m_bReverse);
            sprite->m_Playback.m_bPingPong = a.Bool("pingpong", sprite->m_Playback.m_bPingPong);
            sprite->m_bFreePixels = a.Bool("free_pixels", sprite->m_bFreePixels);
            sprite->m_bMipmaps = a.Bool("mipmaps", sprite->m_bMipmaps);
            // Covers only the sprite's own attributes; each frame, strip and piece element is
            // checked by its own CAttributes.
            a.Finish();
            // Reads a child's required bitmap attribute and returns the earlier <bitmap> of that
            // name, failing the child otherwise.
            auto bitmapOf = [&](CAttributes& attributes) {
                auto found = bitmaps.find(attributes.RequiredText("bitmap"));
                if (found == bitmaps.end())
                    attributes.Fail("names a bitmap that no earlier <bitmap> has");
                return found->second;
            };
            for (int f = 0; f < child.GetChildCount(); ++f)
            {
                const CXMLElement& frameElement = *child.GetChild(f);
                CAttributes fa(frameElement);
                if (frameElement.GetName().EqualsText("frame"))
                {
                    // A frame's width and height must be non-negative; its pieces are added in
                    // element order.
                    AnimSDK::CAnimFrame frame(sprite.get());
                    frame.m_nWidth = fa.RequiredInt("width", 0);
                    frame.m_nHeight = fa.RequiredInt("height", 0);
                    fa.Finish();
                    for (int p = 0; p < frameElement.GetChildCount(); ++p)
                    {
                        const CXMLElement& pieceElement = *frameElement.GetChild(p);
                        CAttributes pa(pieceElement);
                        // Only <piece> may appear inside <frame>.
                        if (!pieceElement.GetName().EqualsText("piece"))
                            pa.Fail("is not <piece>");
                        AnimSDK::CAnimBitmap* bitmap = bitmapOf(pa);
                        // The order in which function arguments run is unspecified in C++, so when
                        // several rectangle attributes are missing, which one is reported is not
                        // fixed.
                        frame.m_Pieces.push_back(AnimSDK::CAnimFramePiece::Cut(
                            bitmap, pa.RequiredInt("left"), pa.RequiredInt("top"), pa.RequiredInt("right"),
                            pa.RequiredInt("bottom"), pa.Int("x", 0), pa.Int("y", 0)));
                        // Runs after Cut, so an unknown attribute on a piece still fails the
                        // build.
                        pa.Finish();
                    }
                    sprite->m_Frames.push_back(std::move(frame));
                }
                else if (frameElement.GetName().EqualsText("strip"))
                {
                    AnimSDK::CAnimBitmap* bitmap = bitmapOf(fa);
                    // Width, height and count must be at least 1, and count is capped at 65536.
                    // columns defaults to count, giving one row, and must be at least 1; left and
                    // top must be at least 0.
                    const int32_t width = fa.RequiredInt("width", 1);
                    const int32_t height = fa.RequiredInt("height", 1);
                    const int32_t count = fa.RequiredInt("count", 1, 65536);
                    const int32_t columns = fa.Int("columns", count, 1);
                    const int32_t left = fa.Int("left", 0, 0);
                    const int32_t top = fa.Int("top", 0, 0);
                    fa.Finish();
                    for (int32_t n = 0; n < count; ++n)
                    {
                        // Computed in 64 bits so left plus the column offset cannot overflow
                        // before the bounds test. Example: width and height 32, columns 4, left
                        // and top 0. Frame n=5 sits at column 1, row 1, so x=32, y=32, and the cut
                        // spans 32..64 on both axes, which must fit inside the bitmap.
                        const int64_t x = left + int64_t(n % columns) * width;
                        const int64_t y = top + int64_t(n / columns) * height;
                        // A frame passes only when x + width and y + height stay within the
                        // bitmap, so the int32_t casts below lose nothing.
                        if (x + width > bitmap->GetWidth() || y + height > bitmap->GetHeight())
                            fa.Fail("reaches outside its %dx%d bitmap", bitmap->GetWidth(), bitmap->GetHeight());
                        AnimSDK::CAnimFrame frame(sprite.get());
                        frame.m_nWidth = width;
                        frame.m_nHeight = height;
                        frame.m_Pieces.push_back(AnimSDK::CAnimFramePiece::Cut(
                            bitmap, int32_t(x), int32_t(y), int32_t(x + width), int32_t(y + height)));
                        sprite->m_Frames.push_back(std::move(frame));
                    }
                }
                else
                {
                    fa.Fail("is neither <frame> nor <strip>");
                }
            }
            document.AddSprite(sprite.release());
        }
        else
        {
            a.Fail("is not one of <profile>, <bitmap>, <sprite>");
        }
    }
    // The document always ends with at least one profile, even for a description with no children.
    if (document.GetProfileCount() == 0)
        document.AddDefaultProfile();
    return versions;
}

void BuildFile(const std::string& description, const std::string& output)
{
    // The inner block closes the description file once it is parsed, before any image is opened.
    Engine::CXMLFile xml;
    {
        CDiskFile disk(description, "rb");
        if (!disk.Get())
            throw CException("sprbuild : FAILED : Can't open the description '%s'", description.c_str());
        Engine::CStdioFile file(disk.Get());
        if (!xml.Parse(file) || !xml.GetRoot())
            throw CException("sprbuild : FAILED : Can't parse the description '%s'", description.c_str());
    }
    // Images are resolved against the description's folder: 'art/lib.xml' gives 'art', and a bare
    // 'lib.xml' gives an empty folder, so image names are used as given.
    const size_t slash = description.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : description.substr(0, slash);

    AnimSDK::CAnimFile document;
    // The document is built in full before the output is opened, so a failing description never
    // creates or truncates the output.
    const SVersions versions = BuildDocument(*xml.GetRoot(), folder, document);

    CDiskFile disk(output, "wb");
    if (!disk.Get())
        throw CException("sprbuild : FAILED : Can't create '%s'", output.c_str());
    try
    {
        Engine::CStdioFile file(disk.Get());
        WriteSprFile(document, file, versions.m_nSpriteVersion, versions.m_nFileVersion);
        // fclose writes out buffered data, so its failure is a write failure of the library.
        if (!disk.Close())
            throw CException("sprbuild : FAILED : Can't write '%s'", output.c_str());
    }
    catch (...)
    {
        // No half-written library is left behind.
        disk.Close();
        // A second Close is harmless because the stream is already null. remove then deletes the
        // output whatever the cause, and the exception is rethrown unchanged.
        remove(output.c_str());
        throw;
    }
}

} // namespace SprBuild
