// The desktop program: the game in a window, or headless on the virtual clock.
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_main.h"
#include "app/config.h"
#include "engine/backend.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/ad_fixture.h"
#include "tiltmoss/core/run.h"

namespace {

namespace fs = std::filesystem;

// Reads the command line, finds the resource folder, sets up a backend and a runtime, starts the
// chosen app and steps it frame by frame until a limit, a signal or the backend ends the run. The
// parsed arguments drive the whole sequence: they are checked first, and a bad one ends the
// program with status 2 before a runtime exists. A signal handler shares one flag with the frame
// loop, which looks at it between frames. After the loop come the screenshot and then the suspend
// and exit events, in that order.
struct Args {
  bool headless = false;
  bool help = false;
  std::string screenshot;
  std::string profile = "android";
  std::string app = "stonebloom";
  std::string data_dir;
  std::string resources;   // empty: searched (see find_resources)
  std::string ad_fixture;  // a folder of advert records and pictures (simulator profile only)
  int frames = 0;          // stop after this many frames (0: 90 frames with a screenshot, else run on)
};

// The first text stops after "(default android):" without a newline so that the loop can append
// the profile names to that same line; the second text begins with the newline that closes it.
void usage(std::FILE* out) {
#ifdef WORDBLOCKS_VERSION
  std::fprintf(out, "wordblocks %s\n", WORDBLOCKS_VERSION);
#endif
  std::fprintf(out,
               "usage: wordblocks [options]\n"
               "  --headless          run without a window, on the virtual clock; without --screenshot\n"
               "                      or --frames it runs until it is stopped (Ctrl-C, SIGINT or SIGTERM)\n"
               "  --screenshot FILE   write a PNG of the first frames and exit (no display needed)\n"
               "  --frames N          stop after N frames\n"
               "  --profile NAME      device profile (default android):");
  for (const auto& n : engine::DeviceProfile::names()) std::fprintf(out, " %s", n.c_str());
  std::fprintf(
      out,
      "\n"
      "  --app NAME          game type (default stonebloom)\n"
      "  --data DIR          folder for documents, caches and temporary files\n"
      "                      (default ~/.local/share/wordblocks/<profile>/<app>)\n"
      "  --resources DIR     the resource folder (default: the installed one, else the\n"
      "                      source tree's this program was built from, else ./resources)\n"
      "  --ad-fixture DIR    with --profile simulator: load the advert records of DIR/ads.json,\n"
      "                      the app parameters of DIR/appparams.json and the pictures of\n"
      "                      DIR/images/ at start-up (docs/ads.md; dev/ad_fixture is shipped)\n"
      "  --help              print this and exit\n"
      "SIGINT and SIGTERM end the run cleanly: the app is suspended (its saves written) and exits.\n");
}

// Returns false for an unknown option or one whose value is missing, and main then prints the
// usage to stderr. A repeated option keeps its last value.
bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    // Takes the next argument whatever it looks like and advances i past it, so the outer loop
    // doesn't read the value as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string frames;
    if (k == "--help" || k == "-h")
      a.help = true;
    else if (k == "--headless")
      a.headless = true;
    else if (k == "--screenshot") {
      if (!value(a.screenshot)) return false;
    } else if (k == "--profile") {
      if (!value(a.profile)) return false;
    } else if (k == "--app") {
      if (!value(a.app)) return false;
    } else if (k == "--data") {
      if (!value(a.data_dir)) return false;
    } else if (k == "--resources") {
      if (!value(a.resources)) return false;
    } else if (k == "--ad-fixture") {
      if (!value(a.ad_fixture)) return false;
    } else if (k == "--frames") {
      if (!value(frames)) return false;
      // Text that isn't a number gives 0, which main treats as no limit given.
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
  // An XDG_DATA_HOME that is set but empty counts as unset. With HOME=/home/u and profile android
  // the result is /home/u/.local/share/wordblocks/android; main appends the app's name, as it also
  // does to a folder given with --data.
  std::string base = xdg && *xdg ? xdg : std::string(home ? home : "/tmp") + "/.local/share";
  return base + "/wordblocks/" + profile;
}

fs::path program_dir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link the path comes from argv[0], taken relative to the current
  // folder.
  if (ec) exe = fs::absolute(argv0, ec);
  return exe.parent_path();
}

