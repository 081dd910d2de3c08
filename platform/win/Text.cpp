// Text output: TextOut, DrawText and text measurement.
#include <algorithm>
#include <cstring>

#include "platform/win/detail/Core.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace {

// Drops the carriage returns before a line break, so CR LF breaks a line just as a lone LF does.
std::u32string_view Trimmed(std::u32string_view s) {
    while (!s.empty() && (s.back() == U'\r'))
        s.remove_suffix(1);
    return s;
}

// Draws one line with its top-left corner at logical (x, y). underline: index of the character
// marked by a "&" prefix, or -1.
void DrawLine(DeviceContext* dc, int x, int y, std::u32string_view text, int underline,
              const RECT* clipLogical) {
    auto font = FontOf(dc);
    Clip clip = ClipOf(dc);
    // The rectangle is in logical coordinates and the clip region in surface coordinates, so the
    // origin is added before the two are intersected.
    if (clipLogical)
        clip.region =
            IntersectRegion(clip.region, Offset(*clipLogical, dc->origin.x, dc->origin.y));
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    const int width = font->width(text);
    // In OPAQUE mode the background goes down first, under the whole line, because the glyphs are
    // blended onto whatever is there.
    if (dc->bkMode == OPAQUE)
        FillRegion(clip, RECT{sx, sy, sx + width, sy + font->height()}, dc->bkColor);
    int pen = sx;
    const int baseline = sy + font->ascent();
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = font->glyph(text[i]);
        // A blank has no mask to blend, yet it still moves the pen and can be underlined.
        if (g.width > 0 && g.height > 0)
            BlendMask(clip, pen + g.left, baseline - g.top, g.width, g.height, g.alpha.data(),
                      dc->textColor);
        // The mark is one pixel high, just below the baseline, and as wide as the advance, so the
        // marks of neighbouring characters join in an underlined font.
        if (font->underline() || static_cast<int>(i) == underline)
            FillRegion(clip, RECT{pen, baseline + 1, pen + g.advance, baseline + 2}, dc->textColor);
        pen += g.advance;
    }
}

struct Line {
    std::u32string text;
    // An index into text after the prefixes were removed, not into the original string.
    int underline = -1;
};

// Removes "&" prefixes: "&&" is a literal ampersand, "&x" underlines x.
Line StripPrefix(std::u32string_view s, bool process) {
    // "Save && E&xit" becomes "Save & Exit" with underline 8, the x. When several characters are
    // marked the last one wins, and an ampersand at the very end is kept as text.
    Line line;
    for (size_t i = 0; i < s.size(); ++i) {
        if (process && s[i] == U'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != U'&')
                line.underline = static_cast<int>(line.text.size());
        }
        line.text.push_back(s[i]);
    }
    return line;
}

// Splits at newlines, then wraps each paragraph if asked to. DT_SINGLELINE overrides both and
// keeps the text whole. The result has at least one line, as empty text gives one empty line.
std::vector<Line> BreakLines(Font& font, std::u32string_view text, UINT format, int width) {
    std::vector<std::u32string_view> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        size_t start = 0;
        // Running to i == text.size() adds the last paragraph, which has no newline after it;
        // "a\n" therefore gives "a" and an empty line.
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == U'\n') {
                paragraphs.push_back(Trimmed(text.substr(start, i - start)));
                start = i + 1;
            }
    }
    const bool prefix = !(format & DT_NOPREFIX);
    std::vector<Line> lines;
    for (std::u32string_view p : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(StripPrefix(p, prefix));
            continue;
        }
        // Greedy word wrap at blanks; a word longer than the width stands on its own line.
        size_t start = 0;
        // The equality lets an empty paragraph, or the rest after a trailing blank, still produce
        // its empty line.
        while (start <= p.size()) {
            size_t end = start, lastBreak = std::u32string_view::npos;
            while (end < p.size()) {
                // The blank is noted before the width test, so a blank that itself crosses the
                // edge can be the break. With room for five equal characters, "aa bb cc" overflows
                // at the second blank and gives "aa bb" and "cc".
                if (p[end] == U' ')
                    lastBreak = end;
                // Measured without prefixes, since "&" takes no room when drawn. A break must lie
                // beyond start, so a leading blank can't yield an empty line.
                if (font.width(StripPrefix(p.substr(start, end - start + 1), prefix).text) >
                        width &&
                    lastBreak != std::u32string_view::npos && lastBreak > start)
                    break;
                ++end;
            }
            if (end < p.size() && lastBreak != std::u32string_view::npos && lastBreak > start) {
                lines.push_back(StripPrefix(p.substr(start, lastBreak - start), prefix));
                // The blank at the break belongs to neither line.
                start = lastBreak + 1;
            } else {
                lines.push_back(StripPrefix(p.substr(start), prefix));
                break;
            }
        }
    }
    return lines;
}

}  // namespace

