/*
 * Holds the built-in device profiles as code and looks them up by name. A shared set of starting
 * values is copied and filled in for each device, or an already finished profile is copied and
 * changed, and the results are gathered in one list. The lookup, the list of names and the default
 * all go through that list, which is built anew on every call, so no state is shared and a caller
 * may change the profile it gets.
 */
#include "engine/profile.h"

namespace engine {

namespace {

// Leaves platform, store, model, identifiers and package name empty, the screen at the struct's
// 640 x 1136 and the inches absent, so a new profile has to set those itself.
DeviceProfile base(const std::string& name) {
  DeviceProfile p;
  p.name = name;
  p.environment = "device";
  p.ui_language = "en";
  p.locale_language = "en";
  p.locale_country = "US";
  p.architecture = "arm64";
  p.build = "2024.3703";
  p.app_version = "1.0";
  p.device_name = "Player's phone";
  return p;
}

// The order here is the order names() reports. Each push_back stores a copy, so a profile must be
// complete before it is pushed.
std::vector<DeviceProfile> all_profiles() {
  std::vector<DeviceProfile> out;

  DeviceProfile android = base("android");
  android.platform = "android";
  android.platform_version = "13";
  android.store_target = "google";
  android.model = "Pixel 4";
  android.pixel_width = 1080;
  android.pixel_height = 1920;
  android.inches_width = 2.6;
  android.inches_height = 4.9;
  android.device_id = "a1b2c3d4e5f60718";
  android.advertising_id = "38400000-8cf0-11bd-b23e-10b96e40000d";
  android.package_name = "com.tiltmoss.wordblocks";
  out.push_back(android);

  DeviceProfile ios = base("ios");
  ios.platform = "ios";
  ios.platform_version = "17.2";
  ios.store_target = "apple";
  ios.model = "iPhone12,1";
  ios.architecture = ios.model;  // iOS reports the model identifier as its hardware architecture
  ios.pixel_width = 750;
  ios.pixel_height = 1334;
  ios.inches_width = 2.3;
  ios.inches_height = 4.1;
  ios.device_id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  ios.advertising_id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  ios.package_name = "com.tiltmoss.wordblocks";
  out.push_back(ios);

  DeviceProfile amazon = base("amazon");
  // Makes is_android() true here as well; only store_target tells this profile from one for the
  // Google store.
  amazon.platform = "android";
  amazon.platform_version = "11";
  amazon.store_target = "amazon";
  amazon.model = "KFTRWI";
  amazon.pixel_width = 800;
  amazon.pixel_height = 1280;
  amazon.inches_width = 4.3;
  amazon.inches_height = 6.8;
  amazon.device_id = "f0e1d2c3b4a59687";
  amazon.advertising_id = "a3b1c2d4-0000-4000-8000-1234567890ab";
  amazon.package_name = "com.tiltmoss.wordblocks";
  out.push_back(amazon);

  // Whatever is not set again carries over, here both identifiers and the platform version.
  DeviceProfile amazon_phone = amazon;
  amazon_phone.name = "amazon_phone";
  amazon_phone.model = "KFPHONE";
  amazon_phone.pixel_width = 720;
  amazon_phone.pixel_height = 1280;
  amazon_phone.inches_width = 2.5;
  amazon_phone.inches_height = 4.4;
  out.push_back(amazon_phone);

  DeviceProfile tablet = base("tablet");
  tablet.platform = "ios";
  tablet.platform_version = "17.2";
  tablet.store_target = "apple";
  tablet.model = "iPad7,5";
  tablet.architecture = tablet.model;
  tablet.pixel_width = 1536;
  tablet.pixel_height = 2048;
  tablet.inches_width = 5.8;
  tablet.inches_height = 7.8;
  tablet.device_id = "3B5C8D2A-1E4F-4A6B-9C7D-2E8F0A1B3C4D";
  tablet.advertising_id = "7D3E9F1A-2B4C-4D6E-8F0A-1B3C5D7E9F2A";
  tablet.package_name = "com.tiltmoss.wordblocks";
  tablet.device_name = "Player's tablet";
  out.push_back(tablet);

  DeviceProfile android_tablet = tablet;
  android_tablet.name = "android_tablet";
  android_tablet.platform = "android";
  android_tablet.platform_version = "13";
  android_tablet.store_target = "google";
  android_tablet.model = "SM-X700";
  // Needed because the copied tablet has "iPad7,5" here.
  android_tablet.architecture = "arm64";
  android_tablet.pixel_width = 1600;
  android_tablet.pixel_height = 2560;
  android_tablet.inches_width = 5.9;
  android_tablet.inches_height = 9.5;
  android_tablet.device_id = "9a8b7c6d5e4f3021";
  out.push_back(android_tablet);

  DeviceProfile sim = base("simulator");
  sim.platform = "linux";
  sim.platform_version = "6.1";
  // is_simulator() tests this text, not the platform.
  sim.environment = "simulator";
  sim.store_target = "none";
  sim.model = "Simulator";
  sim.architecture = "x86_64";
  sim.pixel_width = 640;
  sim.pixel_height = 1136;
  sim.inches_width = 2.3;
  sim.inches_height = 4.0;
  sim.device_id = "simulator-0001";
  sim.advertising_id = "";
  sim.package_name = "com.tiltmoss.wordblocks";
  sim.device_name = "Desktop simulator";
  out.push_back(sim);
  return out;
}

}  // namespace

// Compares exactly, case included, and returns a copy, since the list is gone once the loop ends.
std::optional<DeviceProfile> DeviceProfile::named(const std::string& name) {
  for (auto& p : all_profiles())
    if (p.name == name) return p;
  return std::nullopt;
}

std::vector<std::string> DeviceProfile::names() {
  std::vector<std::string> out;
  for (auto& p : all_profiles()) out.push_back(p.name);
  return out;
}

DeviceProfile DeviceProfile::desktop_default() {
  // Relies on a profile named "android" staying in the list, as the optional is dereferenced
  // unchecked.
  return *named("android");
}

}  // namespace engine
