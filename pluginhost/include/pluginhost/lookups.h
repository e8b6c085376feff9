#pragma once
// Plug-in objects by item name. Each returns a new object that the caller
// owns and destroys with delete (through the object's own first slot), or
// null when no record serves the request. Records are tried in the item
// registry's order; the first object that is not null wins.

class PcmSource;
class FileTagger;
class AttachedPicture;
class AudioStreamer;
class AudioProperties;
class PitchShift;

PcmSource* NewPcmSource(const char* path);                         // "pcmsrc", factory 1
FileTagger* GetCreateFileTagger(const char* path);                 // "tagger"
AttachedPicture* NewAttachedPicture(const char* path);             // "apic"
AudioStreamer* NewAudioStreamer(const char* audioSystemName);      // "audio_streamer:" + name
AudioProperties* NewAudioProperties(const char* audioSystemName);  // "audio_properties:" + name
PitchShift* NewPitchShift();                                       // "pitch_shift:SoundTouch"
