// NavMeshAgent's calls go to the navigation backend of its world; without one (or off
// the mesh) they answer as an agent that is not on a mesh.
#include "engine/navigation/NavigationSystem.h"

namespace hw {

namespace {
NavigationSystem* Backend(const Component& c) { return NavigationSystem::Of(c.world()); }
}  // namespace

void NavMeshAgent::OnEnable() {
  if (NavigationSystem* nav = Backend(*this)) nav->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
  if (NavigationSystem* nav = Backend(*this)) {
    nav->RemoveAgent(*this);
  } else {
    slot_ = -1;
    following_ = false;
    registered_ = false;
  }
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  NavigationSystem* nav = Backend(*this);
  return nav && nav->SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
  if (NavigationSystem* nav = Backend(*this)) nav->ResetPath(*this);
  following_ = false;
}

void NavMeshAgent::SetStopped(bool stopped) {
  if (NavigationSystem* nav = Backend(*this)) {
    nav->SetStopped(*this, stopped);
  } else {
    stopped_ = stopped;
  }
}

bool NavMeshAgent::hasPath() const {
  const NavigationSystem* nav = Backend(*this);
  return nav && nav->HasPath(*this);
}

bool NavMeshAgent::pathPending() const {
  const NavigationSystem* nav = Backend(*this);
  return nav && nav->PathPending(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
  NavigationSystem* nav = Backend(*this);
  if (!nav) return false;
  // Asked by another component enabled before this one (same object, earlier in order):
  // take part now rather than answer "off the mesh" for an agent about to be placed.
  if (!registered_ && isActiveAndEnabled()) nav->AddAgent(const_cast<NavMeshAgent&>(*this));
  return slot_ >= 0;
}

float NavMeshAgent::remainingDistance() const {
  const NavigationSystem* nav = Backend(*this);
  return nav ? nav->RemainingDistance(*this) : 0.0f;
}

Vec3 NavMeshAgent::velocity() const {
  const NavigationSystem* nav = Backend(*this);
  return nav ? nav->Velocity(*this) : Vec3(0);
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
  const NavigationSystem* nav = Backend(*this);
  return nav ? nav->PathCorners(*this) : std::vector<Vec3>{};
}

bool NavMeshAgent::Warp(Vec3 position) {
  NavigationSystem* nav = Backend(*this);
  return nav && nav->Warp(*this, position);
}

void NavMeshAgent::Describe(ComponentType<NavMeshAgent>& type) {
  type.Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("baseOffset", &NavMeshAgent::baseOffset)
      .Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("autoBraking", &NavMeshAgent::autoBraking)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
      .Field("reducedRateDistance", &NavMeshAgent::reducedRateDistance)
      .Op("Stop", &NavMeshAgent::Stop)
      .Op("Resume", &NavMeshAgent::Resume)
      .Op("ResetPath", &NavMeshAgent::ResetPath);
}

HW_REGISTER_COMPONENT(NavMeshAgent);

}  // namespace hw
