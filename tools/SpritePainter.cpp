/*
 * Turns one 'sprite' statement, already split into words, into an SSpriteStatement and paints its
 * frames into a single RGBA sheet. ParseSprite reads the name and frame size, then key=value
 * words, checking enumerated values against the name lists below and passing frame keys to
 * ParseFramesKey. Draw lays the frames out in a grid Columns wide and paints each on a fresh
 * canvas. Animate sets that frame's view and light, and PaintPicture draws picture shapes while
 * PaintPlain draws the rest. The cover, light, glow halo and label follow before the canvas is
 * copied into the sheet.
 */
#include "tools/SpritePainter.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Engine::CException;

namespace DataGen
{

using namespace Paint;

namespace
{

// Plain shapes; the names from PictureShapes are accepted as well.
const char* const SHAPES[] = {"rect",  "ellipse", "diamond", "triangle", "star",  "hex",   "cross", "ring",
                              "frame", "arrow",   "bar",     "button",   "toggle", "glyph", "ground", "heart", "square"};
const char* const SHADES[] = {"flat", "soft", "ball"};
const char* const ANIMS[] = {"turn", "pulse", "bounce", "glow", "spin", "sway", "still"};
const char* const COVERS[] = {"ice", "chain"};
const char* const POSES[] = {"left", "right", "up", "down", "happy", "idle", "idle2", "idle3", "lever", "valve"};
const char* const TOOLS[] = {"machete", "key", "raft", "bridge", "extinguisher", "torch", "stairs", "pickaxe", "bomb", "lightning", "joker"};

// Exact string match against a fixed list; an empty name matches nothing, since no list holds an
// empty entry.
template <size_t N> bool Among(const char* const (&names)[N], const std::string& name)
{
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) != std::end(names);
}

} // namespace

SSpriteStatement ParseSprite(const std::vector<std::string>& words, int line)
{
    BuildText::Arguments(words, 3, 18, line);
    if (words[0] != "sprite")
        throw CException("line %d: unknown statement '%s'", line, words[0].c_str());
    SSpriteStatement sprite;
    sprite.m_Name = words[1];
    sprite.m_nWidth = int(BuildText::Number(words[2], line, 1, 4096, "width"));
    sprite.m_nHeight = int(BuildText::Number(words[3], line, 1, 4096, "height"));
    // Words after the size must be key=value. The value is everything after the first '=', so it
    // may itself hold '='. A key given twice keeps its last value.
    for (size_t i = 4; i < words.size(); ++i)
    {
        const size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            throw CException("line %d: '%s' is no key=value", line, words[i].c_str());
        const std::string key = words[i].substr(0, equals);
        const std::string value = words[i].substr(equals + 1);
        // frames, fps, loops and free_pixels are taken by ParseFramesKey and skip the chain below.
        if (ParseFramesKey(sprite, key, value, line))
            continue;
        if (key == "shape")
            sprite.m_Shape = value;
        else if (key == "color")
            sprite.m_Colour = ParseColour(value, line);
        else if (key == "edge")
        {
            // Setting m_bEdge lets PaintPlain tell an edge that was given from the default edge
            // colour.
            sprite.m_Edge = ParseColour(value, line);
            sprite.m_bEdge = true;
        }
        else if (key == "lit")
        {
            sprite.m_Lit = ParseColour(value, line);
            sprite.m_bLit = true;
        }
        else if (key == "label")
            sprite.m_Label = value;
        else if (key == "shade" && Among(SHADES, value))
            sprite.m_Shade = value;
        else if (key == "outline")
            sprite.m_fOutline = float(BuildText::Real(value, line, "outline"));
        else if (key == "shadow")
            sprite.m_nShadow = int(BuildText::Number(value, line, 0, 1, "shadow"));
        else if (key == "anim" && Among(ANIMS, value))
            sprite.m_Anim = value;
        else if (key == "cover" && Among(COVERS, value))
            sprite.m_Cover = value;
        else if (key == "ends" && value.find_first_not_of("lrtb") == std::string::npos)
            sprite.m_Ends = value;
        else if (key == "pose" && Among(POSES, value))
            sprite.m_Pose = value;
        else if (key == "mask" && value.size() == 8 && value.find_first_not_of("01") == std::string::npos)
            sprite.m_Mask = value;
        else if (key == "tail")
            sprite.m_nTail = int(BuildText::Number(value, line, 0, 256, "tail"));
        else if (key == "piece")
            sprite.m_nPiece = int(BuildText::Number(value, line, 0, 9, "piece"));
        else if (key == "parts")
            sprite.m_nParts = int(BuildText::Number(value, line, 1, 9, "parts"));
        else if (key == "tool" && Among(TOOLS, value))
            sprite.m_Tool = value;
        else if (key == "shade" || key == "anim" || key == "cover" || key == "ends" || key == "pose" ||
                 key == "mask" || key == "tool")
            throw CException("line %d: unknown %s '%s'", line, key.c_str(), value.c_str());
        else
            throw CException("line %d: unknown key '%s'", line, key.c_str());
    }
    // The shape is checked after all keys, so it may appear anywhere in the line; it must be a
    // plain shape or one of PictureShapes.
    const std::vector<std::string>& pictures = PictureShapes();
    if (!Among(SHAPES, sprite.m_Shape) && std::find(pictures.begin(), pictures.end(), sprite.m_Shape) == pictures.end())
        throw CException("line %d: unknown shape '%s'", line, sprite.m_Shape.c_str());
    // These shapes always get four frames, one per state, whatever frames= said.
    if (sprite.m_Shape == "button" || sprite.m_Shape == "toggle" || sprite.m_Shape == "slot")
        sprite.m_nFrames = 4;
    if (sprite.m_Shape == "slot" && sprite.m_Tool.empty())
        throw CException("line %d: a slot names its tool", line);
    return sprite;
}

