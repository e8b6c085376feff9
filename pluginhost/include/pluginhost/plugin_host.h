#pragma once
// The contract between the executable and its plug-ins. Nothing else is linked
// between them: the host finds each module's one export, hands it a
// PluginHost, and the plug-in registers item records (arrays of factory
// functions in its static data). From then on the host creates objects
// through those factories and calls them only through their virtual tables.
//
// Object interfaces are C++ abstract classes with exactly one table of
// virtual operations and no data members; the order of the operations in that
// table is part of the contract, including operations nobody calls. Slot 0 is
// the virtual destructor: the host destroys an object only with `delete`
// through that slot, so the module that made the object also frees it. With
// g++ (the Itanium C++ ABI) a virtual destructor occupies the first two
// entries of the table (complete and deleting destructor); every deliverable
// must therefore be built by the same compiler family.
#include <cstdint>

#include "pluginhost/attached_picture.h"
#include "pluginhost/audio_device.h"
#include "pluginhost/audio_properties.h"
#include "pluginhost/audio_streamer.h"
#include "pluginhost/file_tagger.h"
#include "pluginhost/heap_buf.h"
#include "pluginhost/pcm_source.h"
#include "pluginhost/pitch_shift.h"
#include "pluginhost/render_callback.h"

constexpr int32_t kPluginHostVersion = 101;

// Handed to every entry; one instance in the host's static storage, valid for
// the whole run.
struct PluginHost {
  int32_t version;  // always kPluginHostVersion
  void* reserved;   // always null; the host never writes it
  // Files an item record under a copy of name; 0 when name or record is null.
  // Only meaningful during the entry call.
  int (*Register)(const char* name, const void* record);
  // The host function (or object) registered under exactly this name, or null.
  void* (*GetFunc)(const char* name);
};

// The one export of every plug-in. Called once per module on the main thread
// during start-up, after every module was loaded and before any other thread
// exists. Returns 1 after registering its items, 0 to refuse (registering
// nothing).
extern "C" typedef int (*PluginEntryFunc)(void* module, PluginHost* host);
#define BRANSOMELLE_PLUGIN_ENTRY_NAME "bransomelle_plugin_entry"

// Item records. The host keys each record by its address, never copies or
// writes it; it must stay valid while the module is loaded. The kind of a
// record is inferred from its item name alone.

// "pcmsrc"
struct PcmSourceFactory {
  PcmSource* (*CreateByType)(const char* typeName);  // an unopened source, or null
  PcmSource* (*CreateFromFile)(const char* path);    // an opened source, or null
};
// "tagger"
struct TaggerFactory {
  FileTagger* (*Create)(const char* path);
};
// "apic"
struct AttachedPictureFactory {
  AttachedPicture* (*Create)(const char* path);
};
// "audio_streamer:" + audio system name
struct AudioStreamerFactory {
  AudioStreamer* (*Create)();
};
// "audio_device:" + audio system name (the host only lists these names)
struct AudioDeviceFactory {
  AudioDevice* (*Create)();
};
// "audio_properties:" + audio system name
struct AudioPropertiesFactory {
  AudioProperties* (*Create)();
};
// "pitch_shift:" + engine name
struct PitchShiftFactory {
  PitchShift* (*Create)();
};

// Host functions, fetched by exact name through PluginHost::GetFunc. Each runs
// on its caller's thread; the integer ones read the settings file at every
// call (section "preferences"), so callers fetch a value once per object.
// Registered in this order:
#define HOST_FN_GET_HARDWARE_SAMPLE_RATE "GetHardwareSampleRate"  // double (): 0.0 without a streamer
#define HOST_FN_GET_CLIENT_SETTINGS_PATH \
  "GetClientSettingsPath"                                     // const char* (): settings folder ending in "/"
#define HOST_FN_GET_CREATE_FILE_TAGGER "GetCreateFileTagger"  // FileTagger* (const char* path)
#define HOST_FN_GET_INI_FILE "GetIniFile"                     // the host's IniFile object itself (opaque)
#define HOST_FN_GET_RESAMPLER_SINC "GetResamplerSinc"         // int (): "resampler_sinc", default 64
#define HOST_FN_GET_DISK_READ_MODE "GetDiskReadMode"          // int (): "read_mode", default 2
#define HOST_FN_GET_DISK_READ_BUFFER_SIZE "GetDiskReadBufferSize"  // int (): "read_buffer", default 262144
#define HOST_FN_GET_DISK_READ_BUFFERS "GetDiskReadBuffers"         // int (): "read_buffers", default 3

typedef double (*GetHardwareSampleRateFunc)();
typedef const char* (*GetClientSettingsPathFunc)();
typedef FileTagger* (*GetCreateFileTaggerFunc)(const char* path);
typedef int (*GetResamplerSincFunc)();
typedef int (*GetDiskReadModeFunc)();
typedef int (*GetDiskReadBufferSizeFunc)();
typedef int (*GetDiskReadBuffersFunc)();
