/*
 * Leads the player through a short questionnaire and grants a reward at its end. The pages build
 * on the shared rating page and chain by number, each opening the next by its registered name.
 * Answers are reported to mgr_gta and not stored here. The reward is worked out afresh from the
 * app parameters by each page that names it, and it is granted when the last page is created,
 * before any button is pressed.
 */
#include "tiltmoss/ads/scene_rate_a.h"

#include <cmath>

#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ad_rate.h"
#include "tiltmoss/ads/scene_rate.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace tiltmoss::scene_rate_a {

using engine::json;

// Infinity and NaN count as no reward, like a value that is not a number.
std::optional<Reward> reward() {
  const json value = mod_appinfo::get_appparams("ar_rateA_reward_value");
  auto n = engine::to_number(value);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  Reward r;
  r.count = *n;
  auto whole = engine::checked_int<int64_t>(*n);
  // A whole count is kept as an integer, so 50.0 becomes 50 and shows no decimals in the texts;
  // 2.5 stays 2.5.
  r.count_value = whole && static_cast<double>(*whole) == *n ? json(*whole) : json(*n);
  // Only counts above 1 take the plural name: 1 and 0.5 use the singular, 1.5 and 2 the plural.
  r.name = engine::text_of(
      mod_appinfo::get_appparams(*n > 1 ? "ar_rateA_reward_name_pl" : "ar_rateA_reward_name"));
  return r;
}

namespace {

std::string page_name(int page) {
  return "tiltmoss.scene_rateA_page" + std::to_string(page);
}

json reward_values(const Reward& r) {
  return {{"reward_count", r.count_value}, {"reward_name", r.name}};
}

// Page 1: the introduction with the promised reward.
class IntroPage : public scene_rate::RatePage {
 protected:
  std::string layout_file() const override { return "tiltmoss_rateA_page1.tui"; }
  void on_created() override {
    auto r = reward();
    set_text("lbl_desc", r ? mgr_lang::getString("rateA_page1_desc", reward_values(*r))
                           : mgr_lang::getString("rateA_page1_desc_noreward"));
    mgr_gta::trackevent_qu_begin();
  }
  void on_button(const std::string& id) override {
    if (id == "btn_start") move_on(page_name(2));
  }
  // Overrides the button alone: the back key still runs the inherited do_close(), which leaves
  // without reporting.
  void on_close_button() override {
    mgr_gta::trackevent_qu_cmpl(0, "btn_close", 0);
    leave();
  }
};

// Pages 2 to 4: one question, choices k = 1 .. n, each with a checked mark and a shadow.
class QuestionPage : public scene_rate::RatePage {
 public:
  // The object name is the middle part of the node ids: "color" gives "btn_color1",
  // "spr_color1_checked" and "spr_color1_shadow".
  QuestionPage(int page, std::string object, int choices)
      : page_(page), object_(std::move(object)), choices_(choices) {}

 protected:
  std::string layout_file() const override { return "tiltmoss_rateA_page" + std::to_string(page_) + ".tui"; }
  void on_created() override {
    for (int k = 1; k <= choices_; ++k) marks(k, false);
  }
  void on_button(const std::string& id) override {
    const std::string prefix = "btn_" + object_;
    // The first choice is final; chosen_ blocks further taps until the next page opens, so one
    // answer is reported per page.
    if (chosen_ || id.rfind(prefix, 0) != 0 || id.size() != prefix.size() + 1) return;
    const int k = id.back() - '0';
    if (k < 1 || k > choices_) return;
    chosen_ = true;
    // Questions are numbered from 1 while their pages start at 2: the second brick on page 3
    // reports question 2, choice 2.
    mgr_gta::trackevent_qu_item_cmpl(question(), k);
    if (page_ == 4) set_visible("gift_icon", true);
    marks(k, true);
    after(300, [this] {
      // The back key still works during the 300 ms wait; without this test the next page would
      // open after the player had left.
      if (!leaving()) move_on(page_name(page_ + 1));
    });
  }
  void on_close_button() override {
    // Once a choice is made the close button is ignored, so an answered question is not also
    // reported as abandoned.
    if (chosen_) return;
    // The questions answered before this one.
    mgr_gta::trackevent_qu_cmpl(0, "btn_close", question() - 1);
    leave();
  }

