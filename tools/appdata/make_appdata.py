#!/usr/bin/env python3
"""Writes the app information, app parameters, achievements and advert defaults that start-up
reads, for every app and store target. Run from the repository root; the output is committed.

    tools/appdata/make_appdata.py
"""
import json
import os

APPS = {
    # game type: (app id at the makers' service, display name)
    "stonebloom": ("101", "Stone Bloom"),
    "bellpath": ("102", "Bell Path"),
    "rainglass": ("103", "Rain Glass"),
    "shellcove": ("104", "Shell Cove"),
}

TARGETS = {
    "apple": "App Store",
    "google": "Google Play",
    "amazon": "Amazon Appstore",
}

DEVICES = ["mobile", "tablet"]


def app_info(app, target):
    aid, _ = APPS[app]
    return {
        "ver": 1,
        "ver_string": "1.0",
        "aid": aid,
        "gametype": app,
        "game_path": "game",
        "hint": 5,
        "lang": "en",
        "target_name": target,
        "target_display_name": TARGETS[target],
        # The reduced social mode has no app at the social network.
        "facebook_id": "",
        "fb_object_id": "",
        "reward_name": "hint",
        "reward_name_pl": "hints",
        "reward_var": "hint",
        "service_url": "https://api.tiltmoss.example",
        "log_service_url": "https://log.tiltmoss.example",
        # The analytics collector; the path "/t/" ("/t2/" in the simulator) is added to it.
        "gta_service_url": "https://gta.tiltmoss.example",
    }


def app_params(app, target):
    params = {
        "bag_vd_hint": 5,
        "send_request_interval_min": 30,
        "au_interval": 86400,
        "resume_interval": 1800,
        "gta_interval": 30000,
        "fb_connect_button": 0,
        "point_not_enough_showalert": 1,
        "levelup_reward": 3,
        "ar_after_use": 1,
        "ar_levelend_use": 1,
        "ar_interval": 86400,
        "as_interval": 300,
        "as_until": 600,
        "am_interval": 600,
        "ams_interval": 600,
        "ax_interval": 60,
        "ae_interval": 60,
    }
    # The first-run tour of rainglass leads through every word of level 1, which the level tool
    # makes with exactly three words (tools/levelgen).
    if app == "rainglass":
        params["tourLevel"] = 1
        params["tourStep"] = 3
    # Only the Apple store's game network is logged into.
    if target == "apple":
        params["gamecenter_leadboard_id"] = "com.tiltmoss.%s.levels" % app
    return params


def achievements():
    table = {}
    for n, level in enumerate([10, 50, 100, 200], start=1):
        table["ach_%d" % n] = {
            "level": level,
            "achievement_apple": "com.tiltmoss.level%d" % level,
            "achievement_google": "level_%d" % level,
            "achievement_amazon": "level_%d" % level,
        }
    return table


def ads_defaults():
    # Every user has the whole game: the service sends the promotions; nothing ships with the app.
    return {kind: [] for kind in ["banner", "more", "task", "screen", "xbar", "embed", "complete", "rate", "message"]}


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2, sort_keys=True)
        f.write("\n")


def main():
    for app in APPS:
        dat = os.path.join("resources", "apps", app, "tiltmoss_app", "dat")
        for target in TARGETS:
            write(os.path.join(dat, "appcfg_%s.jsn" % target), app_info(app, target))
            write(os.path.join(dat, "appparams_%s.jsn" % target), app_params(app, target))
    write(os.path.join("resources", "tiltmoss_app", "dat", "achievement.jsn"), achievements())
    for target in TARGETS:
        for device in DEVICES:
            write(os.path.join("resources", "tiltmoss_app", "ads", "ads_%s_%s.jsn" % (target, device)), ads_defaults())


if __name__ == "__main__":
    main()
