// The clipboard's rules and global memory blocks, under the dummy driver (whose clipboard SDL
// keeps in the process); the round trip through an X server is in XvfbTest.cpp.
#include "tests/platform/windows/UiTestSupport.h"

#include "platform/kernel/Kernel.h"

#include <cstring>

namespace PlatformTest
{
namespace
{
class ClipboardTest : public CDummyVideoTest
{
};

HGLOBAL Block(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

TEST_F(ClipboardTest, UnicodeTextWinsAndEitherFormIsReadBack)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // open already
    ASSERT_TRUE(EmptyClipboard());
    const char16_t wide[] = u"gr\u00fc\u00df";
    // An "ANSI" copy that says something else: the Unicode text is the one kept.
    const char narrow[] = "other";
    SetClipboardData(CF_UNICODETEXT, Block(wide, sizeof(wide)));
    SetClipboardData(CF_TEXT, Block(narrow, sizeof(narrow)));
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // not open
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE unicode = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(unicode, nullptr);
    EXPECT_EQ(GlobalSize(unicode), sizeof(wide));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(unicode))), wide);
    GlobalUnlock(unicode);
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "gr\xC3\xBC\xC3\x9F");
    GlobalUnlock(ansi);
    EXPECT_EQ(GlobalFree(ansi), ansi); // the clipboard's block, not the caller's
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(ClipboardTest, TextWithoutTerminatorAndMalformedBytesStayInTheirBlock)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // No terminator: the block's end ends the text. A stray byte becomes U+FFFD.
    const char bytes[] = {'a', '\xFF', 'b'};
    EXPECT_NE(SetClipboardData(CF_TEXT, Block(bytes, sizeof(bytes))), nullptr);
    HANDLE unicode = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(unicode, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(unicode))), u"a\uFFFDb");
    GlobalUnlock(unicode);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr); // no delayed rendering
    EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(0x77)), nullptr);
    EXPECT_EQ(SetClipboardData(8, Block("x", 2)), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, Block("x", 2)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
}

TEST_F(ClipboardTest, GlobalBlocksCountLocksAndRefuseBadHandles)
{
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<const void*>(bytes), block); // movable: the handle is not the address
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalSize(block), 16u);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
}
}
}