 private:
  int question() const { return page_ - 1; }
  void marks(int k, bool visible) {
    const std::string base = "spr_" + object_ + std::to_string(k);
    set_visible(base + "_checked", visible);
    set_visible(base + "_shadow", visible);
  }
  int page_;
  std::string object_;
  int choices_;
  bool chosen_ = false;
};

// These subclasses fix the arguments, because make() can only build pages that take none.
class ColourPage : public QuestionPage {
 public:
  ColourPage() : QuestionPage(2, "color", 2) {}
};
class BrickPage : public QuestionPage {
 public:
  BrickPage() : QuestionPage(3, "brick", 2) {}
};
class FontPage : public QuestionPage {
 public:
  FontPage() : QuestionPage(4, "font", 3) {}
  void on_created() override {
    QuestionPage::on_created();
    set_visible("gift_icon", false);
  }
};

// Page 5: the granted reward and the rate button.
class RewardPage : public scene_rate::RatePage {
 protected:
  std::string layout_file() const override { return "tiltmoss_rateA_page5.tui"; }
  // Reaching this page completes the questionnaire. The flag is set before the reward is checked,
  // so an unusable reward value does not bring the questionnaire back, and leaving by the back key
  // changes nothing already granted.
  void on_created() override {
    mgr_gta::trackevent_qu_cmpl();
    mod_data::set("sys", "rateA_completed", 1);
    auto r = reward();
    set_text("lbl_desc2", mgr_lang::getString("rateA_page5_desc2", r ? reward_values(*r) : json::object()));
    if (!r) {
      log::error("scene_rate_a: app parameter ar_rateA_reward_value",
                 engine::text_of(mod_appinfo::get_appparams("ar_rateA_reward_value")),
                 "is not a number; the questionnaire grants no reward");
      set_visible("lbl_reward", false);
      return;
    }
    set_text("lbl_reward", mgr_lang::getString("rateA_page5_reward", reward_values(*r)));
    // Passes the JSON count rather than the double, so a whole reward stays an integer.
    mod_action::run_reward_action(r->count_value, r->name, mod_appinfo::get_appparams("ar_rateA_reward_var"),
                                  false, "rateA");
  }
  void on_button(const std::string& id) override {
    if (id != "btn_rate" || pressed_) return;
    pressed_ = true;
    // The 3 is the number of questions answered, one on each of pages 2 to 4.
    mgr_gta::trackevent_qu_cmpl(1, "btn_rate", 3);
    after(200, [this] {
      // The first stored record, unfiltered; without one, the own app's store page all the same.
      json record = mod_ads_utils::get_rate_data();
      if (!record.is_object()) record = {{"adid", 0}, {"ad_method", ""}};
      // Set on both paths, replacing any "aid" the stored record carries.
      record["aid"] = mod_appinfo::get_appinfo("aid");
      mod_ads_utils::open_ad_url(record);
      mod_data::set("sys", "rated", 1);
      leave();
    });
  }
  void on_close_button() override {
    if (pressed_) return;
    mgr_gta::trackevent_qu_cmpl(1, "btn_close", 3);
    leave();
  }
  void do_close() override {
    // Leaving is refused during the 200 ms after the rate button, since the timer does nothing
    // once the page is gone and the store would not open.
    if (!pressed_) leave();
  }

 private:
  bool pressed_ = false;
};

template <class T>
void add(const std::string& name) {
  if (!mgr_popup::has_popup_module(name))
    mgr_popup::register_popup(
        name, [](const std::string&) -> DlgScenePtr { return scene_rate::RatePage::make<T>(); });
}

}  // namespace

// Each question page must be registered under the number it passes to its base, as page_ + 1 names
// the page that follows.
void register_modules() {
  add<IntroPage>(page_name(1));
  add<ColourPage>(page_name(2));
  add<BrickPage>(page_name(3));
  add<FontPage>(page_name(4));
  add<RewardPage>(page_name(5));
}

}  // namespace tiltmoss::scene_rate_a
