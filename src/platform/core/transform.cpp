/*
 * Composes world position, rotation and scale from local values by walking up the parents on each
 * read; nothing is cached, so deep hierarchies pay for every call. Mat3 does the matrix work and
 * the conversion to and from Euler angles, and the recursion ends at a root, whose local values
 * are its world values. World setters go the other way: they undo the parent's part and store
 * through the local setters, which raise the version and report watched transforms. Moving a
 * parent leaves its children's versions unchanged.
 */
#include "platform/core/transform.hpp"

#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"

namespace tw {

Mat3 Mat3::operator*(const Mat3& o) const {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

// Transposed cofactors divided by the determinant. The limit is on the determinant, so a uniform
// scale below about 0.0001 counts as zero too.
Mat3 Mat3::inverse() const {
  const auto& a = m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Mat3 r;
  if (std::fabs(det) < 1e-12f) return r;  // a zero scale has no inverse; identity keeps values finite
  float id = 1.0f / det;
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * id;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * id;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * id;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * id;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * id;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * id;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;
  return r;
}

// to_euler() reads the angles back from these same entries, so the two must change together.
Mat3 Mat3::rotation(Vec3 e) {
  float a = e.x * kDeg2Rad, b = e.y * kDeg2Rad, c = e.z * kDeg2Rad;
  float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
  Mat3 r;
  // Ry * Rx * Rz
  r.m[0][0] = cb * cc + sb * sa * sc;
  r.m[0][1] = -cb * sc + sb * sa * cc;
  r.m[0][2] = sb * ca;
  r.m[1][0] = ca * sc;
  r.m[1][1] = ca * cc;
  r.m[1][2] = -sa;
  r.m[2][0] = -sb * cc + cb * sa * sc;
  r.m[2][1] = sb * sc + cb * sa * cc;
  r.m[2][2] = cb * ca;
  return r;
}

Mat3 Mat3::scale(Vec3 s) {
  Mat3 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

static float wrap360(float d) {
  // fmod keeps the sign: -90 stays -90 here and becomes 270 on the next line.
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9999f) r = 0;
  return r;
}

Vec3 Mat3::to_euler() const {
  float sa = -m[1][2];
  // Rounding in a matrix product can push this slightly past 1, where asin would give NaN.
  sa = clampf(sa, -1, 1);
  float a = std::asin(sa), b, c;
  if (std::fabs(sa) < 0.99999f) {
    b = std::atan2(m[0][2], m[2][2]);
    c = std::atan2(m[1][0], m[1][1]);
  } else {
    // With x at 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y
    // carries both: (90, 50, 20) comes back as (90, 30, 0).
    b = std::atan2(-m[2][0], m[0][0]);
    c = 0;
  }
  return {wrap360(a * kRad2Deg), wrap360(b * kRad2Deg), wrap360(c * kRad2Deg)};
}

void Transform::report_move() { owner_->scene().transform_moved(*owner_); }

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}
std::size_t Transform::child_count() const { return owner_->children().size(); }
Transform* Transform::child(std::size_t i) const {
  const auto& c = owner_->children();
  return i < c.size() ? &c[i]->transform() : nullptr;
}
Transform* Transform::find(const char* name) const {
  for (GameObject* c : owner_->children())
    if (c->name == name) return &c->transform();
  return nullptr;
}
void Transform::set_parent(Transform* p, bool stays) { owner_->set_parent(p ? &p->game_object() : nullptr, stays); }

Mat3 Transform::world_rotation() const {
  Mat3 r = Mat3::rotation(local_euler_);
  Transform* p = parent();
  return p ? p->world_rotation() * r : r;
}
Mat3 Transform::world_linear() const {
  Mat3 l = Mat3::rotation(local_euler_) * Mat3::scale(local_scale_);
  Transform* p = parent();
  return p ? p->world_linear() * l : l;
}

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? p->transform_point(local_pos_) : local_pos_;
}
void Transform::set_position(Vec3 w) {
  Transform* p = parent();
  // Under a parent with a zero scale the inverse is identity, so the plain world offset is stored.
  set_local_position(p ? p->inverse_transform_point(w) : w);
}
Vec3 Transform::transform_point(Vec3 local) const { return world_linear() * local + position(); }
Vec3 Transform::inverse_transform_point(Vec3 world) const { return world_linear().inverse() * (world - position()); }

Vec3 Transform::euler_angles() const {
  // A root skips the matrix, which would rewrite its angles: x = 120 would come back as (60, 180,
  // 180).
  if (!parent()) {
    return {wrap360(local_euler_.x), wrap360(local_euler_.y), wrap360(local_euler_.z)};
  }
  return world_rotation().to_euler();
}
void Transform::set_euler_angles(Vec3 e) {
  Transform* p = parent();
  if (!p) {
    set_local_euler_angles(e);
    return;
  }
  // Solves parent * local = wanted for the local rotation.
  Mat3 local = p->world_rotation().inverse() * Mat3::rotation(e);
  set_local_euler_angles(local.to_euler());
}
Vec3 Transform::lossy_scale() const {
  Transform* p = parent();
  if (!p) return local_scale_;
  // Multiplies axis by axis and ignores rotation: a child turned 90 degrees under a parent scaled
  // (2, 1, 1) still reports x = 2.
  Vec3 ps = p->lossy_scale();
  return {ps.x * local_scale_.x, ps.y * local_scale_.y, ps.z * local_scale_.z};
}
Vec3 Transform::up() const { return world_rotation() * Vec3{0, 1, 0}; }
Vec3 Transform::right() const { return world_rotation() * Vec3{1, 0, 0}; }

}  // namespace tw