// Returns true when the key was one of these four and has been stored. A false return leaves the
// sprite unchanged for the caller to try other keys.
bool ParseFramesKey(SSpriteStatement& sprite, const std::string& key, const std::string& value, int line)
{
    if (key == "frames")
        sprite.m_nFrames = int(BuildText::Number(value, line, 1, 256, "frames"));
    else if (key == "fps")
        sprite.m_nFps = int(BuildText::Number(value, line, 0, 1000, "fps"));
    else if (key == "loops")
        sprite.m_nLoops = int(BuildText::Number(value, line, 0, 1000, "loops"));
    else if (key == "free_pixels")
        sprite.m_bFreePixels = BuildText::Number(value, line, 0, 1, "free_pixels") != 0;
    else
        return false;
    return true;
}

// As many frames per row as fit in 2048 pixels, at least one and no more than the frame count.
// Width 100 with 30 frames gives min(20, 30) = 20, while width 4096 gives 0, raised to 1.
int Columns(const SSpriteStatement& sprite)
{
    return std::clamp(2048 / sprite.m_nWidth, 1, sprite.m_nFrames);
}

SPicture Blank(const SSpriteStatement& sprite)
{
    const int columns = Columns(sprite);
    SPicture picture;
    picture.m_nWidth = columns * sprite.m_nWidth;
    // Rows are frames divided by columns, rounded up: 30 frames in 20 columns need 2 rows, so the
    // sheet is 2000 pixels wide and two frame heights tall. Each pixel is four bytes, all zero.
    picture.m_nHeight = (sprite.m_nFrames + columns - 1) / columns * sprite.m_nHeight;
    picture.m_Pixels.assign(size_t(picture.m_nWidth) * size_t(picture.m_nHeight) * 4, 0);
    return picture;
}

