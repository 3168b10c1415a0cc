// Reads the input as a sprite library (".spr") into an AnimSDK document, then decodes the packs of
// its first bitmaps from the same bytes and asks the document what the render queue asks. Bad
// input may only throw Engine::CException; whatever was read (also before a throw) must hold
// together: pieces point at bitmaps of the document or at none, frame indices stay in range,
// decoded pixels are as long as they claim, and every bitmap has a profile.

#include "FuzzImageChecks.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "animsdk/AnimFile.h"

#include <cmath>
#include <vector>

using Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    Engine::CMemoryFile file(input.empty() ? nullptr : input.data(), static_cast<int>(input.size()));
    AnimSDK::CAnimFile document;
    document.SetFileName("fuzz.spr");
    try
    {
        Engine::CArchive archive(file, false);
        document.Read(archive);
    }
    catch (const Engine::CException&)
    {
    }

    for (int i = 0; i < document.GetBitmapCount(); ++i)
    {
        AnimSDK::CAnimBitmap& bitmap = *document.GetBitmap(i);
        Check(bitmap.GetProfile() != nullptr);
        Check(bitmap.GetIndex() == i);
        if (i >= 4)
            continue;
        try
        {
            bitmap.LoadImageFromSprFile(file);
            const CBitmapIO::CImage& image = bitmap.GetImage();
            Check(AnimSDK::ImageDataBytes(image) <= image.m_nPixelBytes);
            Fuzz::Touch(image);
        }
        catch (const Engine::CException&)
        {
        }
    }

    for (int s = 0; s < document.GetSpriteCount(); ++s)
    {
        const AnimSDK::CAnimSprite& sprite = *document.GetSprite(s);
        const int frames = sprite.GetFrameCount();
        for (double time : {0.0, 0.37, -2.5, 1e12, std::nan("")})
        {
            const int index = sprite.m_Playback.GetFrameIndex(time, frames);
            Check(index >= -1 && index < (frames > 0 ? frames : 0));
        }
        for (const AnimSDK::CAnimFrame& frame : sprite.m_Frames)
        {
            for (size_t p = 0; p < frame.m_Pieces.size(); ++p)
            {
                const int index = frame.GetPieceBitmapIndex(static_cast<int>(p));
                Check(index >= -1 && index < document.GetBitmapCount());
                Check((index < 0) == (frame.m_Pieces[p].m_pBitmap == nullptr));
                float u0, v0, u1, v1;
                frame.m_Pieces[p].GetTexCoords(u0, v0, u1, v1);
            }
        }
    }
    return 0;
}
