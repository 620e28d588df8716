/*
 * Checks the display tree, its geometry and the objects drawn in it, without comparing rendered
 * pixels. Each test first starts a harness, which supplies the stage and a clock that moves only
 * when the test advances it. Objects made without a parent group go to the stage's root, and
 * positions are read back as content bounds after every ancestor's transform. Sprites and
 * transitions are checked by advancing the clock by known amounts and reading their state.
 */
#include "engine/display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/files.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "png_fixture.h"
#include "support/harness.h"

namespace {

using namespace engine;

// For single points mapped through transforms. Exact equality would fail on rounding, since the
// cosine of 90 degrees does not come out as exactly 0 in floating point.
constexpr double kEps = 1e-9;

void expect_bounds(const Bounds& b, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(b.xMin, x0, 1e-6);
  EXPECT_NEAR(b.yMin, y0, 1e-6);
  EXPECT_NEAR(b.xMax, x1, 1e-6);
  EXPECT_NEAR(b.yMax, y1, 1e-6);
}

// Children from back to front, as raw pointers to compare by identity. They own nothing, so the
// result is good only while something else holds the children.
std::vector<DisplayObject*> order(const Group& g) {
  std::vector<DisplayObject*> out;
  for (const auto& c : g.children()) out.push_back(c.get());
  return out;
}

TEST(DisplayTree, InsertAtIndexMovesBetweenParentsAndReorders) {
  harness::Harness h;
  auto g = display::newGroup();
  auto other = display::newGroup();
  auto a = display::newRect(g, 0, 0, 10, 10);
  auto b = display::newRect(g, 0, 0, 10, 10);
  auto c = display::newRect(other, 0, 0, 10, 10);
  EXPECT_EQ(g->parent(), display::getCurrentStage().root().get());

  // Indexes count from 0: putting c at 1 in {a, b} gives {a, c, b}.
  g->insert(1, c);  // leaves its old parent first
  EXPECT_EQ(other->numChildren(), 0);
  EXPECT_EQ(c->parent(), g.get());
  EXPECT_EQ(order(*g), (std::vector<DisplayObject*>{a.get(), c.get(), b.get()}));

  // a is already a child here, so this is a move: it leaves the front of the list and lands last,
  // and the group still has three children.
  g->insert(99, a);  // clamped to the end
  EXPECT_EQ(order(*g), (std::vector<DisplayObject*>{c.get(), b.get(), a.get()}));
  a->toBack();
  b->toFront();
  EXPECT_EQ(order(*g), (std::vector<DisplayObject*>{a.get(), c.get(), b.get()}));
  EXPECT_EQ(g->child(0), a);
  EXPECT_EQ(g->child(3), nullptr);
  EXPECT_EQ(g->child(-1), nullptr);

  // A group cannot be put inside itself or its own descendants.
  auto inner = display::newGroup(g);
  // Such an insert would make a cycle with no way up to the stage. It is ignored, and g keeps the
  // parent it had.
  inner->insert(g);
  EXPECT_EQ(g->parent(), display::getCurrentStage().root().get());

  EXPECT_TRUE(g->remove(c));
  EXPECT_FALSE(g->remove(c));
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_FALSE(c->removed());  // taken out, not ended: it can go elsewhere
}

TEST(DisplayTree, RemoveSelfEndsTheSubtreeAndItsTransitions) {
  harness::Harness h;
  auto g = display::newGroup();
  auto r = display::newRect(g, 0, 0, 10, 10);
  r->add_touch_listener([](const TouchEvent&) { return true; });
  auto t = transition::to(r, TweenParams{.time = 1000}.set("x", 100));
  // Removal must end a transition silently. If either callback ran, game code would be handed an
  // object that has already ended.
  bool completed = false, cancelled = false;
  transition::to(g, TweenParams{.time = 1000,
                                .onComplete = [&](const DisplayObjectPtr&) { completed = true; },
                                .onCancel = [&](const DisplayObjectPtr&) { cancelled = true; }}
                        .set("alpha", 0));
  h.frames(3);
  // Taken in mid-transition, so that a single further step of the tween during the 2000 ms below
  // would show as a changed x.
  double x = r->x();
  g->removeSelf();
  EXPECT_TRUE(g->removed());
  EXPECT_TRUE(r->removed());
  EXPECT_EQ(g->parent(), nullptr);
  EXPECT_FALSE(r->has_touch_listeners());
  EXPECT_FALSE(h.rt().service<Transitions>().active(t));
  h.advance_ms(2000);
  EXPECT_EQ(r->x(), x);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(cancelled);
  g->removeSelf();  // a second time does nothing
}

TEST(DisplayGeometry, AnchorsScaleAndRotationPlaceTheGeometry) {
  harness::Harness h;
  struct Case {
    double ax, ay, xs, ys, rot;
    // The upright box around the transformed corners, in content coordinates. With anchor (0, 0)
    // turned by 90 degrees, the local span 0..40 by 0..20 becomes -20..0 by 0..40, and adding
    // (100, 50) gives 80..100 by 50..90.
    Bounds want;
  };
  // A 40 x 20 rectangle at (100, 50).
  const Case cases[] = {
      {0.5, 0.5, 1, 1, 0, {80, 40, 120, 60}},
      {0, 0, 1, 1, 0, {100, 50, 140, 70}},
      {1, 1, 1, 1, 0, {60, 30, 100, 50}},
      {0, 0, 2, 3, 0, {100, 50, 180, 110}},     // scales about the anchor
      {0.5, 0.5, 1, 1, 90, {90, 30, 110, 70}},  // turns about the anchor
      {0, 0, 1, 1, 90, {80, 50, 100, 90}},      // clockwise on screen: +x goes to +y
      {0.5, 0.5, -1, 1, 0, {80, 40, 120, 60}},
  };
  for (const auto& c : cases) {
    auto r = display::newRect(nullptr, 100, 50, 40, 20);
    r->set_anchorX(c.ax);
    r->set_anchorY(c.ay);
    r->set_xScale(c.xs);
    r->set_yScale(c.ys);
    r->set_rotation(c.rot);
    SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " scale " << c.xs << "x" << c.ys << " rot "
                                    << c.rot);
    expect_bounds(r->contentBounds(), c.want.xMin, c.want.yMin, c.want.xMax, c.want.yMax);
    // Sizes are those of the box on screen: a quarter turn swaps 40 and 20, and a mirrored scale
    // of -1 still gives a positive width.
    EXPECT_NEAR(r->contentWidth(), c.want.width(), 1e-6);
    EXPECT_NEAR(r->contentHeight(), c.want.height(), 1e-6);
  }
}

