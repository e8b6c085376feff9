/*
 * Turns an item name into a new plug-in object by asking the matching registry records one after
 * another. The public functions differ in the name they look for, the record type they read and
 * the arguments they pass on; FirstObject does the walk for all of them. Those that take a path
 * answer null for a null path before any plug-in code runs.
 */
#include "pluginhost/lookups.h"

#include <string>

#include "pluginhost/plugin_host.h"
#include "pluginhost/registries.h"

namespace {

// Walks the item registry in its order and returns the first object that a
// record of exactly this name makes.
template <typename Record, typename Object, typename Make>
Object* FirstObject(const std::string& itemName, Make make) {
  for (const pluginhost::PluginItem& item : pluginhost::PluginItems()) {
    if (item.name != itemName) continue;
    // Records carry no type tag, so this cast rests on the item name alone: Record must be the
    // struct that plugin_host.h pairs with that name.
    const Record* record = static_cast<const Record*>(item.record);
    // A null object means the record declined, and the walk goes on. With two "tagger" records,
    // the second is asked only when the first returns null.
    if (Object* object = make(*record)) return object;
  }
  return nullptr;
}

// A null name leaves the bare prefix, such as "audio_streamer:", because building a std::string
// from null is undefined.
std::string Suffixed(const char* prefix, const char* name) {
  return std::string(prefix) + (name ? name : "");
}

}  // namespace

PcmSource* NewPcmSource(const char* path) {
  if (!path) return nullptr;
  return FirstObject<PcmSourceFactory, PcmSource>("pcmsrc", [path](const PcmSourceFactory& f) {
    // A record may leave its factory pointer null; that counts as declining, so later records
    // still get their turn.
    return f.CreateFromFile ? f.CreateFromFile(path) : nullptr;
  });
}

FileTagger* GetCreateFileTagger(const char* path) {
  if (!path) return nullptr;
  return FirstObject<TaggerFactory, FileTagger>(
      "tagger", [path](const TaggerFactory& f) { return f.Create ? f.Create(path) : nullptr; });
}

AttachedPicture* NewAttachedPicture(const char* path) {
  if (!path) return nullptr;
  return FirstObject<AttachedPictureFactory, AttachedPicture>(
      "apic", [path](const AttachedPictureFactory& f) { return f.Create ? f.Create(path) : nullptr; });
}

AudioStreamer* NewAudioStreamer(const char* audioSystemName) {
  return FirstObject<AudioStreamerFactory, AudioStreamer>(
      Suffixed("audio_streamer:", audioSystemName),
      [](const AudioStreamerFactory& f) { return f.Create ? f.Create() : nullptr; });
}

AudioProperties* NewAudioProperties(const char* audioSystemName) {
  return FirstObject<AudioPropertiesFactory, AudioProperties>(
      Suffixed("audio_properties:", audioSystemName),
      [](const AudioPropertiesFactory& f) { return f.Create ? f.Create() : nullptr; });
}

PitchShift* NewPitchShift() {
  return FirstObject<PitchShiftFactory, PitchShift>(
      "pitch_shift:SoundTouch", [](const PitchShiftFactory& f) { return f.Create ? f.Create() : nullptr; });
}
