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

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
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
