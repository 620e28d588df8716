// A web-view opener over a rectangle of the screen. Nothing loads it: the facade's
// show_webview opens the web-view popup of the online services instead.
//
// No kind names a page here, so the view opens blank. Visited and loaded addresses go to the
// debug log; a failed load shows the alert "Error!", whose answer closes the view.
#pragma once

#include <string>

#include "engine/web_view.h"

namespace tiltmoss::mod_webview {

// A view of width x height centred on (x, y), above everything on the stage. A view opened
// earlier is closed first.
void show_webview(const std::string& kind, double x, double y, double width, double height);
// The open view, or null.
engine::WebViewPtr webView();

}  // namespace tiltmoss::mod_webview
