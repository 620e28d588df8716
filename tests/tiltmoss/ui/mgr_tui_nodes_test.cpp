// Layout nodes built from small files written by each test: placement of the kinds the anchor
// rule moves, the node keys every kind reads, and the kinds with resources of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/touch.h"
#include "engine/widget_button.h"
#include "engine/widget_scrollview.h"
#include "support/harness.h"
#include "support/wav_fixture.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_bmflabel.h"

namespace {

using engine::json;
using namespace tiltmoss;

// Gives each test a resource folder with pictures, sheet descriptors, a two-glyph font, a sound
// and a nested layout. load_children wraps a test's node text in a 400 x 400 root, loads it and
// puts it on the stage. What the nodes report is collected in events as name:id:phase, which the
// tests compare as a whole list, so both order and absence count.
class TuiNodes : public ::testing::Test {
 protected:
  // The files are written before the harness starts on their folder. The 640 x 960 stage is larger
  // than the 400 x 400 roots, so a box mistakenly measured against the stage gives different
  // numbers.
  void SetUp() override {
    put("res/images/panel.png", fixture::solid_png(90, 60, 0x336699FF));
    put("res/images/btn_up.png", fixture::solid_png(40, 20, 0x118AB2FF));
    put("res/images/btn_down.png", fixture::solid_png(40, 20, 0x06D6A0FF));
    // Frame 1, "up", starts at x = 0 and frame 2, "down", at x = 40. Both are 40 x 20, which fills
    // the 80 x 20 picture written below.
    put("res/dat/btns.jsn", R"({"options": {"frames": [{"x": 0, "y": 0, "width": 40, "height": 20},
                                                     {"x": 40, "y": 0, "width": 40, "height": 20}],
                                          "sheetContentWidth": 80, "sheetContentHeight": 20},
                              "names": {"up": 1, "down": 2}})");
    put("res/dat/btns.png", fixture::solid_png(80, 20, 0xFFD166FF));
    // Here the sheet size stands beside "options" rather than inside it, and there are no frame
    // names. Each 90 x 90 frame divides evenly into nine 30 x 30 pieces, which the nine-cut button
    // test counts on.
    put("res/dat/frame9.jsn", R"({"options": {"frames": [
        {"x": 0, "y": 0, "width": 90, "height": 90, "sourceWidth": 90, "sourceHeight": 90},
        {"x": 90, "y": 0, "width": 90, "height": 90, "sourceWidth": 90, "sourceHeight": 90}]},
        "sheetContentWidth": 180, "sheetContentHeight": 90})");
    put("res/dat/frame9.png", fixture::solid_png(180, 90, 0xEF476FFF));
    // Only characters 65 and 66, "A" and "B", have glyphs, so label texts in these tests keep to
    // those two letters. The text starts directly after the opening parenthesis, so the file has
    // no blank first line.
    put("res/fonts/tiny.fnt", R"(info face="Tiny" size=16
common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1
page id=0 file="tiny.png"
char id=65 x=0  y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=12
char id=66 x=20 y=0 width=10 height=12 xoffset=2 yoffset=3 xadvance=13
)");
    put("res/fonts/tiny.png", fixture::solid_png(64, 64, 0xFFFFFFFF));
    put("res/audio/s_click.mp3", harness::wav(100));
    // The content is 300 high, taller than the 100 high views that show it, so there is something
    // to scroll. Its row sits at the top-left corner: pos mode 1 measures from there, and anchor
    // [0, 1] is the box's own top-left.
    put("res/ccb/rows.tui", R"({"ver": 3, "type": "group", "id": "root", "boxsize": [200, 300, 0],
      "children": [{"type": "rect", "id": "row", "color": [9, 9, 9], "boxsize": [200, 50, 0], "pos": [0, 0, 1],
                    "anchor": [0, 1]}]})");
    harness::Options o;
    o.resource_dir = res_.path();
    h_ = std::make_unique<harness::Harness>(o);
    engine::display::getCurrentStage().set_content_size(640, 960);
  }
  // Creates the parent folders first, so tests can name files at any depth. A failed write ends
  // put but not the calling function.
  void put(const std::string& name, const std::string& bytes) {
    std::string p = res_.path() + "/" + name;
    engine::Files::make_dirs(p.substr(0, p.find_last_of('/')));
    ASSERT_TRUE(engine::Files::write_atomic(p, bytes));
  }
  // A version-3 file whose root is a 400 x 400 group at (0, 0) holding the given children.
  engine::DisplayObjectPtr load_children(const std::string& children,
                                         mgr_tui::LoadOptionsPtr opts = nullptr) {
    // The counter is shared by all tests in the process, so each call writes a file name not used
    // before by this helper. Decoded layouts are stored by path, and a repeated name could bring
    // back an earlier tree.
    static int serial = 0;
    std::string name = "ccb/t" + std::to_string(++serial) + ".tui";
    put("res/" + name,
        R"({"ver": 3, "type": "group", "id": "root", "boxsize": [400, 400, 0], "children": [)" + children +
            "]}");
    if (!opts) opts = std::make_shared<mgr_tui::LoadOptions>();
    // This writes to the caller's own options object, not to a copy. A test that keeps the pointer
    // can change the options after loading, as the test of changed boxes does.
    opts->root_no_pos = true;
    auto root = mgr_tui::loadtui(
        name,
        [this](const mgr_tui::TuiEvent& e) {
          // The handler captures the fixture, so a loaded tree must not send events after the test
          // object is gone. A press on a button "a" is recorded as "button:a:began".
          events.push_back(e.name + ":" + e.target_id() + ":" + e.phase);
          return true;
        },
        opts);
    // Being on the stage is what gives the nodes stage coordinates and lets injected touches reach
    // them. A failed load returns null, which the tests assert on.
    if (root) engine::display::getCurrentStage().root()->insert(root);
    return root;
  }
  // The cast is unchecked: pass only objects known to be groups.
  static engine::Group& group(const engine::DisplayObjectPtr& obj) {
    return static_cast<engine::Group&>(*obj);
  }
  // A press and release at the middle of what obj shows.
  void tap(const engine::DisplayObjectPtr& obj) {
    // The middle is taken from the bounds on the stage, so it is right for any anchor, scale or
    // parent. Both touches are injected without advancing the clock, so taps that follow each
    // other directly have the same time.
    engine::Bounds b = obj->contentBounds();
    double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    auto& touch = h_->rt().service<engine::Touch>();
    touch.inject("began", x, y);
    touch.inject("ended", x, y);
  }

  harness::TempDir res_;
  // Declared after the folder and so destroyed before it. The tree's handler also writes to
  // events, declared below.
  std::unique_ptr<harness::Harness> h_;
  std::vector<std::string> events;
};