TEST(DisplayGeometry, AGroupsAnchorDoesNotMoveItsContentButAContainersDoes) {
  harness::Harness h;
  auto g = display::newGroup();
  g->set_x(10);
  g->set_y(20);
  auto r = display::newRect(g, 5, 5, 10, 10);
  g->set_anchorX(0);
  g->set_anchorY(1);
  // The rectangle spans 0..10 in the group on both axes, so only the group's position (10, 20)
  // shows. Had the anchors counted, the content would have shifted by part of its own size.
  expect_bounds(r->contentBounds(), 10, 20, 20, 30);
  EXPECT_DOUBLE_EQ(g->width(), 10);
  expect_bounds(g->contentBounds(), 10, 20, 20, 30);

  auto c = display::newContainer(nullptr, 100, 50);
  c->set_x(200);
  c->set_y(100);
  auto inside = display::newRect(c, 0, 0, 10, 10);
  // The container's origin is its centre.
  expect_bounds(c->contentBounds(), 150, 75, 250, 125);
  // The child sits at the container's centre (200, 100). Moving the anchor to the top left shifts
  // that centre by half of 100 x 50, to (250, 125), and the child goes with it.
  expect_bounds(inside->contentBounds(), 195, 95, 205, 105);
  c->set_anchorX(0);
  c->set_anchorY(0);
  expect_bounds(c->contentBounds(), 200, 100, 300, 150);
  expect_bounds(inside->contentBounds(), 245, 120, 255, 130);
}

