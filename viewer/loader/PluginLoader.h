// Loads plug-ins and drives each through the handshake: PlugInMain, setup, handshake, table
// export and import, init. At shutdown it calls each plug-in's unload procedure and unloads it.
#pragma once

#include <string>
#include <vector>

#include "sdk/Handshake.h"

namespace viewer {

enum class PluginState {
    Running,           // initialised
    NotLoadable,       // dlopen failed or no PlugInMain
    RefusedSetup,      // PlugInMain or setup answered false
    RefusedHandshake,  // the handshake procedure answered false or was never handed over
    RefusedInit,       // export, import or init answered false
};

struct LoadedPlugin {
    std::string path;
    PluginState state = PluginState::NotLoadable;
    std::string name;     // the registered extension name, once the handshake ran
    std::string message;  // why it is not running
    ASUns32 answeredHandshakeVersion = 0;
    void* module = nullptr;
    ExtensionID extension = nullptr;
    PIHandshakeData_V0200 handshake{};
};

class PluginLoader {
  public:
    ~PluginLoader();

    // The plug-in folder of the running executable (see folderBeside).
    static std::string defaultFolder();
    // The plug-in folder for an executable in executableFolder: plug_ins beside it in a build
    // tree, ../lib/orlenta/plug_ins when installed. With neither present, the first.
    static std::string folderBeside(const std::string& executableFolder);
    // Every *.API file of folder, in name order.
    static std::vector<std::string> findPlugins(const std::string& folder);

    // Loads one plug-in and runs it up to init; the result says how far it got.
    const LoadedPlugin& load(const std::string& path);
    const std::vector<LoadedPlugin>& plugins() const { return plugins_; }

    // Calls every unload procedure and unloads the modules.
    void unloadAll();

  private:
    std::vector<LoadedPlugin> plugins_;
};

const char* describe(PluginState state);

}  // namespace viewer
