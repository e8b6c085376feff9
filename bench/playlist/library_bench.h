#pragma once
// A DJ's library in the real playlist panel: 200,000 rows of 300 files
// repeated, 1% missing paths, every column filled, read at the start from the
// automatic playlist. Prints each action with its longest time on the UI
// thread: the action and the repaint it leaves, as the event loop runs them.
#include <string>

class QWidget;

namespace bench {

// Makes its files under root; false when it could not.
bool RunLibraryBench(const std::string& root, QWidget& parent);

}  // namespace bench
