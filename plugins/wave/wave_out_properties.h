#pragma once
// The "WaveOut" audio system's settings page object, made by the host's
// preferences window. UI thread only.
#include <QPointer>

#include "pluginhost/audio_properties.h"
#include "wave/wave_out_page.h"

class WaveOutProperties final : public AudioProperties {
 public:
  WaveOutProperties() = default;
  // Destroys the page when it still exists; when the parent window went
  // first and took the page with it, nothing is touched.
  ~WaveOutProperties() override;
  WaveOutProperties(const WaveOutProperties&) = delete;
  WaveOutProperties& operator=(const WaveOutProperties&) = delete;

  // parent is a QWidget*. Creates the page as its child with the top-left
  // corner at (x, y) of its client area, keeping the page's own size, and
  // shows it; when the page is already open it only takes the focus.
  void Show(void* parent, int x, int y) override;

  // The page while it exists, else null.
  QWidget* Page() const { return page_.data(); }

 private:
  QPointer<WaveOutPage> page_;
};