TEST(DisplayGeometry, LocalAndContentCoordinatesRoundTrip) {
  harness::Harness h;
  auto outer = display::newGroup();
  outer->set_x(100);
  outer->set_y(200);
  outer->set_xScale(2);
  outer->set_yScale(2);
  auto inner = display::newGroup(outer);
  inner->set_x(10);
  inner->set_rotation(90);
  // From the inside out: (5, 0) turns to (0, 5), the inner x makes it (10, 5), the outer scale
  // (20, 10), and the outer position (120, 210).
  Point p = inner->localToContent(5, 0);
  EXPECT_NEAR(p.x, 120, kEps);
  EXPECT_NEAR(p.y, 210, kEps);
  Point back = inner->contentToLocal(p.x, p.y);
  EXPECT_NEAR(back.x, 5, kEps);
  EXPECT_NEAR(back.y, 0, kEps);
  // A rectangle's local origin is its centre, wherever its anchor puts it.
  auto r = display::newRect(outer, 0, 0, 10, 10);
  // With its left edge at the anchor, the 10-wide rectangle has its centre 5 to the right, which
  // the outer scale doubles: 100 + 10 = 110.
  r->set_anchorX(0);
  Point centre = r->localToContent(0, 0);
  EXPECT_NEAR(centre.x, 110, kEps);
  EXPECT_NEAR(centre.y, 200, kEps);
  // A collapsed scale has no inverse; the answer is finite.
  outer->set_xScale(0);
  // The zero scale is on the parent, so the conversion has to cope with a singular matrix built
  // from the whole chain, not just the object's own scale.
  Point flat = inner->contentToLocal(1, 1);
  EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y));
}

TEST(DisplayProperties, ByNameAndClamped) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 0, 0, 10, 10);
  // One value serves all ten names because 0.25 lies inside the 0..1 range of alpha, is a legal
  // size, and has an exact binary form.
  for (const char* name :
       {"x", "y", "xScale", "yScale", "rotation", "alpha", "anchorX", "anchorY", "width", "height"}) {
    EXPECT_TRUE(r->set_property(name, 0.25)) << name;
    EXPECT_DOUBLE_EQ(*r->get_property(name), 0.25) << name;
  }
  EXPECT_FALSE(r->set_property("nothing", 1));
  EXPECT_FALSE(r->get_property("nothing"));
  r->set_alpha(3);
  EXPECT_EQ(r->alpha(), 1);
  r->set_alpha(-1);
  EXPECT_EQ(r->alpha(), 0);

  auto t = display::newText(nullptr, {.text = "Hi", .fontSize = 20});
  EXPECT_TRUE(t->set_property("size", 30));
  EXPECT_EQ(t->size(), 30);
  EXPECT_FALSE(t->set_property("width", 5));  // measured, not set

  auto g = display::newGroup();
  g->setFillColor(1, 0, 0);  // nothing to fill: ignored
  r->setFillColor(1, 0, 0, 0.5);
  EXPECT_EQ(r->fillColor().g, 0);
  EXPECT_EQ(r->fillColor().a, 0.5);
}

TEST(DisplayImages, RealSizesFromFilesAndSheetsAndAnEmptyPlaceholder) {
  harness::Harness h;
  harness::TempDir dir;
  std::string png = dir.path() + "/pic.png";
  ASSERT_TRUE(Files::write_atomic(png, fixture::make_png(30, 12, [](int, int) { return 0xFF0000FFu; })));

  auto img = display::newImage(nullptr, png, 50, 60);
  EXPECT_TRUE(img->loaded());
  EXPECT_EQ(img->width(), 30);
  EXPECT_EQ(img->height(), 12);
  // The size comes from the file and the position is the centre: 50 less and plus 15, 60 less and
  // plus 6.
  expect_bounds(img->contentBounds(), 35, 54, 65, 66);

  auto stretched = display::newImageRect(nullptr, png, 60, 24);
  EXPECT_EQ(stretched->width(), 60);

  auto missing = display::newImage(nullptr, dir.path() + "/none.png");
  EXPECT_FALSE(missing->loaded());
  EXPECT_EQ(missing->width(), 0);
  // With an explicit size, a missing file still leaves a 20-wide object, so a layout built on it
  // holds; without one there is no size to fall back on.
  auto missing_rect = display::newImageRect(nullptr, dir.path() + "/none.png", 20, 20);
  EXPECT_FALSE(missing_rect->loaded());
  EXPECT_EQ(missing_rect->width(), 20);

  // Three frames of 10 fill the 30-pixel picture exactly. Frame 9 below is outside the sheet and
  // gives an object that is not loaded rather than a null pointer.
  auto sheet = ImageSheet::create(png, json{{"width", 10}, {"height", 12}, {"numFrames", 3}});
  ASSERT_TRUE(sheet);
  auto frame = display::newImage(nullptr, sheet, 2);
  EXPECT_TRUE(frame->loaded());
  EXPECT_EQ(frame->width(), 10);
  EXPECT_EQ(frame->sheetFrame(), 2);
  EXPECT_FALSE(display::newImage(nullptr, sheet, 9)->loaded());
}

