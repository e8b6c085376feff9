#pragma once
// The command identifiers of the main menu: the program's internal command
// bus. The keyboard dispatcher and the engine send them to the main window.

namespace ui::cmd {

constexpr int kOpenFolder = 40374;
constexpr int kOpenFiles = 40375;
constexpr int kAddFolder = 40217;
constexpr int kAddFiles = 40350;
constexpr int kLoadPlaylist = 40344;
constexpr int kSavePlaylist = 40345;
constexpr int kExit = 40215;
constexpr int kFind = 40316;
constexpr int kCut = 40357;
constexpr int kCopy = 40358;
constexpr int kPaste = 40359;
constexpr int kSort = 40186;
constexpr int kReversePlaylist = 40313;
constexpr int kRandomizePlaylist = 40314;
constexpr int kSelectAll = 40304;
constexpr int kSelectNone = 40305;
constexpr int kInvertSelection = 40306;
constexpr int kRemoveSelected = 40307;
constexpr int kCropSelected = 40308;
constexpr int kClearPlaylist = 40309;
constexpr int kRemoveMissingFiles = 40310;
constexpr int kRemoveDuplicateEntries = 40312;
constexpr int kMoveSelectedUp = 40321;
constexpr int kMoveSelectedDown = 40322;
constexpr int kPreferences = 40214;
constexpr int kTextFileLabel = 40325;  // greyed label, never sent
constexpr int kDocumentation = 40247;
constexpr int kAbout = 40222;
constexpr int kChangelog = 40212;
constexpr int kVersion = 40226;
constexpr int kOnlineLabel = 40246;  // greyed label, never sent
constexpr int kWebsite = 40245;
constexpr int kLicense = 40223;

// Commands of the playlist panel's row menu that keys send to it.
constexpr int kPlaylistPreviewArtwork = 40371;
constexpr int kPlaylistProperties = 40368;

}  // namespace ui::cmd
