// The desktop program: the game in a window, or headless on the virtual clock.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/app_main.h"
#include "app/config.h"
#include "engine/backend.h"
#include "engine/runtime.h"
#include "tiltmoss/core/run.h"

namespace {

struct Args {
  bool headless = false;
  std::string screenshot;
  std::string profile = "android";
  std::string app = "stonebloom";
  std::string data_dir;
  std::string resources = "resources";
  int frames = 0;  // headless: stop after this many frames (0: 90 frames with a screenshot, else run on)
};

void usage() {
  std::fprintf(stderr,
               "usage: wordblocks [--headless] [--screenshot FILE] [--profile NAME] [--app NAME]\n"
               "                  [--data DIR] [--resources DIR] [--frames N]\n");
}

bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string frames;
    if (k == "--headless") a.headless = true;
    else if (k == "--screenshot") { if (!value(a.screenshot)) return false; }
    else if (k == "--profile") { if (!value(a.profile)) return false; }
    else if (k == "--app") { if (!value(a.app)) return false; }
    else if (k == "--data") { if (!value(a.data_dir)) return false; }
    else if (k == "--resources") { if (!value(a.resources)) return false; }
    else if (k == "--frames") {
      if (!value(frames)) return false;
      a.frames = std::atoi(frames.c_str());
    } else {
      return false;
    }
  }
  return true;
}

std::string default_data_dir(const std::string& profile) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base = xdg && *xdg ? xdg : std::string(home ? home : "/tmp") + "/.local/share";
  return base + "/wordblocks/" + profile;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, args)) {
    usage();
    return 2;
  }
  auto profile = engine::DeviceProfile::named(args.profile);
  if (!profile) {
    std::fprintf(stderr, "wordblocks: unknown profile %s\n", args.profile.c_str());
    return 2;
  }
  std::string resources = std::filesystem::absolute(args.resources).string();
  std::string app_dir = resources + "/apps/" + args.app;
  if (!std::filesystem::is_directory(app_dir)) {
    std::fprintf(stderr, "wordblocks: unknown app %s\n", args.app.c_str());
    return 2;
  }
  std::string data = args.data_dir.empty() ? default_data_dir(args.profile) : args.data_dir;

  std::unique_ptr<engine::Backend> backend;
  if (!args.headless && args.screenshot.empty()) {
    backend = engine::make_sdl_backend({});
    if (!backend) std::fprintf(stderr, "wordblocks: no window could be opened; running headless\n");
  }
  if (!backend) backend = engine::make_headless_backend();

  engine::Runtime::Options opts;
  opts.profile = *profile;
  opts.folders = engine::make_folder_roots(resources, data + "/" + args.app, {app_dir});
  opts.virtual_time = !backend->real_time();
  engine::Runtime rt(opts);
  engine::RuntimeScope rt_scope(rt);
  tiltmoss::Run run(rt);
  tiltmoss::RunScope run_scope(run);
  game::config::apply(rt);

  game::app_main({args.app});
  rt.dispatch_system_event({"applicationStart", ""});

  int max_frames = args.frames > 0 ? args.frames : (!args.screenshot.empty() ? 90 : 0);
  const auto frame = std::chrono::microseconds(1000000 / engine::kFramesPerSecond);
  auto next = std::chrono::steady_clock::now();
  while (backend->pump(rt)) {
    rt.step_frame();
    backend->present(rt);
    if (max_frames > 0 && rt.frame_count() >= static_cast<uint64_t>(max_frames)) break;
    if (!backend->real_time()) {
      if (max_frames == 0 && args.headless) continue;  // headless with no end: run on
      continue;
    }
    next += frame;
    std::this_thread::sleep_until(next);
  }
  rt.dispatch_system_event({"applicationExit", ""});
  if (!args.screenshot.empty()) {
    if (!engine::save_screenshot(rt, args.screenshot)) {
      std::fprintf(stderr, "wordblocks: could not write %s\n", args.screenshot.c_str());
      return 1;
    }
    std::printf("wordblocks: wrote %s\n", args.screenshot.c_str());
  }
  return 0;
}