// In the first case a 100 x 40 box centred on (200, 200) starts at (150, 180). In the second, pos
// mode 0 counts from the bottom, 400 - 20 = 380, and the bottom-left anchor puts the top at 380 -
// 40 = 340. In the third, mode 1 sizes are percentages, 200 x 200, hung by the top-right corner
// from (400, 0).
TEST_F(TuiNodes, NineSlicesAreSizedBeforeTheAnchorRulePlacesThem) {
  struct {
    const char* keys;
    double x, y;                      // the node's origin
    double left, top, right, bottom;  // what it shows, in stage coordinates
  } cases[] = {
      {R"("anchor": [0.5, 0.5], "boxsize": [100, 40, 0], "pos": [200, 200, 1])", 150, 180, 150, 180, 250,
       220},
      {R"("boxsize": [100, 40, 0], "pos": [10, 20, 0])", 10, 340, 10, 340, 110,
       380},  // default anchor [0, 0]
      {R"("anchor": [1, 1], "boxsize": [50, 50, 1], "pos": [0, 0, 2])", 200, 0, 200, 0, 400, 200},
      {R"("anchor": [0.5, 0.5], "boxsize": [100, 40, 0], "pos": [200, 200, 1], "scale": [2, 2])", 100, 160,
       100, 160, 300, 240},
  };
  for (const auto& c : cases) {
    auto root = load_children(
        std::string(R"({"type": "scale9sprite", "id": "panel", "image": ["", "images/panel.png"],
        "imagesize": [90, 60], "insetleft": 0, "insettop": 0, "insetright": 0, "insetbottom": 0, )") +
        c.keys + "}");
    ASSERT_TRUE(root) << c.keys;
    auto panel = mgr_tui::tui_all(root, "panel");
    ASSERT_TRUE(panel) << c.keys;
    // The scaled case shows that the anchor rule uses the scaled size: 100 x 40 doubled is 200 x
    // 80, so the origin moves to (100, 160) and the centre stays at (200, 200).
    EXPECT_DOUBLE_EQ(panel->x(), c.x) << c.keys;
    EXPECT_DOUBLE_EQ(panel->y(), c.y) << c.keys;
    engine::Bounds b = panel->contentBounds();
    EXPECT_NEAR(b.xMin, c.left, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMin, c.top, 1e-9) << c.keys;
    EXPECT_NEAR(b.xMax, c.right, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMax, c.bottom, 1e-9) << c.keys;
    // Every case uses the same id, so the finished tree is taken off the stage before the next one
    // is loaded.
    mgr_tui::tui_removeSelf(root);
  }
}

TEST_F(TuiNodes, ANineSliceCutsItsImageByItsInsetsAndStretchesOnlyTheMiddle) {
  auto root = load_children(R"({"type": "scale9sprite", "id": "panel", "image": ["", "images/panel.png"],
      "imagesize": [90, 60], "insetleft": 0, "insettop": 0, "insetright": 0, "insetbottom": 0,
      "boxsize": [100, 40, 0], "pos": [0, 0, 1], "anchor": [0, 1]},
     {"type": "scale9sprite", "id": "framed", "image": ["", "images/panel.png"], "imagesize": [90, 60],
      "insetleft": 10, "insettop": 5, "insetright": 20, "insetbottom": 15, "boxsize": [100, 40, 0]})");
  ASSERT_TRUE(root);
  auto panel = mgr_tui::tui_all(root, "panel");
  mgr_tui::Node* n = mgr_tui::node(panel);
  ASSERT_TRUE(n && n->setSize);
  // Resizing after the build must move and stretch the existing parts as well as record the new
  // box.
  n->setSize(200, 100);
  EXPECT_EQ(n->tui_content_width, 200);
  EXPECT_EQ(n->tui_content_height, 100);
  // Insets 0 are a third of the image: 30, 20, 30, 20.
  struct {
    int part;
    double x, y, w, h;  // centre and size of each part, in the node's coordinates
  } parts[] = {{0, 15, 10, 30, 20},   {1, 100, 10, 140, 20}, {2, 185, 10, 30, 20}, {3, 15, 50, 30, 60},
               {4, 100, 50, 140, 60}, {5, 185, 50, 30, 60},  {6, 15, 90, 30, 20},  {8, 185, 90, 30, 20}};
  // Parts run row by row from the top-left, with 4 in the middle. At 200 x 100 the middle is 200 -
  // 30 - 30 = 140 wide and 100 - 20 - 20 = 60 high, so its centre is at 30 + 70 = 100 across and
  // 20 + 30 = 50 down.
  for (const auto& p : parts) {
    auto part = group(panel).child(p.part);
    EXPECT_DOUBLE_EQ(part->x(), p.x) << p.part;
    EXPECT_DOUBLE_EQ(part->y(), p.y) << p.part;
    EXPECT_DOUBLE_EQ(part->width(), p.w) << p.part;
    EXPECT_DOUBLE_EQ(part->height(), p.h) << p.part;
  }
  // Insets of their own: the corners keep them, the middle takes the rest.
  auto& framed = group(mgr_tui::tui_all(root, "framed"));
  EXPECT_DOUBLE_EQ(framed.child(0)->width(), 10);
  EXPECT_DOUBLE_EQ(framed.child(0)->height(), 5);
  // In the 100 x 40 box the left and right insets leave 100 - 10 - 20 = 70, and the top and bottom
  // ones leave 40 - 5 - 15 = 20.
  EXPECT_DOUBLE_EQ(framed.child(4)->width(), 70);
  EXPECT_DOUBLE_EQ(framed.child(4)->height(), 20);
  EXPECT_DOUBLE_EQ(framed.child(8)->width(), 20);
  EXPECT_DOUBLE_EQ(framed.child(8)->height(), 15);
}

