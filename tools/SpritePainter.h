#pragma once
// The sprite painter of the data generator: parses a "sprite" statement (the keys are listed in
// DataGenerator.h) and draws its frames on the painter's canvas (Canvas.h): each shape anti-aliased
// and lit from the top left, on request with a gloss, an outline and a drop shadow. The composed
// pictures (figures, tools, obstacles, the walker, statues, scenery) are put together from the
// same shapes (SpritePictures.cpp).

#include "tools/Canvas.h"

#include <string>
#include <vector>

namespace DataGen
{

using Paint::SColour;
using Paint::SPicture;

struct SSpriteStatement
{
    std::string m_Name;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 1;
    std::string m_Shape = "rect";
    SColour m_Colour = {1, 1, 1};
    SColour m_Edge = {0.1f, 0.1f, 0.1f};
    bool m_bEdge = false;
    // A toggle's face while it is on; the second colour of a composed picture.
    SColour m_Lit = {0.2f, 0.65f, 0.35f};
    bool m_bLit = false;
    std::string m_Label;
    int m_nFps = 10;
    int m_nLoops = 0;
    // The texture upload may free the decoded pixels; a sprite the game renders into a bitmap
    // (the wallpapers) keeps them.
    bool m_bFreePixels = true;
    // Lighting: "flat", "soft" (the default) or "ball" (with a gloss).
    std::string m_Shade = "soft";
    // Outline width in pixels (-1: the shape's own default) and the drop shadow (-1: default).
    float m_fOutline = -1;
    int m_nShadow = -1;
    // How frames after the first differ (empty: the shape's own way).
    std::string m_Anim;
    // A cover over the picture ("ice", "chain") and the sides a path or a bubble piece opens to.
    std::string m_Cover;
    std::string m_Ends;
    // The rows below a speech bubble's body that its tail takes (its bottom pieces).
    int m_nTail = 0;
    // The walker's pose, and which of a set a picture is (a relic's piece, a cloud's puffs).
    std::string m_Pose;
    int m_nPiece = 0;
    // The pieces a whole relic is made of (a relic's piece is one of them).
    int m_nParts = 3;
    // The tool a slot of the heads-up display holds.
    std::string m_Tool;
    // A field border's neighbours: digit k set when neighbour k (left, top left, top, top right,
    // right, bottom right, bottom, bottom left) belongs to the field.
    std::string m_Mask;
};

SSpriteStatement ParseSprite(const std::vector<std::string>& words, int line);
// The keys every drawn picture takes (frames, fps, loops, free_pixels) into the statement; false
// for another key.
bool ParseFramesKey(SSpriteStatement& sprite, const std::string& key, const std::string& value, int line);

// Frames a row of the sprite's picture holds, and the clear picture of all its frames.
int Columns(const SSpriteStatement& sprite);
SPicture Blank(const SSpriteStatement& sprite);

// The frames side by side, the label in the project's pixel font.
SPicture Draw(const SSpriteStatement& sprite, const Paint::CPixelText& text);

// The shapes of the composed pictures (SpritePictures.cpp), and the painting of one frame of them.
const std::vector<std::string>& PictureShapes();
void PaintPicture(Paint::CCanvas& canvas, const SSpriteStatement& sprite, int frame);
// Paints the statement's cover over what the frame shows.
void PaintCover(Paint::CCanvas& canvas, const SSpriteStatement& sprite, int frame);

} // namespace DataGen
