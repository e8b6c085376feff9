#pragma once
// The factories behind the plug-in's item records. Each may be called from
// several threads at once (for different objects).
#include "pluginhost/plugin_host.h"

namespace gen {

// For exactly "MP3" a source bound to no file (it delivers nothing); null
// for any other type name.
PcmSource* CreatePcmSourceByType(const char* type);
// The file factories return an opened object, or null when the path fails
// the file-name filter (the file is then not touched) or opening fails.
PcmSource* CreatePcmSourceFromFile(const char* path);
FileTagger* CreateTagger(const char* path);
AttachedPicture* CreateAttachedPicture(const char* path);

extern const PcmSourceFactory kPcmSourceFactory;
extern const TaggerFactory kTaggerFactory;
extern const AttachedPictureFactory kAttachedPictureFactory;

}  // namespace gen