// The first view is 200 x 100 and centred on (200, 300), so it starts at (100, 250). Without an
// anchor the bottom-left corner is placed, and mode 0 puts it at the parent's lower edge: 400 -
// 100 = 300. The percentages in the third case give the same 200 x 100 size.
TEST_F(TuiNodes, AScrollViewIsPlacedByTheAnchorRuleLikeAGroup) {
  struct {
    const char* keys;
    double x, y;                      // the view's origin
    double left, top, right, bottom;  // its box, in stage coordinates
  } cases[] = {
      {R"("anchor": [0.5, 0.5], "boxsize": [200, 100, 0], "pos": [200, 300, 1])", 100, 250, 100, 250, 300,
       350},
      {R"("boxsize": [200, 100, 0], "pos": [0, 0, 0])", 0, 300, 0, 300, 200, 400},
      {R"("anchor": [0, 1], "boxsize": [50, 25, 1], "pos": [10, 10, 1])", 10, 10, 10, 10, 210, 110},
  };
  for (const auto& c : cases) {
    auto root = load_children(std::string(R"({"type": "scrollview", "id": "list", "tui": "ccb/rows.tui", )") +
                              c.keys + "}");
    ASSERT_TRUE(root) << c.keys;
    auto sv = std::dynamic_pointer_cast<engine::widget::ScrollView>(mgr_tui::tui_all(root, "list"));
    ASSERT_TRUE(sv) << c.keys;
    EXPECT_DOUBLE_EQ(sv->x(), c.x) << c.keys;
    EXPECT_DOUBLE_EQ(sv->y(), c.y) << c.keys;
    engine::Bounds b = sv->contentBounds();
    EXPECT_NEAR(b.xMin, c.left, 1e-9) << c.keys;
    EXPECT_NEAR(b.yMin, c.top, 1e-9) << c.keys;
    EXPECT_NEAR(b.xMax, c.right, 1e-9) << c.keys;
    // The bounds are those of the view's box and not of its content: in the first case 350, where
    // the 300 high content would reach 550.
    EXPECT_NEAR(b.yMax, c.bottom, 1e-9) << c.keys;
    // The content's first row stands at the top-left of the box.
    engine::Bounds row = mgr_tui::tui_all(root, "row")->contentBounds();
    EXPECT_NEAR(row.xMin, c.left, 1e-9) << c.keys;
    EXPECT_NEAR(row.yMin, c.top, 1e-9) << c.keys;
    mgr_tui::tui_removeSelf(root);
  }
}

