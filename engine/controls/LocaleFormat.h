#pragma once
// The element and attribute names of the locale file ("Locale.xml"), shared by the locale manager
// that reads it and the locale builder of tools/ that writes it.

namespace Engine
{
namespace LocaleFormat
{

// Elements, from the root down.
constexpr const char* ELEMENT_LOCALES = "locales";
constexpr const char* ELEMENT_LOCALE = "locale";
constexpr const char* ELEMENT_STRINGS = "strings";
constexpr const char* ELEMENT_STRING = "string";
constexpr const char* ELEMENT_FONTS = "fonts";
constexpr const char* ELEMENT_FONT = "font";
constexpr const char* ELEMENT_CHAR = "char";
constexpr const char* ELEMENT_KERN_PAIR = "kern_pair";
// What the editing tools keep in the file; read past, never used.
constexpr const char* ELEMENT_GOOGLE_DOCS = "google_docs";
constexpr const char* ELEMENT_DOC = "doc";
constexpr const char* ELEMENT_FONTS_STRINGS = "fonts_strings";
constexpr const char* ELEMENT_FONT_STRINGS = "font_strings";
constexpr const char* ELEMENT_FONT_STRING = "font_string";
constexpr const char* ELEMENT_IMAGES = "images";
constexpr const char* ELEMENT_IMAGE = "image";
constexpr const char* ELEMENT_LAYER = "layer";

// Attributes.
constexpr const char* ATTRIBUTE_ACTIVE = "active";
constexpr const char* ATTRIBUTE_LANG = "lang";
constexpr const char* ATTRIBUTE_ID = "id";
constexpr const char* ATTRIBUTE_HEIGHT = "height";
constexpr const char* ATTRIBUTE_ASCENT = "ascent";
constexpr const char* ATTRIBUTE_SPRITE = "sprite";
// Left, top, right, bottom.
constexpr const char* ATTRIBUTE_TEXTURE_PADDING[4] = {"texture_padding_left", "texture_padding_top",
                                                      "texture_padding_right", "texture_padding_bottom"};
constexpr const char* ATTRIBUTE_LETTER_PADDING[4] = {"letter_padding_left", "letter_padding_top",
                                                     "letter_padding_right", "letter_padding_bottom"};
constexpr const char* ATTRIBUTE_SYMBOL = "symbol";
constexpr const char* ATTRIBUTE_BITMAP_OFFSET_X = "bitmap_offset_x";
constexpr const char* ATTRIBUTE_BITMAP_OFFSET_Y = "bitmap_offset_y";
constexpr const char* ATTRIBUTE_HORZ_ADVANCE = "horz_advance";
constexpr const char* ATTRIBUTE_FIRST = "first";
constexpr const char* ATTRIBUTE_SECOND = "second";
constexpr const char* ATTRIBUTE_AMOUNT = "amount";

// The string the application takes as its window title.
constexpr const char* STRING_WINDOW_TITLE = "WINDOW_TITLE";

} // namespace LocaleFormat
} // namespace Engine