TEST(DisplaySprites, SequencesPlayOnTheClock) {
  harness::Harness h;
  harness::TempDir dir;
  std::string png = dir.path() + "/strip.png";
  ASSERT_TRUE(Files::write_atomic(png, fixture::make_png(40, 10, [](int, int) { return 0x00FF00FFu; })));
  auto sheet = ImageSheet::create(png, json{{"width", 10}, {"height", 10}, {"numFrames", 4}});
  ASSERT_TRUE(sheet);

  // time covers one pass of the whole sequence, so each of these shows a frame for 100 ms. start
  // and the entries of frames are sheet frames counted from 1, and frame() is a position within
  // the sequence.
  auto s = display::newSprite(
      nullptr, sheet,
      {{.name = "walk", .start = 1, .count = 4, .time = 400},
       {.name = "once", .start = 2, .count = 3, .time = 300, .loopCount = 1},
       {.name = "pick", .frames = {4, 1, 3}, .time = 300},
       {.name = "bounce", .start = 1, .count = 3, .time = 300, .loopCount = 1, .loopDirection = "bounce"}});
  EXPECT_EQ(s->width(), 10);
  EXPECT_EQ(s->sequence(), "walk");
  EXPECT_EQ(s->frame(), 1);
  s->play();
  h.advance_ms(250);  // 100 ms a frame
  EXPECT_EQ(s->frame(), 3);
  // 450 ms of play in all, which is 50 ms into the second pass.
  h.advance_ms(200);  // loops for ever
  EXPECT_EQ(s->frame(), 1);
  s->pause();
  h.advance_ms(500);
  EXPECT_EQ(s->frame(), 1);

  // Changing the sequence also stops the sprite, so play() has to follow it.
  s->setSequence("once");
  EXPECT_FALSE(s->isPlaying());
  s->play();
  h.advance_ms(1000);  // one pass, then it stays on its last frame
  EXPECT_EQ(s->frame(), 3);
  // The sequence starts at sheet frame 2, so its third position is sheet frame 4.
  EXPECT_EQ(s->sheetFrame(), 4);
  EXPECT_FALSE(s->isPlaying());
  s->play();  // runs its pass again from the start
  EXPECT_EQ(s->frame(), 1);
  h.advance_ms(100);
  EXPECT_EQ(s->frame(), 2);

  s->setSequence("pick");
  s->setFrame(2);
  // Position 2 of {4, 1, 3} is sheet frame 1, and the clamped position 3 is sheet frame 3.
  EXPECT_EQ(s->sheetFrame(), 1);
  s->setFrame(9);  // clamped
  EXPECT_EQ(s->sheetFrame(), 3);

  s->setSequence("bounce");
  s->play();
  std::vector<int> seen;
  // Reads before advancing, so the first entry is the frame at play(). The turn does not repeat
  // frame 3, and the sixth reading shows the sprite resting on frame 1 after its only pass.
  for (int i = 0; i < 6; ++i) {
    seen.push_back(s->frame());
    h.advance_ms(100);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2, 1, 1}));
  s->setSequence("bounce");
  s->play();
  h.advance_ms(300);  // on the way back
  s->pause();
  h.advance_ms(1000);
  // Frame 2 occurs in both directions, so this reading alone proves little; the next one does,
  // since a sprite that had forgotten its direction would show 3.
  s->play();
  EXPECT_EQ(s->frame(), 2);
  h.advance_ms(100);
  EXPECT_EQ(s->frame(), 1);  // still going back after the pause

  s->setSequence("no such");  // keeps the current one
  EXPECT_EQ(s->sequence(), "bounce");
}

