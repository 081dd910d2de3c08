// Fonts rasterised with FreeType from faces that fontconfig finds. The faces of the Windows
// dialogs ("MS Sans Serif", "Arial") map to Liberation Sans, which has Arial's metrics.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinGdi.h"

namespace winsys {

struct Glyph {
    int advance = 0;  // pixels to the next glyph's origin
    int left = 0;     // bitmap offset from the origin
    int top = 0;      // bitmap top above the baseline
    int width = 0;
    int height = 0;
    std::vector<BYTE> alpha;
};

// The face the dialogs, menus, captions and message boxes are drawn in: "MS Sans Serif" of
// 11 pixels (8 points), of the weight given.
LOGFONTA DialogLogFont(LONG weight);

class Font {
  public:
    static std::shared_ptr<Font> Create(const LOGFONTA& logFont);
    ~Font();

    // Metrics and glyphs load the face on first use.
    int ascent();
    int descent();
    int height();
    int averageWidth();
    int maxWidth();
    int weight() const { return weight_; }
    bool underline() const { return underline_; }
    const Glyph& glyph(char32_t c);
    int width(std::u32string_view text);

  private:
    Font() = default;
    void load();
    LOGFONTA description_{};
    bool loaded_ = false;
    void* face_ = nullptr;  // FT_Face
    int ascent_ = 0, descent_ = 0, averageWidth_ = 0, maxWidth_ = 0, weight_ = FW_NORMAL;
    bool underline_ = false;
    std::map<char32_t, Glyph> cache_;
};

// Text of the "A" interfaces: UTF-8 where it is valid, else one character per byte.
std::u32string DecodeText(std::string_view text);
// The font file a face name and weight resolve to (fontconfig, with fallbacks).
std::string FontFileFor(const std::string& face, bool bold, bool italic);

}  // namespace winsys
