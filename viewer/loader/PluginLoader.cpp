/*
 * Takes a plug-in from a module file to a running extension and, at the end, back out again. A
 * caller picks a folder, lists its modules and loads them one at a time; load appends a record to
 * plugins_ before anything can fail, then advances it through the handshake. A plug-in that stops
 * early therefore stays in the list with its state and a message. Calls into a plug-in's own
 * procedures go through step, so the host must exist while they run. unloadAll walks the same list
 * backwards and empties it.
 */
#include "viewer/loader/PluginLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "viewer/host/HostApp.h"

namespace viewer {

namespace {

// A missing callback becomes a null procedure, so callers need only one test. Proc must be the
// type the procedure really has, since the cast checks nothing.
template <typename Proc>
Proc procOf(ASCallback callback) {
    return callback == nullptr ? nullptr : reinterpret_cast<Proc>(callback->proc);
}

// Runs one step of the handshake inside the host's guard: false when the plug-in answered
// false or raised.
template <typename F>
bool step(const char* what, F&& call) {
    bool answer = false;
    // guarded tells only whether the call completed, so the plug-in's own answer comes out through
    // the captured variable.
    bool completed = HostApp::instance().guarded(what, [&] { answer = call() != 0; });
    return completed && answer;
}

std::string hexVersion(ASUns32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

}  // namespace

// After an explicit unloadAll the list is empty and this does nothing.
PluginLoader::~PluginLoader() {
    unloadAll();
}

std::string PluginLoader::defaultFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        // Without the link, the folder is taken relative to the working directory.
        return "plug_ins";
    }
    return folderBeside(exe.parent_path().string());
}

std::string PluginLoader::folderBeside(const std::string& executableFolder) {
    // A build tree keeps the plug-ins beside the executable; an installed tree keeps them
    // under lib/orlenta/ beside bin/. The build tree's folder wins, so that a build never
    // picks up an older installed plug-in.
    const std::filesystem::path exeDir(executableFolder);
    const auto built = exeDir / "plug_ins";
    const auto installed = exeDir / ".." / "lib" / "orlenta" / "plug_ins";
    std::error_code ec;
    if (!std::filesystem::is_directory(built, ec) && std::filesystem::is_directory(installed, ec)) {
        // Normalised as text: /usr/bin/../lib/orlenta/plug_ins becomes /usr/lib/orlenta/plug_ins.
        return installed.lexically_normal().string();
    }
    return built.string();
}

// A folder that cannot be opened gives an empty list. The extension is matched by case, so a file
// ending in .api is passed over.
std::vector<std::string> PluginLoader::findPlugins(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".API") {
            found.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting makes the order the same on every run.
    std::sort(found.begin(), found.end());
    return found;
}

const LoadedPlugin& PluginLoader::load(const std::string& path) {
    HostApp& app = HostApp::instance();
    plugins_.push_back(LoadedPlugin{});
    // This reference, which is also the one returned, points into the vector: another load may
    // move the record, and unloadAll destroys it.
    LoadedPlugin& p = plugins_.back();
    p.path = path;

    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL
    // keeps one plug-in's symbols from satisfying another's.
    p.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.module == nullptr) {
        p.message = dlerror();
        return p;
    }
    auto main = reinterpret_cast<PlugInMainProc>(dlsym(p.module, kPlugInMainName));
    if (main == nullptr) {
        p.message = "it has no PlugInMain";
        return p;
    }

    PIWindowsData windowsData{app.mainWindow(), reinterpret_cast<HINSTANCE>(p.module)};
    PISetupSDKProc setup = nullptr;
    ASUns32 offered = app.config().handshakeVersion;
    if (!step("PlugInMain",
              [&] { return main(offered, &p.answeredHandshakeVersion, &setup, &windowsData); }) ||
        setup == nullptr) {
        p.state = PluginState::RefusedSetup;
        p.message = "PlugInMain refused to start";
        return p;
    }

    // The host talks the version the plug-in answered.
    ASUns32 version = p.answeredHandshakeVersion;
    p.extension = app.newExtension(path);
    PISDKData_V0200 sdkData{version, p.extension, app.coreTable(), nullptr};
    if (!step("setup", [&] { return setup(version, &sdkData); })) {
        p.state = PluginState::RefusedSetup;
        p.message = "setup answered false (handshake version " + hexVersion(version) +
                    ", or a host table it needs is missing)";
        return p;
    }

    // Read only after setup has run, as setup receives sdkData to fill in. A null callback counts
    // as a refusal.
    auto handshake = procOf<PIHandshakeProc>(sdkData.handshakeCallback);
    p.handshake = PIHandshakeData_V0200{};
    p.handshake.handshakeVersion = version;
    p.handshake.appName = app.atoms().intern("Orlenta Host");
    if (handshake == nullptr ||
        !step("handshake", [&] { return handshake(version, &p.handshake); })) {
        p.state = PluginState::RefusedHandshake;
        p.message = "the handshake was refused";
        return p;
    }
    p.extension->name = p.handshake.extensionName;
    const char* name = app.atoms().text(p.handshake.extensionName);
    p.name = name != nullptr ? name : "";

    // The order matters: tables are exported before others are imported, and init comes last. Each
    // callback is optional, and the first one to refuse ends the sequence.
    for (auto [callback, what] :
         {std::pair{p.handshake.exportHFTsCallback, "export tables"},
          std::pair{p.handshake.importReplaceAndRegisterCallback, "import and register"},
          std::pair{p.handshake.initCallback, "init"}}) {
        auto proc = procOf<PIInitProc>(callback);
        if (proc != nullptr && !step(what, proc)) {
            p.state = PluginState::RefusedInit;
            p.message = std::string(what) + " answered false";
            return p;
        }
    }
    p.state = PluginState::Running;
    return p;
}

void PluginLoader::unloadAll() {
    // Last loaded goes first, so a plug-in is told to unload before those loaded ahead of it. One
    // refused at init is called too, because its earlier callbacks may already have succeeded.
    for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) {
        if (it->state == PluginState::Running || it->state == PluginState::RefusedInit) {
            if (auto unload = procOf<PIUnloadProc>(it->handshake.unloadCallback)) {
                if (HostApp::exists()) {
                    step("unload", unload);
                }
            }
        }
        // A plug-in that got as far as registering callbacks stays mapped: the host may still
        // hold its procedures.
        if (it->module != nullptr && it->state != PluginState::Running &&
            it->state != PluginState::RefusedInit) {
            dlclose(it->module);
        }
        it->module = nullptr;
    }
    plugins_.clear();
}

const char* describe(PluginState state) {
    switch (state) {
        case PluginState::Running:
            return "running";
        case PluginState::NotLoadable:
            return "could not be loaded";
        case PluginState::RefusedSetup:
            return "refused at setup";
        case PluginState::RefusedHandshake:
            return "refused the handshake";
        case PluginState::RefusedInit:
            return "refused to initialise";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

}  // namespace viewer
