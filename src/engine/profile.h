// The device the program runs as. Every platform branch of the framework reads these facts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DeviceProfile {
  std::string name;              // profile name: "android", "ios", "amazon", "tablet", "simulator", ...
  std::string platform;          // "android", "ios", or "linux" for the desktop simulator
  std::string platform_version;  // "13", "17.2", ...
  std::string environment;       // "simulator" or "device"
  std::string store_target;      // "google", "apple", "amazon", or "none"
  std::string model;             // hardware model name: "Pixel 4", "iPhone12,1", "iPad7,5", ...
  std::string device_name;       // the user's name for the device
  std::string architecture;      // Android and desktop: "arm64", "x86_64"; iOS: the model identifier
                                 // ("iPhone12,1"), which is what that platform reports there
  int pixel_width = 640;         // portrait screen pixels
  int pixel_height = 1136;
  std::optional<double> inches_width;  // physical display size; absent where the platform reports none
  std::optional<double> inches_height;
  std::string ui_language;      // "en"
  std::string locale_language;  // "en"
  std::string locale_country;   // "US"
  std::string device_id;        // the platform's own device identifier
  std::string advertising_id;
  std::string package_name;  // "com.tiltmoss.stonebloom"
  std::string build;         // engine build text, "2024.3703"
  std::string app_version;   // the app's own version text

  bool is_simulator() const { return environment == "simulator"; }
  bool is_android() const { return platform == "android"; }
  bool is_ios() const { return platform == "ios"; }

  // Built-in profiles by name; nullopt for an unknown name.
  static std::optional<DeviceProfile> named(const std::string& name);
  static std::vector<std::string> names();
  static DeviceProfile desktop_default();  // the Android phone on the Google store
};

}  // namespace engine