// A resource folder is one with the apps' folders in it.
bool is_resource_folder(const fs::path& dir) {
  std::error_code ec;
  // The error_code form returns false for a missing or unreadable path instead of throwing.
  return fs::is_directory(dir / "apps", ec);
}

struct Resources {
  std::string dir;
  std::string generated;  // files the build makes (the dictionary), laid over dir; may be empty
};

// The installed folder beside the program first, then the source tree the program was built
// from (with the build folder's generated files), then ./resources.
std::optional<Resources> find_resources(const Args& args, const fs::path& exe_dir,
                                        std::vector<std::string>& looked) {
  std::string build_generated;
#ifdef WORDBLOCKS_BUILD_GENERATED
  if (fs::is_directory(WORDBLOCKS_BUILD_GENERATED)) build_generated = WORDBLOCKS_BUILD_GENERATED;
#endif
  auto take = [&](const fs::path& dir, const std::string& generated) -> std::optional<Resources> {
    fs::path abs = fs::absolute(dir).lexically_normal();
    // Recorded before the test, so that main can list the rejected folders when the search fails.
    looked.push_back(abs.string());
    if (!is_resource_folder(abs)) return std::nullopt;
    return Resources{abs.string(), generated};
  };
  // A folder named by the user is the only candidate: if it has no apps folder the search fails
  // rather than falling back to another.
  if (!args.resources.empty()) return take(args.resources, build_generated);
#ifdef WORDBLOCKS_INSTALLED_DATA
  if (auto r = take(exe_dir / WORDBLOCKS_INSTALLED_DATA, "")) return r;
#endif
#ifdef WORDBLOCKS_BUILD_RESOURCES
  if (auto r = take(WORDBLOCKS_BUILD_RESOURCES, build_generated)) return r;
#endif
  return take("resources", build_generated);
}

// A fixture folder named relatively is looked for from the current folder, then in the source
// tree the program was built from (so "dev/ad_fixture" works from anywhere).
std::string find_ad_fixture(const std::string& name) {
  std::error_code ec;
  fs::path dir = fs::absolute(name, ec).lexically_normal();
#ifdef WORDBLOCKS_SOURCE_DIR
  // The current folder wins over the source tree, and an absolute name is never redirected. When
  // neither folder exists the path under the current one is returned, and the loader's error
  // message shows it.
  if (fs::path(name).is_relative() && !fs::is_directory(dir, ec)) {
    fs::path in_source = (fs::path(WORDBLOCKS_SOURCE_DIR) / name).lexically_normal();
    if (fs::is_directory(in_source, ec)) dir = in_source;
  }
#endif
  return dir.string();
}

// A signal handler may portably write only a few kinds of object, and this type is one of them.
// The handler does nothing else; saving happens in main once the loop has ended.
volatile std::sig_atomic_t g_stop = 0;
void on_stop_signal(int) {
  g_stop = 1;
}

