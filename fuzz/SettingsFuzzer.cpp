// Settings file bytes through the decoder, and every record it accepts through a round trip:
// encoding it and decoding that again must give the same record, whatever the base the second
// decoding starts from (an encoded file carries every value).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "plugin/settings/SettingsFile.h"

namespace {

auto fields(const Settings& s) {
    const ToolWindowRect& r = s.toolWindowRect;
    return std::tie(s.outputFolder, s.outputFormat, s.tiffByteOrder, s.embedThumbnail,
                    s.makeSubfolders, s.toolWindowOpen, s.toolWindowCollapsed, r.left, r.top,
                    r.right, r.bottom, s.toolWindowExpandedHeight, s.thumbnailMode,
                    s.thumbnailSizeLimit, s.thumbnailSizeUnit, s.saveFormat, s.saveTiffByteOrder,
                    s.saveTiffThumbnail);
}

// A base unlike the defaults in every field, so that a value the encoder leaves out shows.
Settings otherBase() {
    Settings s;
    s.outputFolder = "C:\\elsewhere";
    s.outputFormat = 7;
    s.tiffByteOrder = 7;
    s.embedThumbnail = 7;
    s.makeSubfolders = 7;
    s.toolWindowOpen = true;
    s.toolWindowCollapsed = true;
    s.toolWindowRect = {7, 7, 7, 7};
    s.toolWindowExpandedHeight = 7;
    s.thumbnailMode = 7;
    s.thumbnailSizeLimit = 7;
    s.thumbnailSizeUnit = 7;
    s.saveFormat = 7;
    s.saveTiffByteOrder = 7;
    s.saveTiffThumbnail = 7;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    const std::optional<Settings> decoded = decodeSettings(file, Settings{});
    if (!decoded) {
        return 0;
    }
    const SettingsTimestamp written{18, 12, 2026, 19, 43, 6};
    const std::vector<std::uint8_t> encoded = encodeSettings(*decoded, written);
    const std::optional<Settings> again = decodeSettings(encoded, otherBase());
    fuzz::check(again.has_value(), "the decoder refuses what the encoder wrote");
    fuzz::check(fields(*again) == fields(*decoded), "a settings record changes in a round trip");
    fuzz::check(encodeSettings(*again, written) == encoded,
                "encoding a round-tripped record gives other bytes");
    return 0;
}
