/*
 * Ties the running host to the lifetime of one object, so code that needs HostApp::instance() must
 * run while a session exists.
 */
#include "viewer/cli/HostSession.h"

#include <cstdio>

#include "viewer/host/HostApp.h"

namespace viewer::cli {

HostSession::HostSession(const HostConfig& config, const std::vector<std::string>& pluginPaths) {
    HostApp::start(config);
    for (const std::string& path : pluginPaths) {
        loader_.load(path);
    }
    HostApp::instance().syncMenuBar();
    HostApp::instance().notify(kAVAppDidInitialize);
}

HostSession::~HostSession() {
    // Sent while the plug-ins are still loaded, since after unloadAll none is left to hear it.
    HostApp::instance().notify(kAVAppWillQuit);
    loader_.unloadAll();
    HostApp::shutdown();
}

void HostSession::reportPlugins() const {
    if (plugins().empty()) {
        std::printf("No plug-ins found.\n");
    }
    // Any state but Running prints the path, the state reached and the loader's message.
    for (const LoadedPlugin& p : plugins()) {
        if (p.state == PluginState::Running) {
            std::printf("Loaded plug-in %s from %s\n", p.name.c_str(), p.path.c_str());
        } else {
            std::printf("Plug-in %s %s: %s\n", p.path.c_str(), describe(p.state),
                        p.message.c_str());
        }
    }
}

}  // namespace viewer::cli
