/*
 * Runs a particle system over a fixed pool of slots. from_json() turns a record into parameters,
 * create() sizes the pool and calls start(), and start() hooks tick() to the runtime's frames.
 * Each tick first ages and moves the living particles, then works out how many new ones are due
 * and has spawn() fill free slots. The frame hook outlives stop() so that particles already out
 * can finish; removal or destruction takes it away.
 */
#include "engine/emitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

double num(const json& record, const char* key, double fallback) {
  return to_number(field(record, key)).value_or(fallback);
}

// Builds four keys from the prefix, such as "startColorRed"; each channel falls back on its own.
Color colour(const json& record, const std::string& prefix, Color fallback) {
  return {num(record, (prefix + "Red").c_str(), fallback.r),
          num(record, (prefix + "Green").c_str(), fallback.g),
          num(record, (prefix + "Blue").c_str(), fallback.b),
          num(record, (prefix + "Alpha").c_str(), fallback.a)};
}

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

// A long frame gap (a paused app, a debugger) would otherwise burst out a whole second of
// particles at once.
constexpr double kMaxStepS = 0.1;

}  // namespace

EmitterParams EmitterParams::from_json(const json& r) {
  EmitterParams p;
  if (const auto& t = field(r, "textureFileName"); t.is_string()) p.textureFileName = t.get<std::string>();
  // Clamped as a double before the cast, so a huge or negative number still gives a valid pool
  // size.
  p.maxParticles = static_cast<int>(std::clamp(num(r, "maxParticles", 0), 0.0, 10000.0));
  p.lifespan = std::max(0.0, num(r, "particleLifespan", p.lifespan));
  p.lifespanVariance = num(r, "particleLifespanVariance", 0);
  p.speed = num(r, "speed", 0);
  p.speedVariance = num(r, "speedVariance", 0);
  p.angle = num(r, "angle", 0);
  p.angleVariance = num(r, "angleVariance", 0);
  p.startColor = colour(r, "startColor", p.startColor);
  p.startColorVariance = colour(r, "startColorVariance", p.startColorVariance);
  p.finishColor = colour(r, "finishColor", p.finishColor);
  p.finishColorVariance = colour(r, "finishColorVariance", p.finishColorVariance);
  p.startSize = num(r, "startParticleSize", 0);
  p.startSizeVariance = num(r, "startParticleSizeVariance", 0);
  p.finishSize = num(r, "finishParticleSize", -1);
  p.finishSizeVariance = num(r, "finishParticleSizeVariance", 0);
  p.sourceVarianceX = num(r, "sourcePositionVariancex", 0);
  p.sourceVarianceY = num(r, "sourcePositionVariancey", 0);
  p.gravityX = num(r, "gravityx", 0);
  p.gravityY = num(r, "gravityy", 0);
  p.emissionRate = std::max(0.0, num(r, "emissionRate", 0));
  p.duration = num(r, "duration", -1);
  return p;
}

std::shared_ptr<Emitter> Emitter::create(const EmitterParams& params, const std::string& texture,
                                         uint64_t seed) {
  std::shared_ptr<Emitter> e(new Emitter(params));
  e->texture_ = texture;
  e->random_.set_seed(seed);
  e->particles_.resize(static_cast<size_t>(params.maxParticles));
  // Must come after the shared_ptr owns the object, because start() calls shared_from_this().
  e->start();
  return e;
}

Emitter::~Emitter() {
  unhook();
}

void Emitter::unhook() {
  if (!frame_) return;
  // The destructor can come here when there is no current runtime, so null is accepted.
  if (auto* rt = Runtime::current_or_null()) rt->remove_frame_listener(frame_);
  // Zero means not hooked; it makes a second call do nothing and lets start() hook again.
  frame_ = 0;
}

void Emitter::on_removed() {
  unhook();
  Group::on_removed();
}

void Emitter::start() {
  if (removed()) return;
  emitting_ = true;
  emitted_for_ = 0;
  owed_ = 0;
  // A restart keeps the existing listener; a second one would call tick() twice a frame.
  if (frame_) return;
  auto& rt = Runtime::current();
  last_ms_ = rt.now_ms();
  // The listener holds a weak pointer, so the runtime's list does not keep the emitter alive.
  std::weak_ptr<Emitter> weak = std::static_pointer_cast<Emitter>(shared_from_this());
  frame_ = rt.add_frame_listener([weak](const FrameEvent& fe) {
    if (auto self = weak.lock()) self->tick(fe.time_ms);
  });
}

void Emitter::stop() {
  emitting_ = false;
}

int Emitter::liveParticles() const {
  return static_cast<int>(
      std::count_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.alive; }));
}

