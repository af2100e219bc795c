#pragma once
// Filling and thinning out the night scene. render places the night's totems, spiders and traps
// on random markers (never one marker twice per kind); renderUniversal keeps only the children
// near the player active.
#include <string>
#include <vector>

#include "platform/core/object.hpp"

class render : public tw::Component {
  TW_COMPONENT(render)
 public:
  // Written by the gameplay manager while the scene is created, before start.
  int totems = 0;
  int spiders = 0;
  int canons = 0;
  // Free markers; after start they hold the ones not used.
  std::vector<tw::Vec2> spawnPointsSpiders;
  std::vector<tw::Vec2> spawnPointsTotems;
  std::vector<tw::Vec2> spawnPointsCanons;
  // Names of the direct children holding each kind's markers.
  std::string sPTName = "spawnPointsTotems";
  std::string sPSName = "spawnPointsSpiders";
  std::string sPCName = "spawnPointsCanons";
  tw::Ref<tw::GameObject> spiderGO;  // templates
  tw::Ref<tw::GameObject> totem;
  tw::Ref<tw::GameObject> canon;  // the tile with its cannon as first child

  void start() override;
  void fields(tw::Fields& f) override;

 protected:
  // Places objNum copies of obj on points drawn from spawnPoint, named name0, name1, ...
  // Asked for more than there are points, it places what it can and warns once.
  void generateObjects(int objNum, tw::Ref<tw::GameObject> obj, const std::string& name, tw::GameObject* parent,
                       std::vector<tw::Vec2>& spawnPoint);

 private:
  // Appends the world positions of the children of the direct child called name; false when
  // there is no such child.
  bool AddSpawnPoints(const std::string& name, std::vector<tw::Vec2>& List);
  // One warning for a kind asked for whose container is missing.
  void missingContainer(const std::string& container, const std::string& kind, int count);
};

class renderUniversal : public tw::Component {
  TW_COMPONENT(renderUniversal)
 public:
  float distance = 0;  // of the child looked at last
  tw::Ref<tw::GameObject> Player;
  float renderDistance = 0;                       // children within it are active
  std::vector<tw::Ref<tw::GameObject>> children;  // collected at start; later ones are not managed
  tw::Ref<tw::GameObject> ch;                     // the child looked at last

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  bool warnedNoPlayer_ = false;
};
