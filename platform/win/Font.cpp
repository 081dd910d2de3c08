/*
 * Turns a LOGFONTA into text measurements and glyph bitmaps, with Fontconfig finding the font file
 * and FreeType opening and rendering it. A font starts as a bare description; the first request
 * for a metric or glyph goes through load(), which opens the face, scales it by the Windows height
 * rules and fills in the metrics. Rendered glyphs stay in the font's own cache, and text widths
 * are sums of their advances. If no face can be opened, fixed metrics keep layout working.
 * DecodeText turns bytes into the code points that the measuring methods take.
 */
#include "platform/win/detail/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/win/Desktop.h"

namespace winsys {

namespace {

// Raised on a font's first use, before the open is tried, so a font that ends up on the fixed
// metrics counts too.
int g_facesOpened = 0;

FT_Library Library() {
    // Initialised on the first call only. A failure is remembered as null, which load() checks
    // before it opens a face.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Face names the program's resources use, and what stands in for them here.
std::string SubstituteFace(const std::string& face) {
    const std::string f = Lower(face);
    // An empty name gets the sans face as well. A name on none of these lists is returned in its
    // original spelling for Fontconfig to match.
    if (f.empty() || f == "ms sans serif" || f == "ms shell dlg" || f == "arial" ||
        f == "helvetica" || f == "system" || f == "tahoma" || f == "ms shell dlg 2")
        return "Liberation Sans";
    if (f == "times new roman" || f == "ms serif")
        return "Liberation Serif";
    if (f == "courier new" || f == "courier")
        return "Liberation Mono";
    return face;
}

}  // namespace

std::string FontFileFor(const std::string& face, bool bold, bool italic) {
    static std::map<std::string, std::string> cache;
    const std::string family = SubstituteFace(face);
    // The key uses the substituted family, so Arial and Tahoma share entries: bold italic gives
    // "Liberation Sans|bi", plain gives "Liberation Sans|".
    const std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::string file;
    static const bool ready = [] {
        if (!FcInit())
            return false;
        // Fontconfig keeps its configuration until told to let go of it.
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (ready) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // FcFontMatch expects both substitutions to have been applied to the pattern first.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* path = nullptr;
        // The path belongs to the match pattern, so it is copied into the string before that
        // pattern is destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    // Reached when Fontconfig did not start or gave no file. If this path does not exist either,
    // FT_New_Face fails and load() uses its fixed metrics.
    if (file.empty())
        file = bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
                    : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    cache[key] = file;
    return file;
}

std::shared_ptr<Font> Font::Create(const LOGFONTA& lf) {
    std::shared_ptr<Font> font(new Font());
    font->description_ = lf;
    font->weight_ = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    font->underline_ = lf.lfUnderline != 0;
    return font;
}

// Finding and opening a face is most of what making a font costs, and many fonts are made for
// windows that are never painted or measured: that waits for the first use.
void Font::load() {
    if (loaded_)
        return;
    // Set before the work, because measuring the alphabet below goes through glyph(), which calls
    // load() again; otherwise the two would call each other without end.
    loaded_ = true;
    ++g_facesOpened;
    const LOGFONTA& lf = description_;
    Font* font = this;
    // The extra zero byte ends the name even when it fills all LF_FACESIZE bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    const bool bold = lf.lfWeight >= 600;
    FT_Face ftFace = nullptr;
    if (Library() && FT_New_Face(Library(), FontFileFor(face, bold, lf.lfItalic != 0).c_str(), 0,
                                 &ftFace) == 0) {
        font->face_ = ftFace;
        // Windows sizes: a positive height is the cell (ascent + descent of the OS/2 "win"
        // metrics), a negative one the em; a non-zero width is the average character width.
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
        const double units = ftFace->units_per_EM;
        const double winAscent = os2 ? os2->usWinAscent : ftFace->ascender;
        const double winDescent = os2 ? os2->usWinDescent : -ftFace->descender;
        const double avgChar = (os2 && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : units / 2;
        LONG height = lf.lfHeight == 0 ? 13 : lf.lfHeight;
        // With 2048 units, ascent 1854 and descent 434, a height of 13 gives an em of 13 * 2048 /
        // 2288, about 11.64 pixels; a height of -11 gives an em of 11.
        double em = height < 0 ? -height : height * units / (winAscent + winDescent);
        // "MS Sans Serif" was a narrower face than the Arial-metric one standing in for it;
        // condensing it keeps texts laid out for it inside their controls.
        const std::string asked = Lower(face);
        const double narrowing = (asked == "ms sans serif" || asked == "ms shell dlg") ? 0.92 : 1.0;
        double emX = lf.lfWidth > 0 ? lf.lfWidth * units / avgChar : em * narrowing;
        // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel. Adding 0.5 rounds
        // to the nearest step: 11.636 becomes 745.
        FT_Set_Char_Size(ftFace, static_cast<FT_F26Dot6>(emX * 64 + 0.5),
                         static_cast<FT_F26Dot6>(em * 64 + 0.5), 72, 72);
        // The small subtraction keeps floating-point noise from pushing a whole number such as
        // 10.000001 up to 11.
        font->ascent_ = static_cast<int>(std::ceil(winAscent * em / units - 0.01));
        font->descent_ = static_cast<int>(std::ceil(winDescent * em / units - 0.01));
        // Rounding both parts up can overshoot the requested cell: 10.53 and 2.47 become 11 and 3,
        // so for a height of 13 the descent is cut to 2.
        if (height > 0 && font->ascent_ + font->descent_ != height)
            font->descent_ = std::max(0, static_cast<int>(height) - font->ascent_);
        // The average width as Windows reports it for dialog units: that of the alphabet.
        static const char32_t alphabet[] = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The 52 letters divided by 26 give twice the average, and adding 1 before halving rounds
        // it: 320 / 26 is 12, then 13 / 2 is 6. The face must already have its size here.
        font->averageWidth_ = (font->width(alphabet) / 26 + 1) / 2;
        font->maxWidth_ = static_cast<int>(std::ceil(ftFace->max_advance_width * emX / units));
    } else {
        // No font on this machine: text takes room but draws nothing.
        font->ascent_ = 10;
        font->descent_ = 3;
        font->averageWidth_ = 6;
        font->maxWidth_ = 12;
    }
}

Font::~Font() {
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
}

int Font::ascent() {
    load();
    return ascent_;
}
int Font::descent() {
    load();
    return descent_;
}
int Font::height() {
    load();
    return ascent_ + descent_;
}
int Font::averageWidth() {
    load();
    return averageWidth_;
}
int Font::maxWidth() {
    load();
    return maxWidth_;
}

// Renders a character once and answers later requests from the cache; a failed render is cached as
// well and not tried again.
const Glyph& Font::glyph(char32_t c) {
    load();
    auto it = cache_.find(c);
    if (it != cache_.end())
        return it->second;
    Glyph g;
    if (FT_Face face = static_cast<FT_Face>(face_)) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            // Advances come in 1/64 pixel, and adding 32 rounds to the nearest: 456 gives 7, 480
            // gives 8.
            g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
            g.left = face->glyph->bitmap_left;
            g.top = face->glyph->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.height = static_cast<int>(bm.rows);
            g.alpha.resize(static_cast<size_t>(g.width) * g.height);
            // FreeType's rows lie pitch bytes apart, which may be more than the width, so they are
            // packed one by one.
            for (int y = 0; y < g.height; ++y)
                std::memcpy(&g.alpha[static_cast<size_t>(y) * g.width],
                            bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, g.width);
        }
    } else {
        g.advance = averageWidth_;
    }
    return cache_.emplace(c, std::move(g)).first->second;
}

int Font::width(std::u32string_view text) {
    int w = 0;
    for (char32_t c : text)
        w += glyph(c).advance;
    return w;
}

// Reads the text as UTF-8, and if any sequence is malformed reads the whole of it again as one
// character per byte. So C3 A9 gives U+00E9, and so does a lone E9.
std::u32string DecodeText(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    bool valid = true;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow: C3 shifted right by 5 is 6, so one.
        // A continuation byte in this place gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A multi-byte sequence must end inside the text; for a single byte the bound is one
        // larger, so the last character passes.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            valid = false;
            break;
        }
        // Keeps only the lead byte's payload: for C3 the mask is 1F, leaving 3, and the loop then
        // makes (3 << 6) | 29 hex, which is E9.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid)
            break;
        out.push_back(cp);
        i += extra + 1;
    }
    if (valid)
        return out;
    // Characters already decoded are dropped, so one result never mixes the two readings.
    out.clear();
    for (unsigned char c : text)
        out.push_back(c);
    return out;
}

LOGFONTA DialogLogFont(LONG weight) {
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfWeight = weight;
    // This name makes load() use the sans face condensed to 0.92 of its width.
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return lf;
}

}  // namespace winsys

int desktop::FontFacesOpened() {
    return winsys::g_facesOpened;
}