// A button takes its size from one frame or picture, unless it is nine-cut, when its box decides.
// The sheet button is therefore 40 wide although its sheet is 80.
TEST_F(TuiNodes, ButtonsFromSheetFramesAndNineCutSheets) {
  auto root = load_children(R"(
    {"type": "button", "id": "btn_sheet", "imagedefault": ["dat/btns.jsn", "up"], "imageover": ["dat/btns.jsn", "down"],
     "pos": [100, 100, 1]},
    {"type": "button", "id": "btn_x9", "x9": true, "imagedefault": ["dat/frame9.jsn", ""], "boxsize": [120, 60, 0],
     "pos": [300, 100, 1]},
    {"type": "button", "id": "btn_x9_nobox", "x9": true, "imagedefault": ["dat/frame9.jsn", ""]},
    {"type": "button", "id": "btn_files", "imagedefault": ["", "images/btn_up.png"],
     "imageover": ["", "images/btn_down.png"], "pos": [100, 200, 1]})");
  ASSERT_TRUE(root);
  auto sheet_btn = std::dynamic_pointer_cast<engine::widget::Button>(mgr_tui::tui_all(root, "btn_sheet"));
  ASSERT_TRUE(sheet_btn);
  EXPECT_DOUBLE_EQ(sheet_btn->width(), 40);
  // Reads the first child of a button's view as an image, which holds for these plain buttons. The
  // nine-cut button is searched recursively instead, because its pieces need not be direct
  // children.
  auto shown = [](const engine::GroupPtr& view) {
    return std::dynamic_pointer_cast<engine::Image>(view->child(0));
  };
  EXPECT_EQ(shown(sheet_btn->defaultView())->sheetFrame(), 1);
  EXPECT_EQ(shown(sheet_btn->overView())->sheetFrame(), 2);

  // Each of the descriptor's frames cut into 3 x 3 pieces of 30 x 30: 1-9 normal, 10-18 pressed.
  auto x9 = std::dynamic_pointer_cast<engine::widget::Button>(mgr_tui::tui_all(root, "btn_x9"));
  ASSERT_TRUE(x9);
  EXPECT_DOUBLE_EQ(x9->width(), 120);
  EXPECT_DOUBLE_EQ(x9->height(), 60);
  EXPECT_EQ(mgr_tui::node(x9)->tui_content_width, 120);
  std::shared_ptr<engine::ImageSheet> cut;
  // A std::function rather than auto, because the lambda calls itself by name. It keeps the last
  // sheet it meets, so the checks below assume the view's pieces share one.
  std::function<void(const engine::DisplayObjectPtr&)> find_sheet = [&](const engine::DisplayObjectPtr& o) {
    if (auto img = std::dynamic_pointer_cast<engine::Image>(o); img && img->sheet()) cut = img->sheet();
    if (o->isGroup())
      for (const auto& c : group(o).children()) find_sheet(c);
  };
  find_sheet(x9->defaultView());
  ASSERT_TRUE(cut);
  // Two frames of nine pieces each.
  ASSERT_EQ(cut->frame_count(), 18);
  struct {
    int frame;
    double x, y;
  } pieces[] = {{1, 0, 0}, {2, 30, 0}, {4, 0, 30}, {9, 60, 60}, {10, 90, 0}, {14, 120, 30}, {18, 150, 60}};
  // Pieces are numbered row by row within a frame. Piece 14 is the fifth of the second frame, so
  // it lies in the middle of that frame: x = 90 + 30 = 120 and y = 30.
  for (const auto& p : pieces) {
    EXPECT_DOUBLE_EQ(cut->frame(p.frame)->x, p.x) << p.frame;
    EXPECT_DOUBLE_EQ(cut->frame(p.frame)->y, p.y) << p.frame;
    EXPECT_DOUBLE_EQ(cut->frame(p.frame)->width, 30) << p.frame;
    EXPECT_DOUBLE_EQ(cut->frame(p.frame)->height, 30) << p.frame;
  }
  EXPECT_GT(x9->overView()->numChildren(), 0);
  // A nine-cut button needs its box: without one it is left out, with a line in the log.
  EXPECT_FALSE(mgr_tui::tui_all(root, "btn_x9_nobox"));

  auto files = std::dynamic_pointer_cast<engine::widget::Button>(mgr_tui::tui_all(root, "btn_files"));
  ASSERT_TRUE(files);
  EXPECT_DOUBLE_EQ(files->width(), 40);
  EXPECT_NE(shown(files->overView())->path().find("btn_down.png"), std::string::npos);
}