double Emitter::vary(double base, double variance) {
  // Zero variance draws no random number, so making a variance non-zero shifts all later draws of
  // the same seed.
  if (variance == 0) return base;
  // Maps a draw from 0 to 1 onto plus or minus variance: 0.75 with variance 10 adds 5.
  return base + variance * (random_.unit() * 2 - 1);
}

void Emitter::spawn() {
  auto it = std::find_if(particles_.begin(), particles_.end(), [](const Particle& p) { return !p.alive; });
  // With no free slot the particle is dropped.
  if (it == particles_.end()) return;
  Particle& p = *it;
  const auto& c = params_;
  p.alive = true;
  p.age = 0;
  p.life = std::max(0.0, vary(c.lifespan, c.lifespanVariance));
  p.x = vary(0, c.sourceVarianceX);
  // Negated to turn the record's upward y into the group's downward y, as for vy below: angle 90
  // at speed 100 gives vy = -100.
  p.y = -vary(0, c.sourceVarianceY);
  double a = vary(c.angle, c.angleVariance) * std::numbers::pi / 180;
  double v = vary(c.speed, c.speedVariance);
  p.vx = std::cos(a) * v;
  p.vy = -std::sin(a) * v;
  auto vary_colour = [this](const Color& base, const Color& var) {
    return Color{std::clamp(vary(base.r, var.r), 0.0, 1.0), std::clamp(vary(base.g, var.g), 0.0, 1.0),
                 std::clamp(vary(base.b, var.b), 0.0, 1.0), std::clamp(vary(base.a, var.a), 0.0, 1.0)};
  };
  p.from = vary_colour(c.startColor, c.startColorVariance);
  p.to = vary_colour(c.finishColor, c.finishColorVariance);
  p.size_from = std::max(0.0, vary(c.startSize, c.startSizeVariance));
  // A negative finish size takes the already varied start size, so the particle keeps its size for
  // life.
  p.size_to = c.finishSize < 0 ? p.size_from : std::max(0.0, vary(c.finishSize, c.finishSizeVariance));
  // Images are made on a slot's first use and then reused; a dead particle's image is only hidden.
  if (!p.image) {
    p.image = Image::create(texture_, p.size_from, p.size_from);
    insert(p.image);
  }
  p.image->set_isVisible(true);
  draw(p);
}

void Emitter::draw(Particle& p) const {
  // A zero life counts as finished, which avoids dividing by zero.
  double t = p.life > 0 ? std::clamp(p.age / p.life, 0.0, 1.0) : 1;
  double size = lerp(p.size_from, p.size_to, t);
  p.image->set_x(p.x);
  p.image->set_y(p.y);
  p.image->set_width(size);
  p.image->set_height(size);
  // Opacity goes through set_alpha below, so the fill stays at alpha 1 and the fade is not applied
  // twice.
  p.image->setFillColor(
      Color{lerp(p.from.r, p.to.r, t), lerp(p.from.g, p.to.g, t), lerp(p.from.b, p.to.b, t), 1});
  p.image->set_alpha(lerp(p.from.a, p.to.a, t));
}

void Emitter::tick(double now_ms) {
  if (removed()) {
    unhook();
    return;
  }
  // A clock that steps back gives 0, and a 2 second gap counts as 0.1.
  double dt = std::clamp((now_ms - last_ms_) / 1000, 0.0, kMaxStepS);
  last_ms_ = now_ms;
  if (dt <= 0) return;
  for (auto& p : particles_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.alive = false;
      p.image->set_isVisible(false);
      continue;
    }
    // Velocity changes before position, so this frame's gravity already affects this frame's move.
    p.vx += params_.gravityX * dt;
    p.vy -= params_.gravityY * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    draw(p);
  }
  if (!emitting_) return;
  double step = dt;
  if (params_.duration >= 0) {
    // Only the time left in the duration emits: with duration 1, emitted_for_ 0.95 and dt 0.1,
    // step is 0.05 and this is the last emitting frame.
    step = std::min(dt, std::max(0.0, params_.duration - emitted_for_));
    if (emitted_for_ + dt >= params_.duration) emitting_ = false;
  }
  emitted_for_ += dt;
  // Without a rate, the pool is spread over one lifespan: 100 particles living 2 seconds give 50
  // per second.
  double rate = params_.emissionRate > 0 ? params_.emissionRate
                : params_.lifespan > 0   ? params_.maxParticles / params_.lifespan
                                         : 0;
  // At 50 per second and 0.016 s frames, 0.8 is owed after the first frame and 1.6 after the
  // second, which spawns one and carries 0.6.
  owed_ += rate * step;
  while (owed_ >= 1) {
    owed_ -= 1;
    spawn();
  }
  // A full pool drops what it cannot hold rather than saving it up.
  if (liveParticles() >= params_.maxParticles) owed_ = std::min(owed_, 1.0);
}

}  // namespace engine
