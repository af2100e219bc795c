#pragma once
// Position, rotation (Euler degrees about x, y, z, applied z then x then y) and scale, local to
// the parent; world values are composed through the parents on each read.
#include "platform/core/math.hpp"

namespace tw {

class GameObject;

struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  Mat3 operator*(const Mat3& o) const;
  Mat3 inverse() const;
  static Mat3 rotation(Vec3 euler_deg);
  static Mat3 scale(Vec3 s);
  Vec3 to_euler() const;  // of a pure rotation, degrees in [0, 360)
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  // Local values.
  Vec3 local_position() const { return local_pos_; }
  void set_local_position(Vec3 p) {
    local_pos_ = p;
    moved();
  }
  Vec3 local_euler_angles() const { return local_euler_; }
  void set_local_euler_angles(Vec3 e) {
    local_euler_ = e;
    moved();
  }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    moved();
  }

  // World values.
  Vec3 position() const;
  void set_position(Vec3 p);
  Vec3 euler_angles() const;
  void set_euler_angles(Vec3 e);
  Vec3 lossy_scale() const;
  // World rotation about z in degrees (the only one a 2D game usually needs).
  float rotation_z() const { return euler_angles().z; }

  // Unit axes in world space.
  Vec3 up() const;
  Vec3 right() const;

  void translate(Vec3 d) { set_position(position() + d); }
  void rotate(Vec3 euler_deg) { set_local_euler_angles(local_euler_ + euler_deg); }

  // Hierarchy, forwarded to the owner.
  GameObject& game_object() const { return *owner_; }
  Transform* parent() const;
  std::size_t child_count() const;
  Transform* child(std::size_t i) const;    // nullptr when out of range
  Transform* find(const char* name) const;  // direct child by name, active or not
  void set_parent(Transform* parent, bool world_position_stays = true);

  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;

  // Incremented whenever this transform's local values change; physics bodies use it to
  // notice a hand-moved transform.
  unsigned version() const { return version_; }

  // A watched transform reports every change of its local values, and every new parent of its
  // object, to its scene's move watchers (Scene::watch_moves). The physics world watches the
  // transforms above its colliders and bodies. A watch is never taken back: a stale one only
  // costs a call.
  void watch() { watched_ = 1; }
  bool watched() const { return watched_ != 0; }

 private:
  friend class GameObject;
  friend class Scene;
  void moved() {
    ++version_;
    if (watched_) report_move();
  }
  void report_move();
  Mat3 world_linear() const;  // rotation and scale
  Mat3 world_rotation() const;

  GameObject* owner_;
  Vec3 local_pos_;
  Vec3 local_euler_;
  Vec3 local_scale_{1, 1, 1};
  // The watch flag shares the version's word: a byte more here grew every object and cost the
  // runtime's frame bench a tenth of its ratio.
  unsigned version_ : 31 = 0;
  unsigned watched_ : 1 = 0;
};

}  // namespace tw
