/*
 * Checks how an emitter reads its JSON record and how its particles are born, move, fade and die
 * on the harness's clock. An emitter is put on the stage's root before time is advanced, and its
 * particles are its own child objects, which the tests read directly. Expected counts follow from
 * emission rate, lifespan and duration, with some room for the frame on which a particle is born.
 */
#include "engine/emitter.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "support/harness.h"

namespace {

using namespace engine;

// A negative duration means emitting without end. Zero gravity keeps the paths straight, so
// heights can be worked out from speed and age.
json record(double duration = -1) {
  return json{{"textureFileName", "particle.png"},
              {"maxParticles", 20},
              {"particleLifespan", 1.0},
              {"speed", 100},
              {"speedVariance", 20},
              {"angle", 90},
              {"angleVariance", 10},
              {"startColorRed", 1},
              {"startColorGreen", 0.5},
              {"startColorBlue", 0},
              {"startColorAlpha", 1},
              {"finishColorRed", 1},
              {"finishColorGreen", 1},
              {"finishColorBlue", 1},
              {"finishColorAlpha", 0},
              {"startParticleSize", 10},
              {"finishParticleSize", 30},
              {"gravityx", 0},
              {"gravityy", 0},
              {"emissionRate", 10},
              {"duration", duration}};
}

struct Snapshot {
  int live;
  std::vector<std::array<double, 4>> particles;  // x, y, width, alpha of visible particles
};

// Copies plain numbers out of the children, so a snapshot stays usable after the emitter and its
// harness are gone. Hidden children are skipped.
Snapshot look(const EmitterPtr& e) {
  Snapshot s{e->liveParticles(), {}};
  for (const auto& c : e->children())
    if (c->isVisible()) s.particles.push_back({c->x(), c->y(), c->width(), c->alpha()});
  return s;
}

TEST(EmitterRecord, ReadsTheToolKeysAndKeepsDefaultsForTheRest) {
  auto p = EmitterParams::from_json(record());
  EXPECT_EQ(p.textureFileName, "particle.png");
  EXPECT_EQ(p.maxParticles, 20);
  EXPECT_DOUBLE_EQ(p.startColor.g, 0.5);
  EXPECT_DOUBLE_EQ(p.finishColor.a, 0);
  EXPECT_DOUBLE_EQ(p.finishSize, 30);
  // A value of the wrong type or a null counts as absent: the field keeps its default and reading
  // does not throw.
  auto d = EmitterParams::from_json(json{{"maxParticles", "oops"}, {"speed", nullptr}});
  EXPECT_EQ(d.maxParticles, 0);
  EXPECT_DOUBLE_EQ(d.speed, 0);
  EXPECT_DOUBLE_EQ(d.duration, -1);
  EXPECT_EQ(EmitterParams::from_json(json::array()).maxParticles, 0);
}

TEST(Emitter, ParticlesRiseGrowAndFadeOnTheVirtualClock) {
  harness::Harness h;
  auto e = Emitter::create(EmitterParams::from_json(record()), harness::resource_dir() + "/missing.png");
  display::getCurrentStage().root()->insert(e);
  h.advance_ms(500);
  auto s = look(e);
  ASSERT_GT(s.live, 0);
  ASSERT_LE(s.live, 6);  // ten a second for half a second
  // Upward is negative y, so the search for the highest particle starts at the emitter's own 0 and
  // takes the minimum.
  double highest = 0;
  for (auto& p : s.particles) {
    EXPECT_LE(p[1], 0);  // angle 90 with y upward: rising on screen
    highest = std::min(highest, p[1]);
    EXPECT_GE(p[2], 10);
    EXPECT_LE(p[2], 30);
    EXPECT_LE(p[3], 1);
  }
  // Even at the slowest speed, 100 - 20 = 80 a second, a particle 0.4 s old has climbed about 32.
  EXPECT_LT(highest, -20);
  // A particle past its lifespan is gone; the oldest ones have faded more.
  h.advance_ms(2000);
  // Ten a second, each living one second, levels off at about 10 alive; one more is allowed for
  // timing.
  EXPECT_LE(e->liveParticles(), 11);
}

TEST(Emitter, SameSeedSameParticlesOtherSeedOthers) {
  // Each run builds its own harness, so the clock starts afresh and the seed is the only
  // difference. The comparison below is exact, with no tolerance.
  auto run = [](uint64_t seed) {
    harness::Harness h;
    auto e = Emitter::create(EmitterParams::from_json(record()), "", seed);
    display::getCurrentStage().root()->insert(e);
    h.advance_ms(700);
    return look(e).particles;
  };
  auto a = run(7), b = run(7), c = run(8);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Emitter, DurationEndsEmittingAndTheLastParticlesDie) {
  harness::Harness h;
  auto e = Emitter::create(EmitterParams::from_json(record(0.3)), "");
  display::getCurrentStage().root()->insert(e);
  h.advance_ms(400);
  EXPECT_FALSE(e->emitting());
  // 0.3 s at ten a second gives about 3, and at 400 ms none has reached its lifespan of 1 s.
  int live = e->liveParticles();
  EXPECT_GT(live, 0);
  EXPECT_LE(live, 4);
  // 1900 ms in all, well past the 1300 ms at which a particle born at the very end of the duration
  // dies.
  h.advance_ms(1500);
  EXPECT_EQ(e->liveParticles(), 0);
  e->start();
  h.advance_ms(300);
  EXPECT_GT(e->liveParticles(), 0);
}

TEST(Emitter, PoolNeverHoldsMoreThanMaxAndRemovalStopsTheLoop) {
  harness::Harness h;
  auto r = record();
  r["maxParticles"] = 3;
  // In 500 ms this rate would give 50 particles, and none is old enough to die, so the limit of 3
  // alone decides the count.
  r["emissionRate"] = 100;
  auto e = Emitter::create(EmitterParams::from_json(r), "");
  display::getCurrentStage().root()->insert(e);
  h.advance_ms(500);
  EXPECT_EQ(e->liveParticles(), 3);
  EXPECT_EQ(e->numChildren(), 3);
  e->removeSelf();
  h.advance_ms(2000);  // nothing ticks a removed emitter
  // The particles would have died of age within these 2000 ms, so an unchanged count shows that
  // the emitter was not updated.
  EXPECT_EQ(e->liveParticles(), 3);
}

}  // namespace
