/*
 * Queues typed text, Backspace and Return as SDL raises the events, and hands the queue over when
 * take is called. The mutex guards g_keys and g_active, which watch shares with the callers. Keys
 * are queued only between start and stop, and only while set_active has switched g_active on.
 */
#include "engine/text_field_window.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace engine::text_field_window {

namespace {

std::mutex g_mutex;
std::vector<Key> g_keys;
bool g_active = false;
bool g_watching = false;

// SDL may call this from the thread that pushes the event: only queue here.
int watch(void*, SDL_Event* e) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_active) return 0;
  if (e->type == SDL_TEXTINPUT) {
    g_keys.push_back({Key::Text, e->text.text});
  } else if (e->type == SDL_KEYDOWN) {
    SDL_Keycode k = e->key.keysym.sym;
    if (k == SDLK_BACKSPACE)
      g_keys.push_back({Key::Backspace, ""});
    else if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
      g_keys.push_back({Key::Return, ""});
  }
  // SDL ignores an event watch's result, so the event still reaches the normal queue.
  return 0;
}

}  // namespace

bool start() {
  if (g_watching) return true;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_AddEventWatch(watch, nullptr);
  SDL_StopTextInput();
  g_watching = true;
  return true;
}

void stop() {
  if (!g_watching) return;
  SDL_DelEventWatch(watch, nullptr);
  SDL_StopTextInput();
  g_watching = false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_keys.clear();
  g_active = false;
}

void set_active(bool on) {
  {
    // Released before the SDL calls: an event raised there on this thread would make watch lock
    // the same non-recursive mutex again.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_active = on;
  }
  if (!g_watching) return;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

std::vector<Key> take() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<Key> out;
  out.swap(g_keys);
  return out;
}

}  // namespace engine::text_field_window
