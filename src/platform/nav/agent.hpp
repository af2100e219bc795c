#pragma once
// Path-finding agents on a grid made from a scene's static colliders.
#include <memory>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"

namespace tw {

class NavGrid;
class AStar;
class Rigidbody2D;

// The scene's walkable grid. Put one on an object of the scene (its values are the scene's);
// it builds the grid from the static, non-trigger colliders within its bounds when it starts
// (or at the first search before that), and again on rebuild().
class NavGridSource : public Component {
  TW_COMPONENT(NavGridSource)
 public:
  Vec2 min{-50, -50};
  Vec2 max{50, 50};
  float cell_size = 0.5f;
  float agent_radius = 0.35f;
  int max_expanded_nodes = 60000;  // a failed search gives up here instead of stalling a frame
  void rebuild();
  const NavGrid* grid() const { return grid_.get(); }
  // A path on the scene's grid (smoothed); false when there is none.
  bool find_path(Vec2 from, Vec2 to, std::vector<Vec2>& out);
  void awake() override;
  void start() override;
  void fields(Fields& f) override;
  NavGridSource() = default;
  NavGridSource(const NavGridSource& o);

 private:
  std::shared_ptr<NavGrid> grid_;
  std::shared_ptr<AStar> search_;  // one searcher per scene: its buffers are reused by every agent
};

// Follows a path to its destination by driving the body on its object (velocity), or the
// transform when there is no body.
class PathAgent : public Component {
  TW_COMPONENT(PathAgent)
 public:
  float max_speed = 3.0f;
  bool can_move = true;
  bool can_search = true;
  float repath_rate = 0.5f;  // seconds between searches
  float end_reached_distance = 0.2f;
  float slowdown_distance = 0.6f;
  Vec2 destination;
  bool has_destination = false;

  Vec2 velocity() const { return velocity_; }  // what it asked of the body this step
  bool reached_end_of_path() const { return reached_; }
  bool has_path() const { return !path_.empty(); }
  const std::vector<Vec2>& path() const { return path_; }
  // Searches a new path now (from the current position to the destination).
  void search_path();

  void start() override;
  void fixed_update() override;
  void fields(Fields& f) override;

 private:
  Vec2 position() const;
  void pull_destination();
  Ref<NavGridSource> source_;
  std::vector<Vec2> path_;
  std::size_t next_ = 0;
  float since_search_ = 0;
  Vec2 velocity_;
  bool reached_ = false;
};

// Sets its agent's destination to the target transform before every search and every step.
class DestinationSetter : public Component {
  TW_COMPONENT(DestinationSetter)
 public:
  Ref<GameObject> target;
  void fixed_update() override;
  void update() override;
  void fields(Fields& f) override;
};

}  // namespace tw
