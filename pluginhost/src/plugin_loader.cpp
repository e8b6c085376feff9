/*
 * Loads plug-ins in two passes: first each file becomes a module in the module table, then the
 * table is walked and each entry is called. The host record and the host functions are filled in
 * before the first entry, because an entry may fetch functions and register items at once. A
 * module that fails to load or refuses is reported and the rest carry on; only an empty file list
 * gives NoPluginFound.
 */
#include "pluginhost/plugin_loader.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_service.h"
#include "platform/module_loader.h"
#include "platform/paths.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"

namespace pluginhost {
namespace {

// Plug-ins receive this object's address, so it has static storage. Its two function pointers stay
// null until LoadPluginsFrom sets them.
PluginHost g_host = {kPluginHostVersion, nullptr, nullptr, nullptr};

int HostRegister(const char* name, const void* record) { return Register(name, record); }
void* HostGetFunc(const char* name) { return GetFunc(name); }

// The extension is the text from the last "." of the file name, compared
// byte for byte: "x.SO" and "x.so.1" do not qualify.
bool HasPluginExtension(const std::string& fileName) {
  // For "a.b.so" the last dot is at index 3 and the rest is ".so", so it qualifies; a name without
  // a dot does not.
  size_t dot = fileName.rfind('.');
  return dot != std::string::npos && fileName.compare(dot, std::string::npos, ".so") == 0;
}

std::vector<std::string> ListPluginFiles(const std::string& folder) {
  std::vector<std::string> paths;
  std::vector<platform::FolderEntry> entries;
  // A folder that cannot be listed gives an empty result, which the caller reports just like a
  // folder without plug-ins.
  if (!platform::ListFolder(folder, &entries)) return paths;
  for (const platform::FolderEntry& entry : entries) {
    // Only regular files: dlopen would wait forever on a FIFO and read a
    // device as if it were a module.
    if (!entry.isFolder && HasPluginExtension(entry.name) && platform::IsRegularFile(folder + entry.name))
      paths.push_back(folder + entry.name);
  }
  return paths;
}

void LoadModules(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::string reason;
    void* module = platform::LoadModule(path, &reason);
    if (module) {
      // The table sorts by path, so the order of the folder listing does not affect the order of
      // the entries. A file that failed never gets a row, and so no entry call.
      AddPluginModule(path, module);
      continue;
    }
    char text[1024];
    // A path too long for the buffer is cut short in the message. The loader's reason goes to
    // stderr only.
    std::snprintf(text, sizeof text, "Bransomelle could not load the following library:\n\n%s", path.c_str());
    std::fprintf(stderr, "%s\n", reason.c_str());
    platform::ShowMessage(text, "Library error");
  }
}

void EnterModules() {
  std::string refused;
  // The loop iterates over the live table, so no module may be added while an entry runs.
  for (const LoadedModule& module : PluginModules()) {
    auto entry = reinterpret_cast<PluginEntryFunc>(
        platform::FindModuleExport(module.handle, BRANSOMELLE_PLUGIN_ENTRY_NAME));
    // A missing export and an entry returning 0 are treated alike: the name joins one shared
    // message, and the module stays loaded and in the table.
    if (!entry || entry(module.handle, &g_host) == 0) refused += platform::FileNamePart(module.path) + "\n";
  }
  if (refused.empty()) return;
  platform::ShowMessage("Bransomelle could not load the following plugin:\n\n" + refused +
                            "\nPress OK to continue with limited functionality.",
                        "Plugin error");
}

}  // namespace

PluginHost* Host() { return &g_host; }

LoadResult LoadPluginsFrom(const std::string& pluginFolder) {
  g_host.version = kPluginHostVersion;
  g_host.reserved = nullptr;
  g_host.Register = &HostRegister;
  g_host.GetFunc = &HostGetFunc;
  RegisterHostFunctions();

  std::string folder = pluginFolder;
  // File names are appended directly to the folder, so it must end in a slash.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::vector<std::string> paths = ListPluginFiles(folder);
  // This counts candidate files, not loaded modules: if each of them fails to load, the result is
  // still Loaded.
  if (paths.empty()) {
    platform::ShowMessage("Bransomelle could not find any plugin. Press OK to exit Bransomelle.",
                          "Plugin error");
    return LoadResult::NoPluginFound;
  }
  LoadModules(paths);
  EnterModules();
  return LoadResult::Loaded;
}

LoadResult LoadPlugins() {
  LoadResult result = LoadPluginsFrom(program::ProgramFolder() + "plugins/");
  // Closes registration whatever the result. A direct call of LoadPluginsFrom leaves it open.
  CloseRegistration();
  return result;
}

void FreePluginModules() {
  // The handles stay in the table, so a second call without clearing it would free them again.
  // Item records live in the modules' static data, so no lookup may follow.
  for (const LoadedModule& module : PluginModules()) platform::FreeModule(module.handle);
}

}  // namespace pluginhost