// The sound and the growth start with the press, not the release. The second button is tapped
// without advancing the clock, which also shows that the press guard is shared between buttons.
TEST_F(TuiNodes, ButtonsPlayTheirSoundAndGrowWhilePressed) {
  mgr_audio::init();
  auto root = load_children(R"(
    {"type": "button", "id": "btn_loud", "imagedefault": ["", "images/btn_up.png"], "pos": [100, 100, 1],
     "playsound": "click", "zoomontouch": true, "scale": [1.5, 1.5]},
    {"type": "button", "id": "btn_quiet", "imagedefault": ["", "images/btn_up.png"], "pos": [100, 200, 1]})");
  ASSERT_TRUE(root);
  auto& audio = h_->rt().service<engine::Audio>();
  auto loud = mgr_tui::tui_all(root, "btn_loud");
  // Measured before the press, so the release is injected at the same point as the press, whatever
  // the button's size is by then.
  engine::Bounds b = loud->contentBounds();
  auto& touch = h_->rt().service<engine::Touch>();
  touch.inject("began", (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_NE(audio.plays()[0].path.find("s_click.mp3"), std::string::npos);
  // Growth multiplies the node's own scale, 1.5 x 1.2 = 1.8, instead of replacing it.
  EXPECT_DOUBLE_EQ(loud->xScale(), 1.5 * 1.2);
  EXPECT_DOUBLE_EQ(loud->yScale(), 1.5 * 1.2);
  touch.inject("ended", (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  // Release goes back to the scale from the file, not to 1.
  EXPECT_DOUBLE_EQ(loud->xScale(), 1.5);
  EXPECT_DOUBLE_EQ(loud->yScale(), 1.5);
  tap(mgr_tui::tui_all(root, "btn_quiet"));
  EXPECT_EQ(audio.plays().size(), 1u);  // no sound of its own
  EXPECT_EQ(events,
            (std::vector<std::string>{"button:btn_loud:began", "button:btn_loud:ended",
                                      "button:btn_quiet:began"}));  // its release within 500 ms is dropped
}

// Only releases are guarded, so every "began" appears in the list. The time compared against is
// that of the last accepted release on any guarded button. A node's own protectedms decides how
// long its guard lasts, and otherwise the value given to the load does.
TEST_F(TuiNodes, PressGuardTimesComeFromTheNodeElseFromTheLoad) {
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->protectedms = 100;
  auto root = load_children(R"(
    {"type": "button", "id": "guarded", "imagedefault": ["", "images/btn_up.png"], "pos": [100, 100, 1]},
    {"type": "button", "id": "free", "imagedefault": ["", "images/btn_up.png"], "pos": [100, 200, 1],
     "protectedms": 0},
    {"type": "button", "id": "slow", "imagedefault": ["", "images/btn_up.png"], "pos": [100, 300, 1],
     "protectedms": 1000})",
                            opts);
  ASSERT_TRUE(root);
  auto guarded = mgr_tui::tui_all(root, "guarded"), free = mgr_tui::tui_all(root, "free"),
       slow = mgr_tui::tui_all(root, "slow");
  tap(guarded);  // accepted at 0 ms
  h_->advance_ms(50);
  tap(guarded);  // within the load's 100 ms: dropped
  tap(free);     // no guard: passes, and leaves the last accepted time alone
  // The clock is now at 110 ms. Had the unguarded tap at 50 ms been recorded, only 60 ms would
  // have passed and the next release would be dropped.
  h_->advance_ms(60);
  tap(guarded);  // 110 ms after the first: passes
  h_->advance_ms(400);
  // The clock stands at 510 ms and the last accepted release was at 110 ms. The load's 100 ms
  // would let this one through, so its absence from the list shows that the node's own value is
  // used.
  tap(slow);  // 400 ms after the last accepted release, inside its own 1000 ms
  EXPECT_EQ(events,
            (std::vector<std::string>{"button:guarded:began", "button:guarded:ended", "button:guarded:began",
                                      "button:free:began", "button:free:ended", "button:guarded:began",
                                      "button:guarded:ended", "button:slow:began"}));
}

// Flip is stored on the node and also appears as a negative scale: [2, 3] flipped across gives
// (-2, 3), and a node without a scale entry gives -1 on the flipped axis.
TEST_F(TuiNodes, TheCommonKeysSetTheLooksOfEveryKind) {
  auto root = load_children(R"(
    {"type": "rect", "id": "looks", "color": [255, 0, 0], "boxsize": [20, 10, 0], "pos": [50, 50, 1], "scale": [2, 3],
     "flip": [true, false], "rotation": 30, "alpha": 0.5, "blendmode": "add", "visible": false},
    {"type": "rect", "id": "flipped_y", "color": [255, 0, 0], "boxsize": [20, 10, 0], "flip": [false, true]},
    {"type": "group", "id": "multiply", "blendmode": "multiply"},
    {"type": "group", "id": "screen", "blendmode": "screen"},
    {"type": "group", "id": "unknown_mode", "blendmode": "dodge", "visible": true},
    {"type": "labelbmf", "id": "bmf", "text": "AB", "font": "fonts/tiny.fnt", "align": "left", "valign": "top",
     "pos": [10, 10, 1], "alpha": 0.25, "rotation": -45})");
  ASSERT_TRUE(root);
  auto looks = mgr_tui::tui_all(root, "looks");
  EXPECT_DOUBLE_EQ(looks->xScale(), -2);
  EXPECT_DOUBLE_EQ(looks->yScale(), 3);
  EXPECT_DOUBLE_EQ(looks->rotation(), 30);
  EXPECT_DOUBLE_EQ(looks->alpha(), 0.5);
  EXPECT_EQ(looks->blendMode(), engine::BlendMode::Add);
  EXPECT_FALSE(looks->isVisible());
  EXPECT_EQ(mgr_tui::node(looks)->tui_flip, json::array({true, false}));
  auto flipped = mgr_tui::tui_all(root, "flipped_y");
  EXPECT_DOUBLE_EQ(flipped->xScale(), 1);
  EXPECT_DOUBLE_EQ(flipped->yScale(), -1);
  EXPECT_EQ(mgr_tui::tui_all(root, "multiply")->blendMode(), engine::BlendMode::Multiply);
  EXPECT_EQ(mgr_tui::tui_all(root, "screen")->blendMode(), engine::BlendMode::Screen);
  // A blend mode the loader does not know leaves the node at Normal and does not drop it.
  EXPECT_EQ(mgr_tui::tui_all(root, "unknown_mode")->blendMode(), engine::BlendMode::Normal);
  EXPECT_TRUE(mgr_tui::tui_all(root, "unknown_mode")->isVisible());
  auto bmf = mgr_tui::tui_all(root, "bmf");
  // The bitmap label has a class of its own, and still receives alpha and rotation from the common
  // keys.
  EXPECT_DOUBLE_EQ(bmf->alpha(), 0.25);
  EXPECT_DOUBLE_EQ(bmf->rotation(), -45);
}

TEST_F(TuiNodes, BitmapFontLabelsShowTheirTextAndTakeNewOnes) {
  auto root = load_children(R"(
    {"type": "labelbmf", "id": "bmf_score", "text": "AB", "font": "fonts/tiny.fnt", "align": "left", "valign": "top",
     "pos": [10, 20, 1], "anchor": [0.5, 0.5]},
    {"type": "labelbmf", "id": "bmf_nofont", "text": "AB", "font": "fonts/none.fnt"})");
  ASSERT_TRUE(root);
  auto label = std::dynamic_pointer_cast<mod_bmflabel::BMFLabel>(mgr_tui::tui_all(root, "bmf_score"));
  ASSERT_TRUE(label);
  EXPECT_EQ(mgr_tui::node(label)->tui_type, "labelbmf");
  EXPECT_EQ(label->text(), "AB");
  // One child per glyph, so the count follows the text: two for "AB", three after the change to
  // "BAB".
  EXPECT_EQ(label->content_text()->numChildren(), 2);
  EXPECT_EQ(label->align(), "left");
  // Placed by the renderer anchor alone: the origin is the position.
  EXPECT_DOUBLE_EQ(label->x(), 10);
  // The anchor [0.5, 0.5] does not shift the origin here, whereas a group of the same anchor would
  // be moved back by half its box.
  EXPECT_DOUBLE_EQ(label->y(), 20);
  mgr_tui::set_child_text(root, "bmf_score", "BAB");
  EXPECT_EQ(mgr_tui::node(label)->getText(), "BAB");
  EXPECT_EQ(label->content_text()->numChildren(), 3);
  // A font that cannot be read leaves a node that keeps its text and shows no glyph.
  auto blank = std::dynamic_pointer_cast<mod_bmflabel::BMFLabel>(mgr_tui::tui_all(root, "bmf_nofont"));
  // A missing font still gives a node, so code that sets the label's text by id keeps finding it.
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->text(), "AB");
  EXPECT_EQ(blank->content_text()->numChildren(), 0);
}

TEST_F(TuiNodes, TouchableNodesSendTheirTouchesAndTapsToTheHandler) {
  auto root = load_children(R"(
    {"type": "rect", "id": "pad", "color": [0, 0, 0], "boxsize": [40, 40, 0], "pos": [300, 300, 1],
     "anchor": [0.5, 0.5], "touchable": true},
    {"type": "rect", "id": "deaf", "color": [0, 0, 0], "boxsize": [40, 40, 0], "pos": [100, 300, 1],
     "anchor": [0.5, 0.5], "touchable": false})");
  ASSERT_TRUE(root);
  // The untouchable node goes first, while the list is still empty, so anything it sent would
  // show.
  tap(mgr_tui::tui_all(root, "deaf"));
  EXPECT_TRUE(events.empty());
  tap(mgr_tui::tui_all(root, "pad"));
  // The tap comes as a third event after the touch has ended, and its phase is "ended" too.
  EXPECT_EQ(events, (std::vector<std::string>{"touch:pad:began", "touch:pad:ended", "tap:pad:ended"}));
}

TEST_F(TuiNodes, SheetAnimationsStartOnTheirFrameAndPlayWhenAsked) {
  auto root = load_children(R"(
    {"type": "animation", "id": "still", "image": ["dat/btns.jsn", "down"], "s_name": "flip", "s_start": 1,
     "s_count": 2, "s_time": 200},
    {"type": "animation", "id": "playing", "image": ["dat/btns.jsn", "up"], "s_name": "flip", "s_start": 1,
     "s_count": 2, "s_time": 200, "s_autoplay": 1},
    {"type": "animation", "id": "no_sheet", "image": ["dat/none.jsn", "up"]})");
  ASSERT_TRUE(root);
  auto still = std::dynamic_pointer_cast<engine::Sprite>(mgr_tui::tui_all(root, "still"));
  auto playing = std::dynamic_pointer_cast<engine::Sprite>(mgr_tui::tui_all(root, "playing"));
  ASSERT_TRUE(still && playing);
  EXPECT_EQ(still->sequence(), "flip");
  EXPECT_EQ(still->numFrames(), 2);
  EXPECT_EQ(still->frame(), 2);  // the frame the image names
  EXPECT_EQ(playing->frame(), 1);
  // Two frames in 200 ms are 100 ms each, so at 150 ms the playing sprite is on its second frame.
  // The other one has no s_autoplay and stays where its image name put it.
  h_->advance_ms(150);
  EXPECT_EQ(still->frame(), 2);
  EXPECT_EQ(playing->frame(), 2);
  // Names are looked up through the sheet's descriptor, where "up" is frame 1.
  mgr_tui::node(still)->setFramebyName("up");
  EXPECT_EQ(still->frame(), 1);
  mgr_tui::node(still)->setFramebyName("sideways");  // no such frame: unchanged
  EXPECT_EQ(still->frame(), 1);
  // A sprite without its sheet is left out of the tree, unlike a label without its font.
  EXPECT_FALSE(mgr_tui::tui_all(root, "no_sheet"));
}

// A sequence of every track kind on a 400 x 400 root.
constexpr const char* kTracks = R"(
    {"type": "rect", "id": "mover", "color": [255, 255, 255], "boxsize": [10, 10, 0], "flip": [false, true],
     "animatedProperties": {"0": {
       "position": {"keyframes": [{"time": 0, "value": [0, 0, 1], "easing": {"type": 1}},
                                  {"time": 1, "value": [100, 50, 0], "easing": {"type": 1}}]},
       "rotation": {"keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]},
       "scale": {"keyframes": [{"time": 0, "value": [1, 1]}, {"time": 1, "value": [2, 3]}]},
       "color": {"keyframes": [{"time": 0, "value": [255, 0, 0]}, {"time": 1, "value": [0, 0, 255]}]},
       "opacity": {"keyframes": [{"time": 0, "value": 255}, {"time": 1, "value": 51}]},
       "bouncing": {"keyframes": [{"time": 0, "value": 1}]}}}},
    {"type": "group", "id": "grp", "boxsize": [100, 100, 0], "pos": [100, 100, 1], "anchor": [0.5, 0.5],
     "animatedProperties": {"0": {
       "position": {"keyframes": [{"time": 0, "value": [100, 100, 1]}, {"time": 1, "value": [200, 100, 1]}]}}},
     "children": [
       {"type": "animation", "id": "frames", "image": ["dat/btns.jsn", "up"], "s_name": "flip", "s_count": 2,
        "animatedProperties": {"0": {"displayFrame": {"keyframes": [
          {"time": 0, "value": ["dat/up", "Use regular file"]},
          {"time": 0.5, "value": ["down", "Use sprite sheet"]},
          {"time": 0.8, "value": ["dat/btns/up", "Use regular file"]}]}}}}]})";

// Runs the one-second sequence of kTracks and looks at it after 100, 600 and 1100 ms. The
// "bouncing" track names no known property and must not disturb the others. Keyframe times are
// written in seconds in the file, while the timeline counts in milliseconds.
TEST_F(TuiNodes, SequenceTracksMoveTurnScaleTintAndSwapFrames) {
  // The std::string is needed because kTracks is a pointer, which cannot be joined to a literal
  // the way two neighbouring literals are. With autoPlay false nothing moves until play is called.
  put("res/ccb/tracks.tui", std::string(R"({"ver": 3, "type": "group", "id": "root", "boxsize": [400, 400, 0],
      "sequences": [{"name": "go", "sequenceId": 0, "autoPlay": false}], "children": [)") +
                                kTracks + "]}");
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->root_no_pos = true;
  auto root = mgr_tui::loadtui("ccb/tracks.tui", nullptr, opts);
  ASSERT_TRUE(root);
  engine::display::getCurrentStage().root()->insert(root);
  auto mover = mgr_tui::tui_all(root, "mover");
  auto grp = mgr_tui::tui_all(root, "grp");
  auto frames = std::dynamic_pointer_cast<engine::Sprite>(mgr_tui::tui_all(root, "frames"));
  ASSERT_TRUE(mover && grp && frames);
  std::vector<std::string> ends;
  auto tl = mgr_tui::play(root, "go", 1, [&](const c_timeline::Event& e) { ends.push_back(e.type); });
  ASSERT_TRUE(tl);
  // The length comes from the latest keyframe, at 1 second.
  EXPECT_DOUBLE_EQ(tl->length(), 1000);
  h_->advance_ms(100);
  EXPECT_EQ(frames->frame(), 1);  // "dat/up" read as a file name: "up"
  // Now 600 ms in: past the frame change at 0.5 s and before the one at 0.8 s.
  h_->advance_ms(500);
  EXPECT_EQ(frames->frame(), 2);  // "down" as it stands
  EXPECT_GT(mover->x(), 0);
  EXPECT_LT(mover->x(), 100);
  h_->advance_ms(500);
  EXPECT_EQ(ends, std::vector<std::string>{"completed"});
  // The last value, "dat/btns/up", is also read as a file name, so only "up" counts and frame 1 is
  // back.
  EXPECT_EQ(frames->frame(), 1);
  // The position entry is read against the parent box as the node's own pos would be.
  EXPECT_DOUBLE_EQ(mover->x(), 100);
  // The end value [100, 50, 0] counts from the bottom of the 400 high parent: 400 - 50 = 350.
  EXPECT_DOUBLE_EQ(mover->y(), 350);
  EXPECT_DOUBLE_EQ(mover->rotation(), 90);
  EXPECT_DOUBLE_EQ(mover->xScale(), 2);
  // The track's value 3 is multiplied by the node's flip, so animating a flipped node does not
  // turn it back.
  EXPECT_DOUBLE_EQ(mover->yScale(), -3);  // flipped vertically
  engine::Color c = mover->fillColor();
  EXPECT_DOUBLE_EQ(c.r, 0);
  EXPECT_DOUBLE_EQ(c.g, 0);
  EXPECT_DOUBLE_EQ(c.b, 1);
  EXPECT_DOUBLE_EQ(c.a, 1);
  // Opacity runs from 0 to 255 in the file: 51 / 255 = 0.2.
  EXPECT_NEAR(mover->alpha(), 0.2, 1e-9);
  // A group's position track goes through the anchor rule too.
  EXPECT_DOUBLE_EQ(grp->x(), 150);
  // The 100 x 100 group is centred on its last position (200, 100), so its origin is at (200 - 50,
  // 100 - 50).
  EXPECT_DOUBLE_EQ(grp->y(), 50);
}

// Loads nested boxes, shrinks the area around them and places everything again. Only sizes given
// in percent follow the change; the fixed ones keep their numbers.
TEST_F(TuiNodes, NodesArePlacedAgainAfterTheirBoxesChange) {
  put("res/ccb/inner_box.tui", R"({"ver": 3, "type": "group", "id": "root", "boxsize": [100, 100, 1],
      "children": [{"type": "rect", "id": "corner", "color": [1, 1, 1], "boxsize": [10, 10, 0], "pos": [0, 0, 3],
                    "anchor": [1, 0]}]})");
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->root_parent_width = 400;
  opts->root_parent_height = 400;
  auto root = load_children(R"(
    {"type": "group", "id": "half", "boxsize": [50, 50, 1], "pos": [50, 50, 4], "anchor": [0.5, 0.5], "children": [
      {"type": "rect", "id": "dot", "color": [1, 1, 1], "boxsize": [4, 4, 0], "pos": [10, 10, 2]},
      {"type": "container", "id": "clip", "boxsize": [100, 100, 1], "pos": [0, 0, 1], "anchor": [0, 1], "children": [
        {"type": "rect", "id": "mid", "color": [1, 1, 1], "boxsize": [2, 2, 0], "pos": [50, 50, 4]}]},
      {"type": "tui", "id": "nested", "tui": "ccb/inner_box.tui", "boxsize": [100, 100, 1], "pos": [0, 0, 1],
       "anchor": [0, 1]}]},
    {"type": "scrollview", "id": "list", "tui": "ccb/rows.tui", "boxsize": [200, 100, 0], "pos": [0, 0, 1],
     "anchor": [0, 1]})",
                            opts);
  ASSERT_TRUE(root);
  auto root_node = mgr_tui::node(root);
  // The file gives the root a fixed 400 x 400. Replacing the stored entry by 100 percent makes the
  // next placement read the parent size from the options instead.
  root_node->tui_size = json::array({100, 100, 1});
  struct Where {
    const char* id;
    double x, y;
  };
  // An ASSERT in here leaves the lambda only, so the test goes on after a missing node. The text
  // in "when" tells which of the two passes failed.
  auto check = [&](std::initializer_list<Where> where, const char* when) {
    for (const auto& w : where) {
      auto n = mgr_tui::tui_all(root, w.id);
      ASSERT_TRUE(n) << w.id;
      EXPECT_DOUBLE_EQ(n->x(), w.x) << w.id << " " << when;
      EXPECT_DOUBLE_EQ(n->y(), w.y) << w.id << " " << when;
    }
  };
  // 400 x 400: the half box is 200 x 200 at the centre.
  check({{"half", 100, 100},
         {"dot", 190, 10},
         {"clip", 0, 0},
         {"mid", 0, 0},
         {"nested", 0, 0},
         {"corner", 200, 200},
         {"row", 0, 0}},
        "as built");
  auto list = std::dynamic_pointer_cast<engine::widget::ScrollView>(mgr_tui::tui_all(root, "list"));
  ASSERT_TRUE(list);
  // Checked before and after the change, because placing the content again as an ordinary child
  // could shift it inside its scrolling area.
  EXPECT_DOUBLE_EQ(list->content()->child(0)->y(), 0);
  // The loaded tree still refers to this options object, so the new size reaches it without
  // another load.
  opts->root_parent_width = 200;
  opts->root_parent_height = 100;
  // The root comes first: its children are measured against the box it records. At 200 x 100 the
  // half box is 100 x 50, centred on (100, 50), so it starts at (50, 25). The dot, 10 from the
  // right edge, moves to 100 - 10 = 90.
  mgr_tui::tui_updateLayout(root);
  mgr_tui::tui_updateChildrenLayout(root);
  EXPECT_EQ(root_node->tui_content_width, 200);
  check({{"half", 50, 25},
         {"dot", 90, 10},
         {"clip", 0, 0},
         {"mid", 0, 0},
         {"nested", 0, 0},
         {"corner", 100, 50},
         {"row", 0, 0}},
        "after the root box became 200 x 100");
  // The scroll view's content still starts at the top of its scrolling area.
  EXPECT_DOUBLE_EQ(list->content()->child(0)->y(), 0);
  EXPECT_NEAR(mgr_tui::tui_all(root, "row")->contentBounds().yMin, list->contentBounds().yMin, 1e-9);
  // The container is 100 percent of the half box, so it has shrunk from 200 to 100. Its "mid"
  // child stays at (0, 0), because a container's children are measured from its centre.
  EXPECT_DOUBLE_EQ(mgr_tui::tui_all(root, "clip")->width(), 100);
}

// A node can be removed by a timeline that knows nothing of layouts. The sequences running inside
// the removed node must then end too, or they would go on driving nodes that are no longer shown.
TEST_F(TuiNodes, ATimelineThatRemovesALayoutNodeEndsTheSequencesRunningBelowIt) {
  put("res/ccb/panel.tui", std::string(R"({"ver": 3, "type": "group", "id": "root", "boxsize": [400, 400, 0],
      "sequences": [{"name": "go", "sequenceId": 0, "autoPlay": true}], "children": [)") +
                               kTracks + "]}");
  auto root = load_children(R"({"type": "tui", "id": "panel", "tui": "ccb/panel.tui"},
                               {"type": "rect", "id": "plain", "color": [1, 1, 1], "boxsize": [4, 4, 0]})");
  ASSERT_TRUE(root);
  auto panel = mgr_tui::tui_all(root, "panel");
  std::vector<std::string> ends;
  // The callback tells how the sequence ended. It lasts 1000 ms and the test advances 200, so it
  // cannot complete by itself.
  mgr_tui::play(panel, "go", 0, [&](const c_timeline::Event& e) { ends.push_back(e.type); });
  auto remover = c_timeline::create();
  auto plain = mgr_tui::tui_all(root, "plain");
  // The second target has no sequences, which covers removal when there is nothing to end.
  for (const auto& target : {panel, plain}) {
    c_timeline::Track t;
    t.property = "_remove";
    // The keyframe at 100 falls inside the 200 ms advanced below.
    t.keyframes = {{100, 1, ""}};
    remover->add_obj_ani(target, {t});
  }
  remover->play(1);
  h_->advance_ms(200);
  EXPECT_TRUE(panel->removed());
  EXPECT_TRUE(mgr_tui::tui_all(root, "mover") == nullptr);
  // Exactly one end event, and it is the cancel, so the callback is not run twice for one removal.
  EXPECT_EQ(ends, std::vector<std::string>{"canceled"});
  EXPECT_TRUE(plain->removed());
  // Removal stops at the targets; the parent that held both of them stays.
  EXPECT_FALSE(root->removed());
}

}  // namespace