namespace
{

// The label centred on the frame, white on a dark shadow.
void DrawLabel(CCanvas& canvas, const SSpriteStatement& sprite, int shift, const CPixelText& text, const SColour& ink)
{
    if (sprite.m_Label.empty())
        return;
    std::string label = sprite.m_Label;
    // Each underscore is drawn as a space.
    std::replace(label.begin(), label.end(), '_', ' ');
    const int cell = text.CellWidth();
    // Characters, not bytes: an umlaut takes two.
    const int length = int(std::lround((text.Width(label, 1.0f) + 1.0f) / float(cell)));
    // The largest whole scale allowed by height/12 and by the width over the label's width plus 4,
    // but never below 1. Example: a 128 by 48 frame, cell 6 and 5 characters give 48/12 = 4 and
    // 128/34 = 3, so scale 3, x = (128 - 90)/2 = 19 and y = (48 - 21)/2 = 13.
    const int scale = std::max(1, std::min(sprite.m_nHeight / 12, sprite.m_nWidth / (length * cell + 4)));
    const int x = (sprite.m_nWidth - length * cell * scale) / 2 + shift;
    const int y = (sprite.m_nHeight - 7 * scale) / 2 + shift;
    // The dark copy one pixel right and down is drawn first, so the ink lies over it.
    text.Draw(canvas, label, float(x + 1), float(y + 1), float(scale), SColour{0, 0, 0});
    text.Draw(canvas, label, float(x), float(y), float(scale), ink);
}

// The shape of a plain statement over the frame, its frames turned by `turn` (a quarter turn over
// the animation) in the frame's own proportions.
Shape PlainShape(const SSpriteStatement& sprite, const CCanvas& canvas, float turn)
{
    // Coordinates are centred on the frame: x spans -hw..hw and y spans -hh..hh. px is one pixel
    // in those units, and m keeps shapes 1.5 pixels inside the edge.
    const float hw = canvas.HalfWidth(), hh = canvas.HalfHeight();
    const float px = 1.0f / canvas.Unit();
    const float m = 1.5f * px;
    const std::string& s = sprite.m_Shape;
    Shape shape;
    if (s == "ellipse")
        shape = Ellipse(0, 0, hw - m, hh - m);
    else if (s == "diamond")
        shape = Polygon({0, -hh + m, hw - m, 0, 0, hh - m, -hw + m, 0});
    else if (s == "triangle")
        shape = Polygon({0, -0.9f * hh + 2 * px, 0.9f * hw - 2 * px, 0.9f * hh - 2 * px, -0.9f * hw + 2 * px,
                         0.9f * hh - 2 * px},
                        1.5f * px);
    else if (s == "star")
    {
        std::vector<float> points;
        const float outer = std::min(hw, hh) - m;
        // Ten points 36 degrees apart starting at the top, alternating the outer radius and 0.47
        // of it, each lowered by 0.06 of the radius.
        for (int k = 0; k < 10; ++k)
        {
            const float a = -1.5707963f + float(k) * 0.62831853f;
            const float r = k % 2 ? outer * 0.47f : outer;
            points.push_back(r * std::cos(a));
            points.push_back(r * std::sin(a) + 0.06f * outer);
        }
        shape = Polygon(points, px);
    }
    else if (s == "hex")
    {
        std::vector<float> points;
        for (int k = 0; k < 6; ++k)
        {
            // Six corners 60 degrees apart starting at the top, stretched to the frame's two half
            // sizes.
            const float a = -1.5707963f + float(k) * 1.0471976f;
            points.push_back((hw - m) * std::cos(a));
            points.push_back((hh - m) * std::sin(a));
        }
        shape = Polygon(points, 0.5f * px);
    }
    else if (s == "heart")
    {
        const float r = hh - m;
        shape = Union({Circle(-0.45f * r, -0.28f * r, 0.5f * r), Circle(0.45f * r, -0.28f * r, 0.5f * r),
                       Polygon({-0.9f * r, -0.12f * r, 0.9f * r, -0.12f * r, 0, 0.98f * r}, 0.04f * r)});
    }
    else if (s == "square")
        shape = Box(0, 0, 0.84f * (hh - m), 0.84f * (hh - m), 0.28f);
    else if (s == "cross")
        shape = Union({Box(0, 0, 0.3f * hw, 0.9f * hh, 2 * px), Box(0, 0, 0.9f * hw, 0.3f * hh, 2 * px)});
    else if (s == "ring")
        shape = Difference(Ellipse(0, 0, hw - m, hh - m), Ellipse(0, 0, 0.6f * hw, 0.6f * hh));
    else if (s == "arrow")
    {
        // A pointer whose tip is the frame's top-left corner.
        const std::vector<float> tip = {1, 1, 1, 19, 6, 14.5f, 9.5f, 22, 13, 20.5f, 9.5f, 13.5f, 16, 13.5f};
        std::vector<float> points;
        // The outline lies on a 24-unit grid that fit scales to the canvas width in pixels on both
        // axes. px converts those pixels to canvas units, and subtracting hw and hh puts the
        // grid's origin at the top-left corner.
        const float fit = float(canvas.Width()) / 24.0f;
        for (size_t i = 0; i < tip.size(); i += 2)
        {
            points.push_back((tip[i] * fit) * px - hw);
            points.push_back((tip[i + 1] * fit) * px - hh);
        }
        shape = Polygon(points, 0.3f * px);
    }
    else if (s == "ground")
        shape = Box(0, hh * 2.0f / 3.0f, hw, hh / 3.0f);
    else if (s == "glyph")
        shape = [](float, float) { return 1e9f; };
    else
    {
        // Boxes: full-screen pictures keep square corners; buttons and bars are rounded.
        float r = 0;
        if (s == "button" || s == "toggle")
            r = std::min(hh * 0.5f, 9.0f * px);
        else if (s == "bar")
            r = std::min(hh, 4.0f * px);
        else if (canvas.Width() < 256 || canvas.Height() < 256)
            r = std::min(std::min(hw, hh) * 0.25f, 6.0f * px);
        shape = Box(0, 0, hw, hh, r);
    }
    // With no turn the shape itself is returned. Otherwise the sample point is rotated in
    // coordinates divided by the half sizes, so a wide frame's shape turns within the frame's
    // proportions rather than rigidly.
    if (turn == 0)
        return shape;
    const float c = std::cos(turn), sn = std::sin(turn);
    // The lambda holds copies of shape, hw, hh, c and sn, so it stays valid after this call
    // returns.
    return [=](float x, float y) {
        const float u = x / hw, v = y / hh;
        return shape((u * c + v * sn) * hw, (-u * sn + v * c) * hh);
    };
}

SStyle StyleOf(const SSpriteStatement& sprite, const SColour& colour)
{
    SStyle style;
    style.m_Colour = colour;
    // 'soft', or any other shade, keeps SStyle's own defaults; only flat and ball change them.
    if (sprite.m_Shade == "flat")
    {
        style.m_fBevel = 0;
        style.m_fGradient = 0;
    }
    else if (sprite.m_Shade == "ball")
    {
        style.m_fBevel = 0.3f;
        style.m_fBevelWidth = 4;
        style.m_fGradient = 0.45f;
        style.m_fGloss = 0.75f;
    }
    return style;
}

// A toggle's box at the left end of the frame: sunk, dark and empty while off; while on, white
// with a bold tick in a dark shade of the lit colour. The face round the box keeps its own colour.
void DrawLamp(CCanvas& canvas, const SSpriteStatement& sprite, bool on, const SColour& face)
{
    const float px = 1.0f / canvas.Unit();
    // The box side is the frame height less 12 pixels, held between 4 and 16: a 32-high frame
    // gives 16, a 14-high frame 4. Its centre sits 8 pixels plus half that size from the left
    // edge.
    const float size = float(std::max(4, std::min(sprite.m_nHeight - 12, 16))) * px;
    const float half = size * 0.5f;
    const float x = -canvas.HalfWidth() + 8 * px + half;
    const Shape box = Box(x, 0, half, half, 3 * px);
    SStyle style;
    style.m_Colour = on ? SColour{0.97f, 0.97f, 0.9f} : Shade(face, 0.25f);
    style.m_fOutline = 2;
    style.m_Edge = sprite.m_Edge;
    // A negative bevel sinks the off box, while the on box stands out.
    style.m_fBevel = on ? 0.3f : -0.45f;
    canvas.Fill(box, style);
    if (!on)
        return;
    // The tick's stroke is 14% of the box and never thinner than 1.5 pixels; its two segments meet
    // below the box's centre.
    const float w = std::max(1.5f * px, 0.14f * size);
    const Shape tick = Union({Segment(x - 0.55f * half, 0.0f, x - 0.12f * half, 0.45f * half, w),
                              Segment(x - 0.12f * half, 0.45f * half, x + 0.6f * half, -0.55f * half, w)});
    canvas.Fill(tick, Shade(sprite.m_Lit, 0.55f));
}

// A plain statement's frame: its shape lit from the top left with its edge as outline; buttons
// and toggles in their four states.
void PaintPlain(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    const bool toggle = sprite.m_Shape == "toggle";
    const bool button = sprite.m_Shape == "button" || toggle;
    // phase runs from 0 toward 1 over the frames without reaching 1.
    const float phase = float(frame) / float(sprite.m_nFrames);
    const float pi = 3.14159265f;
    // Buttons: normal, hovered (lighter), pressed (darker, sunk), disabled (grey); toggles: off,
    // off hovered, on (lit in their own colour), disabled; other plain sprites pulse and turn
    // through their frames unless their animation is named.
    const bool turning = !button && sprite.m_nFrames > 1 && sprite.m_Cover.empty() &&
                         (sprite.m_Anim.empty() || sprite.m_Anim == "turn");
    // A turning sprite brightens and darkens once per cycle, between 0.75 and 1.25.
    float light = turning ? 1.0f + 0.25f * std::sin(2.0f * pi * phase) : 1.0f;
    SColour colour = sprite.m_Colour;
    // A figure lit as a ball is edged in a darker shade of its own colour unless told otherwise.
    SColour edge = !sprite.m_bEdge && sprite.m_Shade == "ball" ? Shade(colour, 0.42f) : sprite.m_Edge;
    bool sunk = false;
    // Button frames: 1 is lighter (1.3); 2 is darker (0.7) and sunk, though a toggle's frame 2
    // keeps full light, stays raised and takes the lit colour. Frame 3 turns colour and edge into
    // the mean of their channels, so (0.9, 0.3, 0.0) becomes a 0.4 grey.
    if (button && frame == 1)
        light = 1.3f;
    if (button && frame == 2)
    {
        light = toggle ? 1.0f : 0.7f;
        sunk = !toggle;
    }
    if (toggle && frame == 2)
        colour = sprite.m_Lit;
    if (button && frame == 3)
    {
        const float grey = (colour.r + colour.g + colour.b) / 3.0f;
        colour = {grey, grey, grey};
        const float edgeGrey = (edge.r + edge.g + edge.b) / 3.0f;
        edge = {edgeGrey, edgeGrey, edgeGrey};
    }
    // The turn would reach a quarter turn only at phase 1, which no frame has; with 4 frames the
    // last is turned three quarters of a quarter turn.
    const Shape shape = PlainShape(sprite, canvas, turning ? 0.5f * pi * phase : 0.0f);
    SStyle style = StyleOf(sprite, Shade(colour, light));
    // The move hint's frames keep to the figure's own colour and its edge: no gloss.
    if (sprite.m_Anim == "glow")
        style.m_fGloss = 0;
    style.m_Edge = edge;
    // A negative outline asks for the default of 2.
    style.m_fOutline = sprite.m_fOutline >= 0 ? sprite.m_fOutline : 2.0f;
    // Button styling replaces the shade's bevel and gradient, and a sunk pressed button gets
    // negative ones.
    if (button)
    {
        style.m_fBevel = sunk ? -0.45f : 0.45f;
        style.m_fBevelWidth = 4;
        style.m_fGradient = sunk ? -0.15f : 0.3f;
    }
    // The shadow is drawn before the figure's fill.
    if (sprite.m_nShadow == 1)
        canvas.Shadow(shape);
    if (sprite.m_Shape == "frame")
    {
        // A translucent pane in a solid rim.
        SStyle pane = style;
        pane.m_fAlpha = 0.35f;
        pane.m_fOutline = 0;
        pane.m_fBevel = 0;
        canvas.Fill(shape, pane);
        // The rim is the outline width in pixels, at least 1, converted to canvas units. The
        // difference between the shape and the shape grown by -rim leaves a band of that width
        // along the outline.
        const float rim = std::max(style.m_fOutline, 1.0f) / canvas.Unit();
        SStyle border = style;
        border.m_Colour = edge;
        border.m_fOutline = 0;
        border.m_fBevelWidth = 2;
        canvas.Fill(Difference(shape, Grown(shape, -rim)), border);
    }
    else
        canvas.Fill(shape, style);
    // The lamp comes last and gets the face's current colour, so a disabled toggle's off box is a
    // shade of grey.
    if (toggle)
        DrawLamp(canvas, sprite, frame == 2, colour);
}

// The named animation of frame `frame`: the view it sets, and its light afterwards.
float Animate(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    const float pi = 3.14159265f;
    // max keeps a frame count of 0 from dividing by zero.
    const float phase = float(frame) / float(std::max(1, sprite.m_nFrames));
    // Started off the wave's peaks: no two neighbouring frames of a short animation match.
    const float wave = std::sin(2.0f * pi * (phase + 0.07f));
    // hump is 0 at the first frame and peaks halfway through. For pulse with 4 frames, wave is
    // about 0.43, 0.90, -0.43 and -0.90. That gives scales 1.034, 1.072, 0.966, 0.928 and lights
    // 1.085, 1.181, 0.915, 0.819.
    const float hump = std::sin(pi * phase);
    const std::string& anim = sprite.m_Anim;
    if (anim == "pulse")
    {
        canvas.SetView(0, 1.0f + 0.08f * wave, 0, 0);
        return 1.0f + 0.2f * wave;
    }
    if (anim == "bounce")
    {
        canvas.SetView(0, 1.0f + 0.12f * hump, 0, -0.12f * hump);
        return 1.0f + 0.18f * hump;
    }
    // spin, sway and glow change only the view and end with a light of 1. turn, still and an empty
    // anim leave the view as it was.
    if (anim == "spin")
        canvas.SetView(2.0f * pi * phase, 1, 0, 0);
    if (anim == "sway")
        canvas.SetView(0.45f * wave, 1, 0, 0);
    if (anim == "glow")
        canvas.SetView(0, 1.0f + 0.06f * hump, 0, 0);
    return 1.0f;
}

} // namespace

