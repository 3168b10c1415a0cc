// sprbuild: writes the sprite libraries (".spr") the engine reads, and shows what one holds.
//
//   sprbuild <description.xml> <output.spr>          builds a library from images and a description
//                                                     of profiles, bitmaps and sprites (the format is
//                                                     described in SprLibraryBuilder.h)
//   sprbuild --list <library.spr>                     profiles, bitmaps (decoded through the engine)
//                                                     and sprites with their frames and pieces
//   sprbuild --extract <library.spr> <index> <out.png>  bitmap <index> as the engine decodes it,
//                                                     converted to RGBA, as a PNG
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/SprLibraryBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/StdioFile.h"
#include "engine/images/BitmapIO.h"

#include "platform/kernel/Files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using Engine::CException;

namespace
{
// Prints the three command forms and returns 1, so callers can return its result directly as the
// exit status.
int Usage()
{
    fprintf(stderr, "usage: sprbuild <description.xml> <output.spr>\n"
                    "       sprbuild --list <library.spr>\n"
                    "       sprbuild --extract <library.spr> <index> <output.png>\n");
    return 1;
}

// Reads a whole library; the stream stays open for the packs.
class COpenLibrary
{
public:
    // The initializer order follows the declaration order below: m_pStream is opened first and
    // m_File then wraps it, even if it is null. The check that follows throws before anything
    // reads through a null stream.
    explicit COpenLibrary(const char* path) : m_pStream(Platform::OpenFile(path, "rb")), m_File(m_pStream)
    {
        if (!m_pStream)
            throw CException("sprbuild : FAILED : Can't open '%s'", path);
        // The file name is set before Read, and the whole document is read through a CArchive over
        // the same stream that File() later exposes.
        m_Document.SetFileName(path);
        Engine::CArchive archive(m_File, false);
        m_Document.Read(archive);
    }
    // The stream closes only here, not after reading, so that List and Extract can still load
    // bitmap images from it through File().
    ~COpenLibrary()
    {
        if (m_pStream)
            fclose(m_pStream);
    }
    // Copying is deleted because two copies would each fclose the same FILE pointer.
    COpenLibrary(const COpenLibrary&) = delete;
    COpenLibrary& operator=(const COpenLibrary&) = delete;

