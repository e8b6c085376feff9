#pragma once
#include <string>

struct PluginHost;

namespace pluginhost {

enum class LoadResult { Loaded, NoPluginFound };

// Finds the ".so" files in pluginFolder, loads them, then calls each module's
// entry in ascending byte order of the full paths. Failures are named in
// message boxes. NoPluginFound after the "could not find any plugin" box: the
// caller ends the process with exit code 1.
LoadResult LoadPluginsFrom(const std::string& pluginFolder);
// LoadPluginsFrom(ProgramFolder() + "plugins/"), closing registration after.
LoadResult LoadPlugins();
// Frees every loaded module in table order (the registries keep their rows).
void FreePluginModules();

// The record handed to every entry.
PluginHost* Host();

}  // namespace pluginhost
