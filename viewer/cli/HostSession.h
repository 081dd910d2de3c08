// One run of the host application: start the host, load the plug-ins, announce that start-up
// is complete; at the end announce the quit, unload the plug-ins and stop the host.
#pragma once

#include <string>
#include <vector>

#include "viewer/host/HostConfig.h"
#include "viewer/loader/PluginLoader.h"

namespace viewer::cli {

class HostSession {
  public:
    HostSession(const HostConfig& config, const std::vector<std::string>& pluginPaths);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    const std::vector<LoadedPlugin>& plugins() const { return loader_.plugins(); }
    // Prints one line per plug-in: loaded, or how far it got and why.
    void reportPlugins() const;

  private:
    PluginLoader loader_;
};

}  // namespace viewer::cli