SPicture Draw(const SSpriteStatement& sprite, const CPixelText& text)
{
    const int columns = Columns(sprite);
    SPicture picture = Blank(sprite);
    const bool button = sprite.m_Shape == "button" || sprite.m_Shape == "toggle";
    const std::vector<std::string>& pictures = PictureShapes();
    const bool composed = std::find(pictures.begin(), pictures.end(), sprite.m_Shape) != pictures.end();
    for (int f = 0; f < sprite.m_nFrames; ++f)
    {
        // Frame f goes to column f % columns and row f / columns, so with 20 columns frame 23
        // lands at column 3, row 1.
        const int left = (f % columns) * sprite.m_nWidth;
        const int top = (f / columns) * sprite.m_nHeight;
        // A fresh canvas per frame, so one frame's view or painting never carries into the next.
        CCanvas canvas = CCanvas::Frame(sprite.m_nWidth, sprite.m_nHeight);
        const float light = Animate(canvas, sprite, f);
        if (composed)
            PaintPicture(canvas, sprite, f);
        else
            PaintPlain(canvas, sprite, f);
        if (!sprite.m_Cover.empty())
        {
            // The view is reset so the cover stays still while the figure under it moves.
            canvas.SetView(0, 1, 0, 0);
            PaintCover(canvas, sprite, f);
        }
        // Light is applied after the cover, so it brightens or darkens both.
        if (light != 1.0f)
            canvas.Light([light](float, float) { return light; });
        if (sprite.m_Anim == "glow")
        {
            const float hump = std::sin(3.14159265f * float(f) / float(sprite.m_nFrames));
            // The halo uses the edge colour and grows with the same hump that scales the glow in
            // Animate.
            canvas.Behind(sprite.m_Edge, 0.45f + 0.4f * hump, 1.5f + 1.5f * hump, 0, 0, 1);
        }
        // Only a plain button's pressed frame shifts the label by a pixel, while buttons and
        // toggles both draw it grey in frame 3.
        DrawLabel(canvas, sprite, button && sprite.m_Shape == "button" && f == 2 ? 1 : 0, text,
                  button && f == 3 ? SColour{0.6f, 0.6f, 0.6f} : SColour{1, 1, 1});
        canvas.CopyInto(picture, left, top);
    }
    return picture;
}

} // namespace DataGen