TEST(DisplayText, MeasuresThroughTheFontLayer) {
  harness::Harness h;
  auto t = display::newText(nullptr, {.text = "Hello", .font = font::kSystemFontBold, .fontSize = 40});
  // Compared only with other measurements, as the exact widths depend on the font's metrics.
  double w = t->width();
  EXPECT_GT(w, 0);
  EXPECT_GT(t->height(), 0);
  t->setText("Hello Hello");
  EXPECT_GT(t->width(), w);
  auto boxed = display::newText(nullptr, {.text = "a b c d e f g h", .fontSize = 20, .width = 50});
  // The given width stays the object's width even where the wrapped lines are narrower.
  EXPECT_EQ(boxed->width(), 50);
  EXPECT_GT(boxed->layout().lines.size(), 1u);
  auto embossed = display::newEmbossedText(nullptr, {.text = "E"});
  EXPECT_TRUE(embossed->embossed());
}

TEST(DisplayCapture, SizeIsExactAndPixelsComeFromTheRenderer) {
  harness::Harness h;
  auto g = display::newGroup();
  display::newRect(g, 100, 100, 40, 20);
  auto shot = display::capture(g);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 40);
  EXPECT_EQ(shot->height(), 20);
  // The capture is centred where the rectangle was, so it covers the original when shown.
  EXPECT_EQ(shot->x(), 100);
  EXPECT_EQ(shot->y(), 100);
  EXPECT_EQ(display::save(g, "../out.png", Folder::Temporary), false);  // leaves the folder

  auto snap = display::newSnapshot(nullptr, 64, 32);
  display::newRect(snap->group(), 0, 0, 10, 10);
  // Only a rise is required, not a step of one, so invalidate() is free to count in its own way.
  uint64_t v = snap->version();
  snap->invalidate();
  EXPECT_GT(snap->version(), v);
  // The declared 64 x 32 around the origin sets the bounds; the 10 x 10 child has no say in them.
  expect_bounds(snap->contentBounds(), -32, -16, 32, 16);
}

TEST(Stage, ContentAreaFromTheConfigurationAndOutputMapping) {
  harness::Harness h;
  Stage& s = display::getCurrentStage();
  EXPECT_GT(s.contentWidth(), 0);
  s.set_content_size(640, 1136);
  EXPECT_EQ(display::contentCenterX(), 320);
  // Each axis has its own factor: 180 / 360 * 640 = 320 and 320 / 640 * 1136 = 568.
  Point p = s.output_to_content(180, 320, 360, 640);  // stretched to a 360 x 640 window
  EXPECT_DOUBLE_EQ(p.x, 320);
  EXPECT_DOUBLE_EQ(p.y, 568);
  Point q = s.content_to_output(640, 1136, 360, 640);
  EXPECT_DOUBLE_EQ(q.x, 360);
  EXPECT_DOUBLE_EQ(q.y, 640);
}

}  // namespace

namespace {

// What an owner attached to a group does when the group goes: it removes the node it kept,
// which the group held as a child. The child must not reach back into the dying group.
struct RemovesOnDestruction {
  // A shared hold, which keeps the node alive while the destructor's body runs.
  engine::DisplayObjectPtr kept;
  ~RemovesOnDestruction() { kept->removeSelf(); }
};

TEST(DisplayTree, AChildThatOutlivesItsGroupHasNoParent) {
  harness::Harness h;
  engine::DisplayObjectPtr child;
  {
    // Not on the stage and never removed: the group ends when its last holder lets go.
    auto g = engine::Group::create();
    child = engine::display::newRect(g, 0, 0, 10, 10);
    // Locals end in reverse order: this pointer goes first and leaves the owner to the group, then
    // g goes and the group ends with the owner attached. child was declared outside the block, so
    // it lives on.
    auto owner = std::make_shared<RemovesOnDestruction>();
    owner->kept = child;
    g->attach("owner", owner);
    EXPECT_EQ(child->parent(), g.get());
  }
  EXPECT_EQ(child->parent(), nullptr);
  // The owner's destructor has already removed the child, so this is a repeated call on a node
  // without a parent.
  child->removeSelf();  // and nothing reaches the group that is gone
  EXPECT_TRUE(child->removed());
}

}  // namespace
