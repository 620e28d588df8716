// The particle emitter: a group of image particles made from an emitter parameter record
// (the key names the particle tools write: textureFileName, maxParticles, particleLifespan,
// speed, angle, start and finish colours and sizes, gravity, emissionRate, duration, each
// with its "...Variance" where the record has one). Particles are spawned, moved and faded
// on the runtime's frame loop; every random draw comes from the emitter's own generator, so
// a run on the virtual clock with the same seed gives the same particles.
//
// The record measures angles counter-clockwise from the right and y upward, as the tools
// do; particles move in the group's own coordinates (y downward).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/json.h"
#include "engine/random.h"
#include "engine/runtime.h"

namespace engine {

struct EmitterParams {
  std::string textureFileName;
  int maxParticles = 0;
  double lifespan = 1, lifespanVariance = 0;  // seconds
  double speed = 0, speedVariance = 0;        // units per second
  double angle = 0, angleVariance = 0;        // degrees
  Color startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
  Color finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
  double startSize = 0, startSizeVariance = 0, finishSize = -1, finishSizeVariance = 0;  // -1: as start
  double sourceVarianceX = 0, sourceVarianceY = 0;
  double gravityX = 0, gravityY = 0;  // units per second squared, y upward
  double emissionRate = 0;            // particles per second; 0 takes maxParticles / lifespan
  double duration = -1;               // seconds of emitting; -1 for ever

  // Reads a record; missing or non-numeric keys keep the defaults above.
  static EmitterParams from_json(const json& record);
};

class Emitter : public Group {
 public:
  // The emitter starts at once. texture is the particles' image file (the record's
  // textureFileName already resolved by the caller).
  static std::shared_ptr<Emitter> create(const EmitterParams& params, const std::string& texture,
                                         uint64_t seed = 1);
  ~Emitter() override;

  const EmitterParams& params() const { return params_; }
  // start begins emitting afresh (its duration counted from now); stop ends emitting, and
  // the particles already out live their lives.
  void start();
  void stop();
  bool emitting() const { return emitting_; }
  int liveParticles() const;

 protected:
  explicit Emitter(const EmitterParams& p) : params_(p) {}
  void on_removed() override;

 private:
  struct Particle {
    ImagePtr image;
    bool alive = false;
    double x = 0, y = 0, vx = 0, vy = 0;  // y downward
    double age = 0, life = 1;
    Color from, to;
    double size_from = 0, size_to = 0;
  };
  void tick(double now_ms);
  void spawn();
  void draw(Particle& p) const;
  double vary(double base, double variance);
  void unhook();

  EmitterParams params_;
  std::string texture_;
  Random random_;
  std::vector<Particle> particles_;
  bool emitting_ = false;
  double emitted_for_ = 0;  // seconds since start
  double owed_ = 0;         // fraction of a particle carried to the next frame
  double last_ms_ = 0;
  ListenerId frame_ = 0;
};

using EmitterPtr = std::shared_ptr<Emitter>;

}  // namespace engine
