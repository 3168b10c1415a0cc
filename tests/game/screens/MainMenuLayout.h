/*
 * Builds every file as text. Box feeds Control, Control feeds DialogLayer, and MenuLayout joins
 * the dialog layers into one layout string. FontElement feeds MenuLocale, and MenuSprites backs
 * both sprite libraries. GLYPHS is shared: each menu font lists all of its characters, and
 * CommonLibrary gives the "glyphs" sprite one frame per character, so the two counts always match.
 * The layout's sprite names must be among those MenuLibrary defines.
 */
#pragma once
// The main menu's files as the screens' tests and the menu benchmark write them: the place file's
// layout for the place-file builder (the backdrop with a finite scene moving "back_front", clouds,
// the front layers, empty emitter layers and the six dialog layers), the locale with its fonts, and
// the sprite libraries. Header-only, without the test framework.

#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/FieldFiles.h"

#include <string>
#include <utility>
#include <vector>

namespace MenuTest
{

// Letters, digits and a few signs, each glyph 8 x 12.
const char16_t* const GLYPHS = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-!:() .";

// Writes one "<char>" element per character, in the order given, after a fixed ascent of 10. Each
// char16_t is narrowed to a single byte, which keeps GLYPHS as it is because every character in it
// is ASCII.
inline std::string FontElement(const char* id, const char* sprite, const std::u16string& characters)
{
    std::string font = std::string("<font id=\"") + id + "\" ascent=\"10\" sprite=\"" + sprite + "\">";
    for (char16_t c : characters)
        font += std::string("<char symbol=\"") + (c == u' ' ? std::string(" ") : std::string(1, char(c))) + "\"/>";
    return font + "</font>";
}

inline std::string MenuLocale(bool copyright)
{
    std::string fonts;
    for (const char* id : {"main_menu_font", "main_menu_big_font", "main_menu_big2_font", "main_menu_small_font",
                           "main_menu_player_font", "game_score_big_font"})
        fonts += FontElement(id, "glyphs", GLYPHS);
    fonts += FontElement("menu_title_font", "title", u"A");
    // The first literal is wrapped in std::string so that every later "+" appends to a string
    // rather than adding pointers. Both branches of the ternary are literals of different lengths,
    // which decay to const char*.
    return std::string("<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                       "<string id=\"MENU_WELCOME\">Hello </string>"
                       "<string id=\"MENU_WELCOME_NO_NAME\">Welcome</string>"
                       "<string id=\"MENU_CREATE_NEW_PLAYER\">New</string>"
                       "<string id=\"MENU_NAME_EMPTY\">Empty</string>"
                       "<string id=\"MENU_NAME_IN_USE\">In use</string>") +
           (copyright ? "<string id=\"COPYRIGHT\">(c) 2026</string>" : "") + "</strings><fonts>" + fonts +
           "</fonts></locale></locales>";
}

// "at=x,y size=w,h pivot=0,0".
inline std::string Box(int x, int y, int w, int h)
{
    // For example, Box(310, 210, 40, 20) gives "at=310,210 size=40,20 pivot=0,0".
    return "at=" + std::to_string(x) + "," + std::to_string(y) + " size=" + std::to_string(w) + "," +
           std::to_string(h) + " pivot=0,0";
}

// A control object of the class at (x, y) relative to the page, w x h, with an id.
inline std::string Control(const std::string& name, const char* type, int id, int x, int y, int w = 40, int h = 20,
                           const std::string& extra = "")
{
    // Each control takes up several lines: the object, then its class, id, child and visible
    // values. The extra lines are appended last and are followed directly by the next object, so
    // every extra passed here ends with its own newline.
    return "object point " + name + " " + Box(x, y, w, h) + "\nvalue class " + type + "\nvalue id " +
           std::to_string(id) + "\nvalue child true\nvalue visible true\n" + extra;
}

// A dialog layer: its root at (x, y), w x h, of the class, then the controls.
inline std::string DialogLayer(const char* layer, const char* type, int x, int y, int w, int h,
                               const std::string& controls)
{
    // The root object is named after the layer plus "_root" and uses the "dialog" sprite. Unlike
    // its controls, it carries no child value, and the controls follow it in the same layer.
    return std::string("layer ") + layer + "\nobject sprite " + layer + "_root " + Box(x, y, w, h) +
           " sprite=dialog\nvalue class " + type + "\nvalue visible true\n" + controls;
}

// The menu's layout. The scene runs frames 0 to 10 at the default 5 frames a second (1.99 s of
// playback) and moves "back_front" from (0, 0) by (10, 5) a frame.
inline std::string MenuLayout(bool clouds, bool publisherLogo)
{
    // The declare lines give the type of each value name that later "value" lines use, so they
    // come before any object.
    std::string layout = "file spr/mainmenu.spr\nsprite bg\nsprite dialog\nsprite cloud\nsprite marker\n"
                         "declare class string\ndeclare id int\ndeclare visible bool\ndeclare child bool\n"
                         "declare radio bool\ndeclare check bool\ndeclare group bool\ndeclare velocity float\n"
                         "layer back\n"
                         "object sprite back at=0,0 size=100,50 pivot=0,0 sprite=bg\n"
                         "object sprite back_front at=0,0 size=60,30 pivot=0,0 sprite=bg\n"
                         "object sprite logo at=700,10 size=30,10 pivot=0,0 sprite=marker\n"
                         "object sprite canvas at=700,30 size=32,12 pivot=0,0 sprite=marker\n";
    // The cloud layer is optional. When present, it holds one cloud with a velocity of 10.
    if (clouds)
        layout += "layer clouds\nobject sprite c1 at=100,40 size=50,20 pivot=0,0 sprite=cloud\nvalue velocity 10.0\n";
    layout += "layer front\nobject sprite player_name at=300,500 size=200,20 pivot=0,0 sprite=marker hidden\n";
    // The logo sits at a fractional position and starts hidden, like "player_name".
    if (publisherLogo)
        layout += "object sprite publisher_logo at=10.4,560.6 size=20,10 pivot=0,0 sprite=marker hidden\n";
    // The three layers after "front2" are declared with no objects.
    layout += "layer front2\nobject sprite f2 at=700,60 size=34,14 pivot=0,0 sprite=marker\n"
              "layer hole_particles\nlayer zelt_back\nlayer zelt_front\n";
    // Ids only need to be distinct within one dialog. For example, 1001 is "play" here but
    // "cancel", "new" and "close" in other dialogs.
    layout += DialogLayer("mainmenu_dlg", "CMainMenuDlg", 300, 200, 200, 150,
                          Control("play", "CPuzzleButton", 1001, 310, 210) +
                              Control("options", "CPuzzleButton", 1002, 310, 235) +
                              Control("wallpapers", "CPuzzleButton", 1003, 310, 260) +
                              Control("players", "CPuzzleButton", 1004, 310, 285) +
                              Control("quit", "CPuzzleButton", 1005, 310, 310) +
                              Control("progress", "CPuzzleStatic", 1006, 400, 210, 80, 20));
    layout += DialogLayer("editname_dlg", "CEditNameDlg", 250, 150, 300, 200,
                          Control("cancel", "CPuzzleButton", 1001, 260, 300) +
                              Control("ok", "CPuzzleButton", 1002, 320, 300) +
                              Control("name", "CPuzzleEdit", 1003, 260, 200, 200, 20) +
                              Control("caption", "CPuzzleStatic", 1010, 260, 160, 100, 20));
    layout += DialogLayer("continue_dlg", "CContinueMenuDlg", 250, 150, 300, 200,
                          Control("new", "CPuzzleButton", 1001, 260, 300) +
                              Control("continue", "CPuzzleButton", 1002, 320, 300) +
                              Control("back", "CPuzzleButton", 1003, 380, 300) +
                              Control("caption", "CPuzzleStatic", 1010, 260, 160, 100, 20) +
                              Control("score", "CPuzzleStatic", 1011, 260, 200, 100, 20) +
                              Control("level", "CPuzzleStatic", 1012, 260, 230, 100, 20));
    layout += DialogLayer("options_dlg", "COptionsDlg", 250, 150, 300, 200,
                          Control("full", "CPuzzleButton", 1003, 260, 160, 20, 20, "value check true\n") +
                              Control("colour", "CPuzzleButton", 1004, 260, 190, 20, 20, "value check true\n") +
                              Control("music", "CPuzzleVolumeSlider", 1020, 300, 220, 106, 8) +
                              Control("sound", "CPuzzleVolumeSlider", 1021, 300, 240, 106, 8) +
                              Control("close", "CPuzzleButton", 1001, 260, 300) +
                              Control("ok", "CPuzzleButton", 1002, 320, 300) +
                              Control("caption", "CPuzzleStatic", 1010, 400, 160, 100, 20));
    std::string radios;
    // This builds six radio buttons with ids 1100 to 1105, spaced 30 apart. For example, i = 5
    // gives id 1105 at x 410. Only "w0" also carries "group true".
    for (int i = 0; i < 6; ++i)
        radios += Control(std::string("w").append(std::to_string(i)), "CPuzzleButton", 1100 + i, 260 + 30 * i, 170, 20, 20,
                          i == 0 ? "value radio true\nvalue group true\n" : "value radio true\n");
    // The radio controls come before "close", "preview", "set" and a caption that is 10 high and
    // also carries "group true".
    layout += DialogLayer("rules_dlg", "CRulesDlg", 250, 150, 300, 200,
                          radios + Control("close", "CPuzzleButton", 1002, 260, 300) +
                              Control("preview", "CPuzzleButton", 1020, 320, 300) +
                              Control("set", "CPuzzleButton", 1021, 380, 300) +
                              Control("caption", "CPuzzleStatic", 1010, 260, 160, 100, 10, "value group true\n"));
    layout += DialogLayer("players_dlg", "CPlayersDlg", 250, 150, 300, 200,
                          Control("list", "CPlayersList", 1004, 260, 160, 200, 100) +
                              Control("new", "CPuzzleButton", 1006, 260, 300) +
                              Control("delete", "CPuzzleButton", 1002, 320, 300) +
                              Control("close", "CPuzzleButton", 1001, 380, 300));
    // The scene comes after every layer, so "back_front" has already been declared when the
    // animation names it.
    layout += "scene main 0 10\nsubscene a\nanimate back_front Position linear 0:0,0 10:100,50\n";
    return layout;
}

// A sprite library: each sprite's frames of the given size cut from the top-left corner of one
// 256 x 160 picture of a colour gradient.
inline std::string MenuSprites(const std::vector<BoardTest::SSpriteSpec>& sprites)
{
    // Each pixel's colour comes from its own x and y, with the third channel fixed at 90. Sprites
    // cut at different sizes therefore share the same top-left pixels.
    return BoardTest::PieceLibrary(sprites, 256, 160, [](int x, int y) { return SprTest::RGBA(x, y, 90); });
}

// "spr/common.spr": the fonts' glyphs and the cursor.
inline std::string CommonLibrary()
{
    // GLYPHS has 69 characters: 26 capitals, 26 small letters, 10 digits and 7 signs including the
    // space. So "glyphs" gets 69 frames of 8 x 12.
    return MenuSprites({{"glyphs", int(std::u16string(GLYPHS).size()), 8, 12}, {"cursor", 1, 8, 8}});
}

// "spr/mainmenu.spr".
inline std::string MenuLibrary()
{
    // "wallpapers" is the only sprite with several frames, six in all. Each of them is 80 x 60.
    return MenuSprites({{"bg", 1, 100, 50},
                        {"dialog", 1, 200, 150},
                        {"cloud", 1, 50, 20},
                        {"marker", 1, 4, 4},
                        {"title", 1, 8, 8},
                        {"wallpapers", 6, 80, 60},
                        {"slider", 1, 6, 8},
                        {"slider2", 1, 6, 8},
                        {"publisher_logo", 1, 20, 10}});
}

// The menu's tuning values.
inline std::vector<std::pair<const char*, float>> MenuSettings()
{
    // The names are settings keys. The fixture inserts each one as a float before any menu is
    // made.
    return {{"mainmenu_appear_duration", 0.5f},
            {"mainmenu_disappear_start_time", 0.2f},
            {"mainmenu_disappear_duration", 0.5f},
            {"mainmenu_dialog_appear_bg_alpha", 0.6f},
            {"mainmenu_dialog_appear_bg_alpha_duration", 0.3f}};
}

} // namespace MenuTest
