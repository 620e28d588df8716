// Audio by id: music "audio/m_<id>.mp3" and sound effects "audio/s_<id>.mp3", under the
// player's switches (app values "Settings.Music" and "Settings.Sound", 0 = off, read at every
// play). One music stream; effects on channels 2..32.
#pragma once

#include <string>
#include <vector>

namespace tiltmoss::mgr_audio {

// No music, no effects listed; on the Apple store the audio mixes with other apps' audio.
void init();

// loops: how many passes; absent (or 0) for ever.
void playMusic(const std::string& id, int loops = 0);
void stopMusic();
void pauseMusic();
void resumeMusic();

void playSound(const std::string& id);
void stopSound();
void pauseSound();
void resumeSound();

void stopAudio();
void pauseAudio();
void resumeAudio();

// Android's short event sounds, by sound file path; loading stops at the first missing path.
void preloadEventSounds(const std::vector<std::string>& paths);

// Module state, for the screens and tests.
int music_channel();  // -1 when none
const std::string& music_id();
const std::vector<int>& sound_channels();

}  // namespace tiltmoss::mgr_audio
