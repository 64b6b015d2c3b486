#pragma once
// The computer's audio output through Qt Multimedia: installs a sink factory
// that opens the default output device with QAudioSink.

namespace pcaudio {

void install_qt_sink();

}  // namespace pcaudio