// Keeps what a window shows in words; a window drawn outside its paints keeps the latest.
static void NotePaintedText(const DeviceContext* dc, int x, int y, std::string_view text) {
    // Once 1024 texts are kept, the oldest is dropped for each new one. Memory contexts and
    // contexts without a window record nothing.
    constexpr std::size_t kKept = 1024;
    Window* w = dc->memory ? nullptr : FromHandle(dc->hwnd);
    if (!w)
        return;
    if (w->paintedTexts.size() >= kKept)
        w->paintedTexts.erase(w->paintedTexts.begin());
    w->paintedTexts.push_back({POINT{x, y}, std::string(text)});
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !text)
        return FALSE;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    // Draws one line as it stands: ampersands stay visible and newlines don't break it.
    DrawLine(dc, x, y, DecodeText(std::string_view(text, length)), -1, nullptr);
    NotePaintedText(dc, x, y, std::string_view(text, length));
    return TRUE;
}

// Returns the height of all lines, drawn or only measured, and 0 for a bad argument. A negative
// length means that the text ends at its zero.
int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !text || !rect)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    auto font = FontOf(dc);
    const std::u32string decoded = DecodeText(std::string_view(text, length));
    std::vector<Line> lines = BreakLines(*font, decoded, format, rect->right - rect->left);
    const int lineHeight = font->height();
    const int total = lineHeight * static_cast<int>(lines.size());
    // The text is recorded as passed in, with its ampersands and before wrapping, at the
    // rectangle's corner rather than where alignment puts it. Measuring calls are left out, as
    // they show nothing.
    if (!(format & DT_CALCRECT))
        NotePaintedText(dc, rect->left, rect->top, std::string_view(text, length));
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, font->width(l.text));
        // Measuring moves only the right and bottom edges. The incoming width still decided the
        // wrapping, so it must be set before the call.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Centres the block of lines as a whole: two lines of 10 in a height of 30 start 5 below the
    // top. DT_BOTTOM, tested afterwards, wins if both are given.
    if (format & DT_VCENTER)
        y = rect->top + (rect->bottom - rect->top - total) / 2;
    if (format & DT_BOTTOM)
        y = rect->bottom - total;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    for (const Line& l : lines) {
        // Each line is aligned by its own width, and DT_RIGHT wins over DT_CENTER.
        const int w = font->width(l.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - w) / 2;
        if (format & DT_RIGHT)
            x = rect->right - w;
        DrawLine(dc, x, y, l.text, l.underline, clip);
        y += lineHeight;
    }
    return total;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!size || !text)
        return FALSE;
    auto font = FontOf(dc);
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    // Measures the text as a single line with its ampersands, matching what TextOutA draws and not
    // DrawTextA.
    size->cx = font->width(DecodeText(std::string_view(text, length)));
    size->cy = font->height();
    return TRUE;
}

// The two zeros are the internal and external leading; members after the weight are zero as well.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    if (!tm)
        return FALSE;
    auto font = FontOf(DcFromHandle(hdc));
    *tm = TEXTMETRICA{font->height(),       font->ascent(),   font->descent(), 0, 0,
                      font->averageWidth(), font->maxWidth(), font->weight()};
    return TRUE;
}
