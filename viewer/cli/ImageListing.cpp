#include "viewer/cli/ImageListing.h"

#include <cinttypes>
#include <optional>

namespace viewer::cli {

namespace {

// A filter name as PDF writes names: a byte that is no plain character as #XX, and so are the
// number sign and the comma that joins the chain, so that one image stays one line.
std::string nameText(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c <= ' ' || c >= 0x7f || c == '#' || c == ',') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "#%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string filterText(const std::vector<std::string>& filters) {
    if (filters.empty()) {
        return "none";
    }
    std::string s;
    for (const std::string& f : filters) {
        s += (s.empty() ? "" : ",") + nameText(f);
    }
    return s;
}

std::string objectText(int number) {
    return number > 0 ? std::to_string(number) : "inline";
}

// The leading signed decimal of a panel text ("640 pix" is 640).
std::optional<long long> leadingNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const std::size_t digits = i;
    while (i < text.size() && i - digits < 18 && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    if (i == digits) {
        return std::nullopt;
    }
    return std::stoll(text.substr(0, i));
}

// The length of the well-formed UTF-8 sequence at s[i], 0 when there is none there.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        low = c == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
        high = c == 0xed ? 0x9f : 0xbf;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < n; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) {
            return 0;
        }
    }
    return n;
}

// A JSON string of the bytes; a byte that is no part of a UTF-8 character (PDF names may hold
// any) is U+FFFD, so that the output stays valid JSON.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = utf8Length(s, i); n > 0) {
            out.append(s, i, n);
            i += n - 1;
        } else {
            out += "\\ufffd";
        }
    }
    return out + "\"";
}

std::string jsonNumber(const std::string& text) {
    auto n = leadingNumber(text);
    return n ? std::to_string(*n) : "null";
}

}  // namespace

void printListingTable(std::FILE* out, const std::vector<ImageListing>& rows) {
    std::fprintf(out, "%-4s %5s %-10s %-10s %-9s %-9s %-12s %3s %-20s %6s %10s %10s\n", "page",
                 "image", "width", "height", "x-res", "y-res", "color", "bpc", "filter", "object",
                 "stored", "decoded");
    std::fprintf(out,
                 "---- ----- ---------- ---------- --------- --------- ------------ --- "
                 "-------------------- ------ ---------- ----------\n");
    for (const ImageListing& r : rows) {
        std::fprintf(
            out, "%4d %5d %-10s %-10s %-9s %-9s %-12s %3d %-20s %6s %10" PRIu64 " %10" PRIu64 "\n",
            r.page, r.image, r.widthText.c_str(), r.heightText.c_str(), r.xResolutionText.c_str(),
            r.yResolutionText.c_str(), r.colorText.c_str(), r.bitsPerComponent,
            filterText(r.filters).c_str(), objectText(r.objectNumber).c_str(), r.storedLength,
            r.decodedLength);
    }
}

void printListingJson(std::FILE* out, const std::vector<ImageListing>& rows) {
    std::fputs("[", out);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ImageListing& r = rows[i];
        std::string filters = "[";
        for (std::size_t f = 0; f < r.filters.size(); ++f) {
            filters += (f ? ", " : "") + jsonString(r.filters[f]);
        }
        filters += "]";
        std::fprintf(out,
                     "%s\n{\"page\": %d, \"image\": %d, \"width\": %s, \"height\": %s, "
                     "\"xResolution\": %s, \"yResolution\": %s, \"color\": %s, "
                     "\"bitsPerComponent\": %d, \"filters\": %s, \"object\": %s, "
                     "\"storedLength\": %" PRIu64 ", \"decodedLength\": %" PRIu64 "}",
                     i == 0 ? "" : ",", r.page, r.image, jsonNumber(r.widthText).c_str(),
                     jsonNumber(r.heightText).c_str(), jsonNumber(r.xResolutionText).c_str(),
                     jsonNumber(r.yResolutionText).c_str(), jsonString(r.colorText).c_str(),
                     r.bitsPerComponent, filters.c_str(),
                     r.objectNumber > 0 ? std::to_string(r.objectNumber).c_str() : "\"inline\"",
                     r.storedLength, r.decodedLength);
    }
    std::fputs(rows.empty() ? "]\n" : "\n]\n", out);
}

}  // namespace viewer::cli
