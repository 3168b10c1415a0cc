#pragma once
// The sprite library and layout header of the game dialogs' tests and benchmark, written by our
// own writers. Header-only.
//
// The library: "back" one 40 x 30 frame; "one" and "four" with one and four 4 x 4 frames, frame f
// showing only the pixel column f, so that the quad drawn from a frame tells which frame it was;
// "thumb" one 6 x 8 frame; "spot" one 4 x 4 frame cut from the picture of "back", so that sprites
// of the two bitmaps take turns on two textures.

#include "tests/animsdk/SprTestSupport.h"

namespace DialogTest
{

inline SprTest::Bytes DialogLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* strip =
        SprTest::AddBitmap(document, SprTest::MakeImage(4, 4, [](int, int) { return SprTest::RGBA(90, 60, 30); }), profile);
    for (int count : {1, 4})
    {
        std::vector<AnimSDK::CAnimFramePiece> pieces;
        for (int frame = 0; frame < count; ++frame)
            pieces.push_back(SprTest::Piece(strip, frame, 0, frame + 1, 4, frame, 0));
        AnimSDK::CAnimSprite* sprite = SprTest::AddSprite(document, count == 1 ? "one" : "four", pieces);
        for (AnimSDK::CAnimFrame& frame : sprite->m_Frames)
            frame.m_nWidth = 4;
    }
    AnimSDK::CAnimBitmap* back =
        SprTest::AddBitmap(document, SprTest::MakeImage(40, 30, [](int, int) { return SprTest::RGBA(5, 6, 7); }), profile);
    SprTest::AddSprite(document, "back", {SprTest::Piece(back, 0, 0, 40, 30)});
    SprTest::AddSprite(document, "spot", {SprTest::Piece(back, 0, 0, 4, 4)});
    AnimSDK::CAnimBitmap* thumb =
        SprTest::AddBitmap(document, SprTest::MakeImage(6, 8, [](int, int) { return SprTest::RGBA(200, 0, 0); }), profile);
    SprTest::AddSprite(document, "thumb", {SprTest::Piece(thumb, 0, 0, 6, 8)});
    return SprTest::WriteLibrary(document);
}

// The place-file builder's statements that bind the library and declare the properties the
// builder and the controls read.
inline const char* LayoutHeader()
{
    return "file spr/screens.spr\nsprite back\nsprite one\nsprite four\nsprite thumb\nsprite spot\n"
           "declare class string\ndeclare id int\ndeclare text string\ndeclare visible bool\n"
           "declare child bool\ndeclare disabled bool\ndeclare radio bool\ndeclare check bool\n"
           "declare checked bool\ndeclare top bool\ndeclare bottom bool\ndeclare left bool\n"
           "declare right bool\ndeclare middle bool\ndeclare wordwrap bool\n";
}

} // namespace DialogTest