    AnimSDK::CAnimFile& Document() { return m_Document; }
    Engine::CAbstractFile& File() { return m_File; }

private:
    // m_pStream must stay declared before m_File, because m_File's initializer reads it.
    FILE* m_pStream;
    Engine::CStdioFile m_File;
    AnimSDK::CAnimFile m_Document;
};

// Prints one line per profile, then per bitmap, then per sprite with its frames and pieces
// indented beneath it, all from one open library.
int List(const char* path)
{
    COpenLibrary library(path);
    AnimSDK::CAnimFile& document = library.Document();
    for (int i = 0; i < document.GetProfileCount(); ++i)
    {
        const AnimSDK::CCompressionProfile& p = *document.GetProfile(i);
        printf("profile %d '%s' image %d alpha %d quality %d/%d dxt %d pvrtc4 %d format %d alpha_bits %d "
               "threshold %d dither %d/%d\n",
               p.m_nID, p.m_Name.GetString(), p.m_nImageMethod, p.m_nAlphaMethod, p.m_nImageQuality,
               p.m_nAlphaQuality, p.m_nDXTVariant, p.m_nPVRTC4Bits, p.m_nFormatCode, p.m_nAlphaBits,
               p.m_nAlphaThreshold, p.m_nColourDither, p.m_nAlphaDither);
    }
    for (int i = 0; i < document.GetBitmapCount(); ++i)
    {
        AnimSDK::CAnimBitmap& bitmap = *document.GetBitmap(i);
        // Each bitmap's image is loaded through the still-open stream before its line is printed.
        bitmap.LoadImageFromSprFile(library.File());
        printf("bitmap %d profile %d %dx%d image_pack %d alpha_pack %d\n", i,
               bitmap.GetProfile() ? bitmap.GetProfile()->m_nID : -1, bitmap.GetWidth(), bitmap.GetHeight(),
               bitmap.GetImagePackSize(), bitmap.GetAlphaPackSize());
    }
    for (int s = 0; s < document.GetSpriteCount(); ++s)
    {
        const AnimSDK::CAnimSprite& sprite = *document.GetSprite(s);
        printf("sprite '%s' frames %d fps %g loops %d reverse %d pingpong %d free_pixels %d mipmaps %d\n",
               sprite.GetName().GetString(), sprite.GetFrameCount(), double(sprite.m_Playback.m_fFramesPerSecond),
               sprite.m_Playback.m_nLoopCount, sprite.m_Playback.m_bReverse, sprite.m_Playback.m_bPingPong,
               sprite.m_bFreePixels, sprite.m_bMipmaps);
        for (int f = 0; f < sprite.GetFrameCount(); ++f)
        {
            const AnimSDK::CAnimFrame& frame = sprite.m_Frames[size_t(f)];
            printf("  frame %d %dx%d\n", f, frame.m_nWidth, frame.m_nHeight);
            for (size_t p = 0; p < frame.m_Pieces.size(); ++p)
            {
                const AnimSDK::CAnimFramePiece& piece = frame.m_Pieces[p];
                // The piece's bitmap index comes from the frame, looked up by the piece's
                // position, not from the piece itself.
                printf("    piece bitmap %d (%d,%d)-(%d,%d) at (%d,%d) transparent %d\n",
                       frame.GetPieceBitmapIndex(int(p)), piece.m_nLeft, piece.m_nTop, piece.m_nRight, piece.m_nBottom,
                       piece.m_nX, piece.m_nY, piece.m_bHasTransparency);
            }
        }
    }
    return 0;
}

int Extract(const char* path, const char* indexText, const char* output)
{
    COpenLibrary library(path);
    char* end = nullptr;
    // Only a fully numeric index is used. For "3" the lookup gets 3, while "3x" leaves end at 'x',
    // so the lookup gets -1 instead.
    const long index = strtol(indexText, &end, 10);
    AnimSDK::CAnimBitmap* bitmap = library.Document().FindBitmap(*end == 0 ? index : -1);
    if (!bitmap)
        throw CException("sprbuild : FAILED : '%s' has no bitmap '%s'", path, indexText);
    bitmap->LoadImageFromSprFile(library.File());
    CBitmapIO::CImage image;
    // The decoded image is handed from the bitmap to the local image, which is then converted to
    // 32-bit RGBA before being encoded.
    bitmap->ReleaseImageTo(image);
    if (!AnimSDK::ConvertToStandard32(image))
        throw CException("sprbuild : FAILED : Can't convert bitmap %ld to RGBA", index);
    void* block = nullptr;
    int size = 0;
    // On success, SavePNG fills block and size with the encoded bytes; the block is released with
    // free once writing has been attempted.
    if (!CBitmapIO::SavePNG(image, block, size, true, CBitmapIO::CHANNEL_COLOUR))
        throw CException("sprbuild : FAILED : Can't encode bitmap %ld as PNG", index);
    FILE* stream = Platform::OpenFile(output, "wb");
    // written is true only if the stream opened and every byte went out. fclose is still checked,
    // since buffered data can fail when it is flushed at close.
    const bool written = stream && fwrite(block, 1, size_t(size), stream) == size_t(size);
    free(block);
    // Short-circuiting means fclose runs only when the stream was opened.
    if (!stream || fclose(stream) != 0 || !written)
        throw CException("sprbuild : FAILED : Can't write '%s'", output);
    return 0;
}
} // namespace

// The command is chosen by argument count and the first argument. A lone pair of arguments is
// built only if the first does not start with '-', so an unknown option is not mistaken for a
// description file. Every CException ends as a message on stderr and exit status 1.
int main(int argc, char** argv)
{
    try
    {
        if (argc == 3 && strcmp(argv[1], "--list") == 0)
            return List(argv[2]);
        if (argc == 5 && strcmp(argv[1], "--extract") == 0)
            return Extract(argv[2], argv[3], argv[4]);
        if (argc == 3 && argv[1][0] != '-')
        {
            SprBuild::BuildFile(argv[1], argv[2]);
            return 0;
        }
        return Usage();
    }
    catch (const CException& error)
    {
        fprintf(stderr, "sprbuild: %s\n", error.GetMessage().GetString());
        return 1;
    }
}
