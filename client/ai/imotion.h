// The route executor of one computer-controlled unit. Given a goal point every
// tick, it gets a route over the navigation graph from the one shared search,
// hands it to the unit's path follower and reacts to the follower's reports;
// it re-plans when the goal moves or the unit gets stuck, wanders over the
// graph when asked to, and without a route first heads for a nearby node.
//
// Every executor that needs a route waits in one first-in-first-out queue;
// the queue runner, once per simulation step, drives the one active search.
// Routes and searches hold node indices of the graph's current generation:
// attaching a new graph drops them all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ai/nav_graph.h"
#include "client/ai/route_history.h"
#include "client/ai/steering.h"
#include "client/core/message_kinds.h"

class PhysicalObject;

// Shows the executors' search failures and the queue lines while set.
extern bool RouteDebug;

enum IMotionState : int32_t {
  IMS_ONPATH = 0,
  IMS_SEARCHING = 1,
  IMS_SEARCHQUEUED = 2,
  IMS_SEARCHFAILED = 3,
  IMS_GOCIRCLE = 4,
};

class IMotion {
 public:
  static constexpr int32_t kSearchBudget = 80;
  static constexpr uint32_t kReplanTicks = 120;
  static constexpr uint32_t kSearchTimeout = 240;
  static constexpr int32_t kGoalMoveLimit = 2000;
  static constexpr int32_t kCircleSlots = 8;
  static constexpr int32_t kQueueListId = 26;

  explicit IMotion(PhysicalObject* entity);
  ~IMotion();
  IMotion(const IMotion&) = delete;
  IMotion& operator=(const IMotion&) = delete;

  // Called by the owner every tick while the unit is to move. A new goal id
  // or goal point restarts the executor; the point is read on every call.
  void GoTo(int32_t goalId, const WorldPoint* goal, bool wander);
  // MSG_REACHED (index of the route point) and MSG_COMPLETE from the follower.
  MsgWord OnMessage(int32_t kind, MsgWord arg);
  // The queue runner, once per simulation step.
  static void RunSearchQueue();

  int32_t State() const;
  bool SearchFailed() const { return State() == IMS_SEARCHFAILED; }
  // Index from the head of the queue (0 first), -1 when not queued.
  int32_t QueuePosition() const;
  // Puts the unit onto its nearest node; refused without a live unit or a node.
  bool SnapToNode();

  // Steering state of the go-circle and wander steps; its stuck flag also
  // reports a unit stuck on its route.
  Steering steering;
  // The search range (0: the ordinary search toward the goal).
  int32_t range = 0;
  // Set when the follower reports the end of a route; the owner clears it.
  uint8_t routeFinished = 0;

  int32_t handle() const { return handle_; }
  int32_t PathLength() const { return static_cast<int32_t>(nodes_.size()); }
  const std::vector<int32_t>& RouteNodes() const { return nodes_; }
  int32_t CurrentNode() const { return current_; }
  int32_t CircleTarget() const { return circleTarget_; }
  bool Complete() const { return complete_; }
  int32_t ReplanCount() const { return replanCount_; }
  PathFollower& follower() { return *follower_; }
  RouteHistory& history() { return history_; }

  // The active executor (searching), or null.
  static IMotion* Active();
  // The debug lines the queue runner wrote last (while RouteDebug is set).
  static const std::vector<std::string>& QueueLines();
  // Empties the queue and the active slot (tests).
  static void resetForTests();

 private:
  bool OnSearchResult();
  void Request();
  void Enqueue();
  void Restart();
  void DropRoute();
  void Reached(int32_t index);
  void GoCircleStep();
  void TakeRoute(int32_t length);
  void ReleaseRoute();
  void CheckGeneration();
  WorldPoint Position() const;

  NavGraph& graph_;
  int32_t handle_ = 0;
  PhysicalObject* entity_;
  std::unique_ptr<PathFollower> follower_;
  const WorldPoint* goalPoint_ = nullptr;
  int32_t goalId_ = -1;
  WorldPoint goalCopy_{};
  uint32_t lastReplan_ = 0;
  WorldPoint searchGoal_{};
  // Per route point: its node and whether it is still ahead of the unit
  // (kAhead) and holds a raised cost (kRaised).
  std::vector<int32_t> nodes_;
  std::vector<uint8_t> flags_;
  uint32_t generation_ = 0;
  bool startPending_ = false;
  bool complete_ = false;
  bool gotoSeen_ = false;
  uint32_t searchStart_ = 0;
  bool failed_ = false;
  int32_t replanCount_ = 0;
  bool goCircle_ = false;
  int32_t circleTarget_ = kNoNode;
  int32_t visited_[kCircleSlots];
  bool wander_ = false;
  RouteHistory history_;
  int32_t current_ = kNoNode;
};
