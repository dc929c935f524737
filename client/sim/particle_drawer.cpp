// A particle drawn as the piece it was cut from: moved from where it was
// cut to where it has flown, turned by its spin about the axis its frame
// names, lit in one grey.
#include "client/core/app_frame.h"
#include "client/render/obj3d/poly3d.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/transform.h"
#include "client/sim/particle_system.h"

namespace {
const ColourRecord kGrey[4] = {{255, 127, 127, 127, 0xFF7F7F7Fu},
                               {255, 127, 127, 127, 0xFF7F7F7Fu},
                               {255, 127, 127, 127, 0xFF7F7F7Fu},
                               {255, 127, 127, 127, 0xFF7F7F7Fu}};
}  // namespace

bool ParticleSystem::PipeDrawer(const Particle& particle) {
  // Nothing draws before the renderer runs; the particle lives on.
  if (!RenderPipe::Initialised()) return true;
  Poly3D poly;
  for (int32_t i = 0; i < 3; ++i) {
    const TriangleVertex& v = particle.piece.v[i];
    poly.corners[i] = Poly3DCorner{v.x, v.y, v.z, v.u, v.v};
  }
  poly.four = 0;
  float centre[3];
  poly.Centroid(centre);
  poly.Translate(centre);
  poly.Transform(particle.spinAngle, particle.position, particle.frame);
  poly.texture = particle.texture;
  RenderPipe::LoadMatrix(AppCamera().world);
  poly.Draw(kGrey);
  return true;
}
