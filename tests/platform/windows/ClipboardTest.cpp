/*
 * Tests check GetClipboard and SetClipboard against the plain Win32 clipboard calls that another
 * program would use. Text is put in or read back directly as CF_UNICODETEXT or CF_TEXT and
 * compared with the UTF-8 that the functions take and give. Other cases cover text stopping at its
 * first zero, blocks without a terminating zero (read directly with textInBlock) and a clipboard
 * holding no text. A clipboard held open by another window is also covered. Each test rewrites the
 * clipboard before it reads it, so the order of the tests does not matter.
 */
#include "framework/core/util/SystemUtils.h"
#include "platform/windows/GlobalText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using yarlo::util::GetClipboard;
using yarlo::util::SetClipboard;

namespace {

// Puts one format on the clipboard with the plain Win32 calls, as another program would.
bool putRaw(UINT format, const void* data, std::size_t size) {
    // SetClipboardData takes movable global memory, which must be locked to get an address to copy
    // into.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return false;
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    // EmptyClipboard drops every earlier format, so only this one is on offer.
    EmptyClipboard();
    // On success the clipboard owns the memory, so it is freed here only when SetClipboardData
    // fails.
    const bool put = SetClipboardData(format, memory) != nullptr;
    if (!put)
        GlobalFree(memory);
    CloseClipboard();
    return put;
}

bool putRawText(const std::wstring& text) {
    // size + 1 includes the terminating zero wchar_t.
    return putRaw(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// The marker strings equal no test text, so a failed open or a missing format shows up in the
// comparison.
std::wstring readRawText() {
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<not opened>";
    if (HANDLE handle = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* data = static_cast<const wchar_t*>(GlobalLock(handle))) {
            // Copying stops at the first zero.
            text = data;
            GlobalUnlock(handle);
        }
    } else {
        text = L"<no text>";
    }
    CloseClipboard();
    return text;
}

struct Text {
    const char* what;
    std::string utf8;
    std::wstring utf16;
};

// Each entry holds the same text as UTF-8 bytes and as UTF-16. The character outside the basic
// plane takes four bytes in UTF-8 and a surrogate pair in UTF-16.
const Text kTexts[] = {
    {"ascii", "View 1: cockpit", L"View 1: cockpit"},
    {"latin", "Gr\xc3\xbc\xc3\x9f" "e, caf\xc3\xa9", L"Gr\u00fc\u00dfe, caf\u00e9"},
    {"greek and cyrillic", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xd0\x9c\xd0\xb8\xd1\x80",
     L"\u03a9\u03bc\u03ad\u03b3\u03b1 \u041c\u0438\u0440"},
    {"cjk", "\xe6\x9d\xb1\xe4\xba\xac \xe7\xa9\xba\xe6\xb8\xaf", L"\u6771\u4eac \u7a7a\u6e2f"},
    {"outside the basic plane", "fly \xf0\x9f\x9b\xab!", L"fly \U0001F6EB!"},
    {"empty", "", L""},
};

TEST(ClipboardTest, TextArrivesIntactFromAndIntoTheUnicodeClipboard) {
    for (const auto& text : kTexts) {
        SCOPED_TRACE(text.what);
        ASSERT_TRUE(putRawText(text.utf16));
        EXPECT_EQ(GetClipboard(), text.utf8);

        // Other text goes on first, so the next read sees only what SetClipboard wrote.
        ASSERT_TRUE(putRawText(L"something else"));
        SetClipboard(text.utf8);
        EXPECT_EQ(readRawText(), text.utf16);
        EXPECT_EQ(GetClipboard(), text.utf8);
    }
}

TEST(ClipboardTest, AnsiTextOfAnotherProgramArrivesAsUtf8) {
    // "café" in the ANSI code page that the clipboard converts from.
    char ansi[8] = {};
    const wchar_t wide[] = L"caf\u00e9";
    // Length -1 converts up to and including the terminating zero, so ansi ends in zero.
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr), 0);
    // Only CF_TEXT is put, and the clipboard derives the Unicode text from it, which GetClipboard
    // must return as UTF-8.
    ASSERT_TRUE(putRaw(CF_TEXT, ansi, std::strlen(ansi) + 1));
    EXPECT_EQ(GetClipboard(), "caf\xc3\xa9");
}

TEST(ClipboardTest, TextEndsAtItsFirstZero) {
    const wchar_t text[] = L"ab\0cd";
    // sizeof text is 6 wchar_t, the zero after "cd" included.
    ASSERT_TRUE(putRaw(CF_UNICODETEXT, text, sizeof text));
    EXPECT_EQ(GetClipboard(), "ab");
}

TEST(ClipboardTest, TextOfABlockWithoutATerminatingZeroEndsWithTheBlock) {
    // The desktop clipboard here terminates every text block it hands out, so the block reader that
    // GetClipboard uses is given such blocks directly. Blocks of every length up to 40 characters lie
    // side by side on the heap, all of them text; for some lengths the next block starts right where one
    // ends, so reading on would find more text.
    std::vector<HGLOBAL> blocks;
    // 40 lengths times 4 copies gives 160 blocks.
    for (std::size_t length = 1; length <= 40; ++length)
        for (int copy = 0; copy < 4; ++copy) {
            // Each block holds exactly length characters, with no room for a zero.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length * sizeof(wchar_t));
            ASSERT_NE(block, nullptr);
            auto* text = static_cast<wchar_t*>(GlobalLock(block));
            for (std::size_t i = 0; i < length; ++i)
                text[i] = static_cast<wchar_t>(L'a' + i % 26);
            GlobalUnlock(block);
            blocks.push_back(block);
        }
    for (HGLOBAL block : blocks) {
        // The expected length comes from GlobalSize, the size textInBlock can know, not from the
        // size that was asked for.
        const std::size_t length = GlobalSize(block) / sizeof(wchar_t);
        const void* locked = GlobalLock(block);
        const std::wstring_view text = yarlo::win::textInBlock(block, locked);
        EXPECT_EQ(text.size(), length);
        EXPECT_EQ(text.substr(0, 1), L"a");
        GlobalUnlock(block);
        GlobalFree(block);
    }
    // A null block with a null pointer gives empty text.
    EXPECT_TRUE(yarlo::win::textInBlock(nullptr, nullptr).empty());
}

TEST(ClipboardTest, NoTextGivesEmptyText) {
    // The clipboard gets a bitmap only, with no text format.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    CloseClipboard();
    EXPECT_EQ(GetClipboard(), "");

    // An emptied clipboard offers no formats at all.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(GetClipboard(), "");
}

TEST(ClipboardTest, ClipboardHeldOpenElsewhereGivesEmptyTextAndIsLeftAlone) {
    ASSERT_TRUE(putRawText(L"kept"));
    // Both events reset manually and start unset. opened tells the test that the holder has the
    // clipboard, and release lets the holder close it.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        // Another program's window holds the clipboard open.
        HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const bool open = window && OpenClipboard(window);
        SetEvent(opened);
        WaitForSingleObject(release, INFINITE);
        if (open)
            CloseClipboard();
        if (window)
            DestroyWindow(window);
    });
    WaitForSingleObject(opened, INFINITE);
    // The clipboard cannot be opened here, so GetClipboard returns empty.
    EXPECT_EQ(GetClipboard(), "");
    // SetClipboard cannot open it either, and the final read shows "kept" still in place.
    SetClipboard("replaced");
    SetEvent(release);
    holder.join();
    CloseHandle(opened);
    CloseHandle(release);
    EXPECT_EQ(GetClipboard(), "kept");
}

}  // namespace
