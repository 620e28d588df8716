// Named counters over section "sys" and the app parameters' starting values.
#include "tiltmoss/core/mod_bag.h"

#include <gtest/gtest.h>

#include "tiltmoss/fw_data_support.h"

namespace {

using engine::json;
namespace mod_bag = tiltmoss::mod_bag;
namespace mod_data = tiltmoss::mod_data;

// The harness reads its files from the folder that res owns. Since res is declared first, it is
// destroyed last and the folder outlives the harness.
struct Bag : ::testing::Test {
  fw_data_test::Resources res;
  std::unique_ptr<harness::Harness> h;
  void SetUp() override {
    // The starting values must be on disk before the core starts and reads them.
    res.write("tiltmoss_app/dat/appparams_google.jsn", R"({"bag_vd_hint": 3, "bag_vd_text": "4"})");
    h = std::make_unique<harness::Harness>(fw_data_test::options("android", res.path()));
    fw_data_test::start_core();
  }
  json stored_in_file(const std::string& name) {
    // Reads the saved file, not the memory, to prove that a change was written. The file must
    // exist, so something has to be stored first.
    return tiltmoss::mod_utils::jsn_zzz_decode(*h->read_document("sys.jsn"))["bag_v_" + name];
  }
};

TEST_F(Bag, StartsFromTheAppParameterAndCounts) {
  // The 3 comes from bag_vd_hint and reading it stores nothing. The first increment stores 3 + 2 =
  // 5.
  EXPECT_EQ(mod_bag::bag_get_var("hint"), 3);
  EXPECT_FALSE(mod_bag::bag_has_var("hint"));
  EXPECT_EQ(mod_bag::bag_inc_var("hint", 2), 5);
  EXPECT_EQ(stored_in_file("hint"), 5);
  EXPECT_TRUE(mod_bag::bag_has_var("hint"));
  EXPECT_EQ(mod_bag::bag_inc_var("text"), 5);  // a starting value that arrived as text
}

TEST_F(Bag, WithoutAStartingValue) {
  EXPECT_EQ(mod_bag::bag_get_var("coin"), std::nullopt);
  // Without a starting value the count begins at 0.
  EXPECT_EQ(mod_bag::bag_inc_var("coin"), 1);
  EXPECT_EQ(mod_bag::bag_inc_var("gem", 4), 4);
  EXPECT_EQ(mod_bag::bag_inc_var("gem", "2"), 6);
}

TEST_F(Bag, StoredTextsAndNonNumbers) {
  mod_bag::bag_set_var("hint", "7");
  EXPECT_EQ(mod_bag::bag_get_var("hint"), 7);
  EXPECT_EQ(mod_bag::bag_inc_var("hint"), 8);
  EXPECT_EQ(stored_in_file("hint"), 8);
  mod_bag::bag_set_var("hint", json{{"odd", 1}});
  EXPECT_EQ(mod_bag::bag_get_var("hint"), std::nullopt);
  // A stored value that is no number counts as 0, not as the starting value 3.
  EXPECT_EQ(mod_bag::bag_inc_var("hint"), 1);
}

TEST_F(Bag, RemovingFallsBackToTheStartingValue) {
  mod_bag::bag_set_var("hint", 10);
  // Leaving out the value removes the counter.
  mod_bag::bag_set_var("hint");
  EXPECT_EQ(mod_bag::bag_get_var("hint"), 3);
  EXPECT_FALSE(mod_bag::bag_has_var("hint"));
  EXPECT_TRUE(stored_in_file("hint").is_null());
}

TEST_F(Bag, EmptyOrAbsentNamesCountAsPresent) {
  EXPECT_TRUE(mod_bag::bag_has_var(""));
  EXPECT_TRUE(mod_bag::bag_has_var(std::nullopt));
  mod_bag::bag_set_var("zero", 0);
  EXPECT_TRUE(mod_bag::bag_has_var("zero"));
}

}  // namespace
