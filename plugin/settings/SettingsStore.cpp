#include "plugin/settings/SettingsStore.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/mfc/TemporaryFile.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinUser.h"
#include "plugin/settings/Settings.h"
#include "plugin/settings/SettingsFile.h"

namespace {

// Far more than any settings file holds; a bigger file is not ours.
constexpr std::uintmax_t kMaxSettingsFileSize = 1 << 20;

std::string appDataFolder() {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return path;
}

std::string orlentaFolder() {
    std::string base = appDataFolder();
    return base.empty() ? base : base + "\\Orlenta";
}

SettingsTimestamp now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
    return {u16(local.tm_mday), u16(local.tm_mon + 1), u16(local.tm_year + 1900),
            u16(local.tm_hour), u16(local.tm_min),     u16(local.tm_sec)};
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    auto size = std::filesystem::file_size(ToNativePath(path), ec);
    if (ec || size > kMaxSettingsFileSize) {
        return false;
    }
    std::ifstream in(ToNativePath(path), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

}  // namespace

std::string settingsFilePath() {
    std::string folder = orlentaFolder();
    return folder.empty() ? folder : folder + "\\Orlenta.dat";
}

void placeToolWindowDefault() {
    ToolWindowRect& r = settings().toolWindowRect;
    if (r.left != 0 && r.top != 0 && r.right != 0 && r.bottom != 0) {
        return;
    }
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    r = {desktop.right - 225, 50, desktop.right - 25, 250};
}

void loadSettings() {
    std::vector<std::uint8_t> bytes;
    std::string path = settingsFilePath();
    if (!path.empty() && readFile(path, bytes)) {
        if (auto stored = decodeSettings(bytes, settings())) {
            settings() = *stored;
            return;
        }
    }
    placeToolWindowDefault();
}

void saveSettings() {
    std::string folder = orlentaFolder();
    if (folder.empty()) {
        return;
    }
    CreateDirectoryA(folder.c_str(), nullptr);  // usually exists already
    const std::vector<std::uint8_t> bytes = encodeSettings(settings(), now());
    // Written as a new file of its own, created exclusively (so a link planted in the folder is
    // never followed), and put in its place only when complete: a failed write keeps the old
    // settings. The settings are not one of the run's files.
    try {
        CTemporaryFile file(false);
        file.Create(folder + "\\Orlenta.dat");
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.CloseIntoPlace();
    } catch (const CFileException&) {
        // Quitting goes on; the previous file, if any, stays as it was.
    }
}