void install_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;  // a second signal ends the process at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, args)) {
    usage(stderr);
    return 2;
  }
  if (args.help) {
    usage(stdout);
    return 0;
  }
  auto profile = engine::DeviceProfile::named(args.profile);
  if (!profile) {
    std::fprintf(stderr, "wordblocks: unknown profile %s\n", args.profile.c_str());
    return 2;
  }
  if (!args.ad_fixture.empty() && !profile->is_simulator()) {
    std::fprintf(stderr, "wordblocks: --ad-fixture works only with --profile simulator\n");
    return 2;
  }
  std::vector<std::string> looked;
  auto found = find_resources(args, program_dir(argv[0]), looked);
  if (!found) {
    std::fprintf(stderr,
                 "wordblocks: the resource folder was not found (a folder with apps/ in it); looked in:\n");
    for (const auto& l : looked) std::fprintf(stderr, "  %s\n", l.c_str());
    std::fprintf(stderr, "pass --resources DIR to name it\n");
    return 2;
  }
  const std::string& resources = found->dir;
  std::string app_dir = resources + "/apps/" + args.app;
  if (!fs::is_directory(app_dir)) {
    std::fprintf(stderr, "wordblocks: unknown app %s; the apps in %s/apps are:", args.app.c_str(),
                 resources.c_str());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(resources + "/apps", ec))
      if (e.is_directory()) std::fprintf(stderr, " %s", e.path().filename().c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::string data = args.data_dir.empty() ? default_data_dir(args.profile) : args.data_dir;

  std::unique_ptr<engine::Backend> backend;
  if (!args.headless && args.screenshot.empty()) {
    engine::WindowOptions window;
    // The cast prevents integer division: 1080 by 1920 would otherwise give 0 instead of 0.5625.
    window.aspect = static_cast<double>(profile->pixel_width) / profile->pixel_height;
    backend = engine::make_sdl_backend(window);
    if (!backend) std::fprintf(stderr, "wordblocks: no window could be opened; running headless\n");
  }
  if (!backend) backend = engine::make_headless_backend();
  // Comes after the backend is made, so these handlers replace any that opening it may have
  // installed.
  install_stop_signals();

  std::vector<std::string> overlays{app_dir};
  if (!found->generated.empty()) overlays.push_back(found->generated);
  engine::Runtime::Options opts;
  opts.profile = *profile;
  opts.folders = engine::make_folder_roots(resources, data + "/" + args.app, overlays);
  opts.virtual_time = !backend->real_time();
  // The declaration order matters: run refers to rt, and locals are destroyed in reverse, so both
  // scopes and the run end before the runtime does.
  engine::Runtime rt(opts);
  engine::RuntimeScope rt_scope(rt);
  tiltmoss::Run run(rt);
  tiltmoss::RunScope run_scope(run);
  game::config::apply(rt);

  // The start and its start event change the same saved files: each is written once.
  std::optional<engine::WriteGroup> start_writes(std::in_place);
  game::app_main({args.app});
  // Loaded after the app's start but before the applicationStart event, so the records are in
  // place when that event is handled.
  if (!args.ad_fixture.empty()) {
    const std::string dir = find_ad_fixture(args.ad_fixture);
    tiltmoss::ad_fixture::Loaded loaded = tiltmoss::ad_fixture::load(dir);
    if (!loaded.ok) {
      std::fprintf(stderr, "wordblocks: advert fixture %s not loaded: %s\n", dir.c_str(),
                   loaded.error.c_str());
      return 2;
    }
    std::printf("wordblocks: advert fixture %s: %d records in %d lists, %d pictures (%d refused)\n",
                dir.c_str(), loaded.records, loaded.lists, loaded.images, loaded.refused);
  }
  rt.dispatch_system_event({"applicationStart", ""});
  // Closes the write group before the first frame; left alone it would stay open until main
  // returns.
  start_writes.reset();

  // --frames 30 gives 30 with or without a screenshot, --screenshot alone gives 90, and neither
  // gives 0, which means no limit.
  int max_frames = args.frames > 0 ? args.frames : (!args.screenshot.empty() ? 90 : 0);
  const auto frame = std::chrono::microseconds(1000000 / engine::kFramesPerSecond);
  auto next = std::chrono::steady_clock::now();
  while (!g_stop && backend->pump(rt)) {
    rt.step_frame();
    backend->present(rt);
    if (max_frames > 0 && rt.frame_count() >= static_cast<uint64_t>(max_frames)) break;
    // A headless run with an end runs its virtual clock flat out; one without an end keeps
    // real time, as the window does, so that its timers and requests come at their pace.
    if (!backend->real_time() && max_frames > 0) continue;
    // The deadline advances from the previous deadline, not from the present time, so work is
    // absorbed: with a 16 ms frame, 10 ms of work leaves a 6 ms sleep. After a slow frame the
    // sleeps return at once until the loop has caught up.
    next += frame;
    std::this_thread::sleep_until(next);
  }
  int status = 0;
  // Taken before the suspend event, so the picture shows the last stepped frame. A failed write
  // only sets the status, because the suspend below must still run to save.
  if (!args.screenshot.empty()) {
    if (engine::save_screenshot(rt, args.screenshot)) {
      std::printf("wordblocks: wrote %s\n", args.screenshot.c_str());
    } else {
      std::fprintf(stderr, "wordblocks: could not write %s\n", args.screenshot.c_str());
      status = 1;
    }
  }
  if (g_stop) std::fprintf(stderr, "wordblocks: stopped by a signal\n");
  // Leaving is a suspend (play time and suspend time are saved) followed by the exit.
  rt.dispatch_system_event({"applicationSuspend", ""});
  rt.dispatch_system_event({"applicationExit", ""});
  return status;
}
