/*
 * Drives route finding for units through one shared search. Executors wait in a first-in-first-out
 * queue. RunSearchQueue makes the head active, then gives it one bounded search step per
 * simulation step until OnSearchResult returns false. A finished search becomes parallel node and
 * flag arrays plus a Path for the unit's PathFollower. The follower's MSG_REACHED and MSG_COMPLETE
 * reports come back through Receive to OnMessage. Each route point may hold a raised node cost
 * from PathSearch::Reserve, given back when the point is reached or the route is dropped.
 */
#include "client/ai/imotion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/ai/entity_ref.h"
#include "client/ai/path.h"
#include "client/ai/path_search.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/message_system.h"
#include "client/sim/physical_object.h"
#include "client/util/pooled_list.h"

bool RouteDebug = false;

namespace {

constexpr uint8_t kAhead = 1;   // not reached yet
constexpr uint8_t kRaised = 2;  // its cost class was raised for this route
// The reach distance passed to MoveToward while steering to a go-circle target.
constexpr int32_t kCircleReach = 300;
// The debug list is padded with "EMPTY" lines up to this many.
constexpr int32_t kQueueLines = 12;

// One queue entry per waiting executor. Dequeue removes the head either way, but activates its
// executor only when pending is set.
struct SearchRequest : ListNode {
  IMotion* motion = nullptr;
  uint8_t pending = 0;
};

// Built on first use, so the pooled list exists before any executor queues.
PooledList<SearchRequest>& Queue() {
  static PooledList<SearchRequest> queue(IMotion::kQueueListId);
  return queue;
}

// The one executor whose search is running. Each path that ends or abandons its search, or
// destroys it, clears this so the runner never steps a gone executor.
IMotion* gActive = nullptr;
std::vector<std::string> gQueueLines;

SearchRequest* EntryOf(const IMotion* motion) {
  for (SearchRequest* e = Queue().head(); e; e = PooledList<SearchRequest>::after(e)) {
    if (e->motion == motion) return e;
  }
  return nullptr;
}

IMotion* Dequeue() {
  SearchRequest* head = Queue().head();
  if (!head) return nullptr;
  IMotion* motion = head->pending ? head->motion : nullptr;
  Queue().Remove(head);
  return motion;
}

// Tick differences are taken in unsigned arithmetic, so elapsed time stays right across a wrap of
// the counter.
uint32_t Now() { return GetGameTicks(nullptr); }

void RouteMessage(const char* text) {
  if (RouteDebug) GameMessage(text);
}

MsgWord Receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<IMotion*>(object)->OnMessage(kind, args[0]) : 0;
}

}  // namespace

// Registers with the message system; the handle lets the follower address its reports here.
// PathSearch::Create() makes sure the shared search exists. Every go-circle slot starts free, and
// the generation is recorded so a newly attached graph can be spotted.
IMotion::IMotion(PhysicalObject* entity) : graph_(NavGraph::Instance()), entity_(entity) {
  MessageSystem::setHandler(MSG_IMOTION, &Receive);
  handle_ = MessageSystem::Register(MSG_IMOTION, this);
  follower_ = std::make_unique<PathFollower>(handle_, entity_, true);
  PathSearch::Create();
  std::fill(std::begin(visited_), std::end(visited_), kNoNode);
  generation_ = graph_.Generation();
}

IMotion::~IMotion() {
  if (gActive == this) gActive = nullptr;
  if (SearchRequest* e = EntryOf(this)) Queue().Remove(e);
  // The route's reservations go with it, so the graph's costs stay as they
  // were once every unit has gone.
  ReleaseRoute();
  MessageSystem::Release(handle_);
}

IMotion* IMotion::Active() { return gActive; }

const std::vector<std::string>& IMotion::QueueLines() { return gQueueLines; }

void IMotion::resetForTests() {
  Queue().Clear();
  gActive = nullptr;
  gQueueLines.clear();
}

WorldPoint IMotion::Position() const { return entity_->position; }

void IMotion::CheckGeneration() {
  if (generation_ == graph_.Generation()) return;
  // The node indices held here named nodes of a graph that is gone: forget
  // them without touching the new graph's costs.
  generation_ = graph_.Generation();
  nodes_.clear();
  flags_.clear();
  history_.Clear();
  current_ = kNoNode;
  circleTarget_ = kNoNode;
  std::fill(std::begin(visited_), std::end(visited_), kNoNode);
  // A search under way used the old graph, so give up the active slot and queue again to begin on
  // the new one.
  if (gActive == this) {
    gActive = nullptr;
    Request();
  }
}

// Checked in order: a go-circle unit reports IMS_GOCIRCLE even while searching, and a unit with a
// route reports IMS_ONPATH even while queued for a re-plan.
int32_t IMotion::State() const {
  if (goCircle_) return IMS_GOCIRCLE;
  if (gActive == this) return IMS_SEARCHING;
  if (!nodes_.empty()) return IMS_ONPATH;
  if (failed_) return IMS_SEARCHFAILED;
  return IMS_SEARCHQUEUED;
}

int32_t IMotion::QueuePosition() const {
  int32_t index = 0;
  for (SearchRequest* e = Queue().head(); e; e = PooledList<SearchRequest>::after(e), ++index) {
    if (e->motion == this) return index;
  }
  return -1;
}

// Snapshots the goal into searchGoal_ so OnMessage can tell how far it moves, and makes the next
// search step begin afresh. An active executor loses its slot and rejoins the queue, abandoning
// its half-run search.
void IMotion::Request() {
  searchGoal_ = goalCopy_;
  failed_ = false;
  startPending_ = true;
  if (gActive == this) gActive = nullptr;
  Enqueue();
}

// An executor already queued keeps its place, so calling this every tick from GoTo never pushes it
// back.
void IMotion::Enqueue() {
  if (gActive == this) return;
  startPending_ = true;
  if (SearchRequest* e = EntryOf(this)) {
    e->pending = 1;
    return;
  }
  SearchRequest* e = Queue().NewNode();
  e->motion = this;
  e->pending = 1;
}

// Drops the route with its reservations, counts a re-plan and enters go-circle mode, so GoTo
// steers to a nearby node while the new search waits.
void IMotion::Restart() {
  DropRoute();
  ++replanCount_;
  circleTarget_ = kNoNode;
  routeFinished = 0;
  goCircle_ = true;
  Request();
}

void IMotion::DropRoute() {
  for (int32_t i = 0; i < PathLength(); ++i) Reached(i);
  nodes_.clear();
  flags_.clear();
}

// Only for the graph the route was built on; under a newer generation the indices name other
// nodes, whose costs must not be lowered.
void IMotion::ReleaseRoute() {
  if (generation_ != graph_.Generation()) return;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if ((flags_[i] & kRaised) && (flags_[i] & kAhead)) PathSearch::Create().Release(nodes_[i]);
  }
  nodes_.clear();
  flags_.clear();
}

// Only a point still ahead does any work, so a repeated report for one index releases its
// reservation once and records its node once.
void IMotion::Reached(int32_t index) {
  // The index comes in a message: check it before use.
  if (index < 0 || index >= PathLength()) {
    GameMessage("Bad reach point!");
    return;
  }
  uint8_t& flag = flags_[static_cast<size_t>(index)];
  if (flag & kAhead) {
    if (flag & kRaised) PathSearch::Create().Release(nodes_[static_cast<size_t>(index)]);
    flag = 0;
    history_.Remember(nodes_[static_cast<size_t>(index)]);
    current_ = nodes_[static_cast<size_t>(index)];
  }
  replanCount_ = 0;
}

MsgWord IMotion::OnMessage(int32_t kind, MsgWord arg) {
  CheckGeneration();
  if (kind == MSG_REACHED) {
    // Values outside 0..INT32_MAX become -1, which Reached refuses.
    const int32_t index = arg < 0 || arg > INT32_MAX ? -1 : static_cast<int32_t>(arg);
    Reached(index);
    // Re-plans when the goal has drifted more than kGoalMoveLimit on x or z since the request. A
    // search toward x 1000 with the goal now at x 3500 differs by 2500 and is re-requested.
    if (std::abs(int64_t{goalCopy_.x} - searchGoal_.x) > kGoalMoveLimit ||
        std::abs(int64_t{goalCopy_.z} - searchGoal_.z) > kGoalMoveLimit) {
      Request();
    }
  } else if (kind == MSG_COMPLETE) {
    // The follower finished the route: drop it, queue a fresh search and tell the owner through
    // routeFinished.
    DropRoute();
    Request();
    routeFinished = 1;
  }
  return 0;
}

void IMotion::GoTo(int32_t goalId, const WorldPoint* goal, bool wander) {
  if (!goal) return;
  CheckGeneration();
  goalCopy_ = *goal;
  // The goal is identified by id and by the pointer it is read through, not by its coordinates, so
  // a moving goal re-plans only through OnMessage.
  if (goalId != goalId_ || goal != goalPoint_) {
    goalId_ = goalId;
    goalPoint_ = goal;
    wander_ = wander;
    Restart();
  }
  // Marks the executor as still wanted; OnSearchResult abandons a search when no GoTo came since
  // its last step.
  gotoSeen_ = true;
  if (goCircle_) {
    GoCircleStep();
    return;
  }
  if (!nodes_.empty()) {
    follower_->Update();
    // A stuck report re-plans at most once per kReplanTicks. Stuck at tick 500 after a re-plan at
    // 400 does nothing; at 520 it re-plans. Once replanCount_ exceeds 8, snapping to the nearest
    // node is tried first.
    if (steering.stuck || follower_->stuck) {
      steering.stuck = 0;
      follower_->ClearStuck();
      const uint32_t now = Now();
      if (now - lastReplan_ >= kReplanTicks) {
        lastReplan_ = now;
        if (replanCount_ > 8 && SnapToNode()) return;
        Restart();
      }
    }
    return;
  }
  // Without a route, a wandering unit follows its route history and falls back to a go-circle step
  // when that yields no node; any other unit stands still.
  if (wander_) {
    current_ = history_.Update(current_, entity_, steering, goalCopy_);
    if (current_ == kNoNode) GoCircleStep();
  } else {
    entity_->SetSpeed(0);
  }
  Enqueue();
}

void IMotion::GoCircleStep() {
  // On arrival, take the node as current, leave go-circle mode and queue a search from there. When
  // stuck, forget the target so the next step picks another.
  if (circleTarget_ != kNoNode) {
    if (steering.MoveToward(entity_, graph_.NodePosition(circleTarget_), kNoHeading, nullptr,
                            kCircleReach, false, false)) {
      current_ = circleTarget_;
      goCircle_ = false;
      circleTarget_ = kNoNode;
      Enqueue();
    }
    if (steering.stuck) {
      steering.stuck = 0;
      circleTarget_ = kNoNode;
    }
    return;
  }
  // visited_ holds the last kCircleSlots targets; NearestNode skips them, so repeated failures
  // move on to other nodes.
  int32_t* freeSlot = std::find(std::begin(visited_), std::end(visited_), kNoNode);
  if (freeSlot == std::end(visited_)) {
    // Every nearby node has been tried: put the unit onto its nearest node
    // when it can be, and try the nearby nodes afresh in any case.
    std::fill(std::begin(visited_), std::end(visited_), kNoNode);
    if (SnapToNode()) {
      goCircle_ = false;
      Restart();
    }
    return;
  }
  circleTarget_ = graph_.NearestNode(Position(), visited_);
  if (circleTarget_ == kNoNode) return;
  history_.Remember(circleTarget_);
  *freeSlot = circleTarget_;
}

bool IMotion::SnapToNode() {
  if (EntityRef::IsEmpty(entity_)) return false;
  const int32_t node = graph_.NearestNode(Position());
  if (node == kNoNode) return false;
  current_ = node;
  entity_->position = graph_.NodePosition(node);
  entity_->saved = entity_->position;
  replanCount_ = 0;
  return true;
}

// Returns true to stay active for the next step, and false to give up the slot on failure, timeout
// or a finished route.
bool IMotion::OnSearchResult() {
  if (!gotoSeen_) {
    RouteMessage("Search Fail: Abandoned\n");
    return false;
  }
  gotoSeen_ = false;
  CheckGeneration();
  PathSearch& search = PathSearch::Create();
  if (startPending_) {
    startPending_ = false;
    current_ = graph_.NearestNode(Position());
    if (!search.Begin(current_, goalCopy_, range)) {
      // The search object still holds whatever ran before; leave it alone.
      RouteMessage("Search Fail: Could Not Start\n");
      failed_ = true;
      return false;
    }
    searchStart_ = Now();
  }
  // The time limit applies only while another executor waits. startPending_ makes the next
  // activation begin a fresh search.
  if (Queue().count() > 0 && Now() - searchStart_ >= kSearchTimeout) {
    searchStart_ = Now();
    RouteMessage("Search Fail: Time Out\n");
    startPending_ = true;
    failed_ = true;
    return false;
  }
  int32_t length = 0;
  bool complete = false;
  // 0 means not finished, a negative value an abort, and a positive value the route length.
  const int32_t result = search.Run(&length, kSearchBudget, &complete, wander_);
  if (result == 0) return true;
  if (result < 0) {
    RouteMessage("Search Fail: SEARCH_ABORT\n");
    startPending_ = true;
    failed_ = true;
    return false;
  }
  // The old route's reservations are given back before the new one reserves its own.
  DropRoute();
  complete_ = complete;
  TakeRoute(result);
  failed_ = false;
  routeFinished = 0;
  return false;
}

// One node, point, clearance (low 12 bits of clearanceAndCost) and flag per index. Every point
// starts ahead, and is marked raised only when Reserve accepted it; only raised points are
// released later.
void IMotion::TakeRoute(int32_t length) {
  PathSearch& search = PathSearch::Create();
  Path path(length);
  nodes_.assign(static_cast<size_t>(length), kNoNode);
  flags_.assign(static_cast<size_t>(length), 0);
  std::vector<int32_t> clearances(static_cast<size_t>(length), 0);
  std::vector<int32_t> headings(static_cast<size_t>(length), kNoHeading);
  std::vector<bool> jumps(static_cast<size_t>(length), false);
  for (int32_t i = 0; i < length; ++i) {
    WorldPoint p{};
    bool jump = false;
    const int32_t node = search.GetPath(i, &p, &jump);
    const size_t k = static_cast<size_t>(i);
    nodes_[k] = node;
    jumps[k] = jump;
    path.SetPoint(i, p.x, p.y, p.z);
    clearances[k] = graph_.Node(node).clearanceAndCost & 0x0FFF;
    flags_[k] = static_cast<uint8_t>(kAhead | (search.Reserve(node) ? kRaised : 0));
  }
  // A jump is taken facing along it: the point after the jump carries its
  // heading.
  for (int32_t i = 0; i + 1 < length; ++i) {
    if (jumps[static_cast<size_t>(i)])
      headings[static_cast<size_t>(i) + 1] = graph_.HeadingBetween(nodes_[static_cast<size_t>(i)],
                                                                   nodes_[static_cast<size_t>(i) + 1]);
  }
  generation_ = graph_.Generation();
  follower_->SetRoute(path, headings, clearances);
}

// With no active executor, the queue head becomes active and its search begins on the next call.
// Otherwise the active executor gets one step and loses the slot when that returns false.
void IMotion::RunSearchQueue() {
  if (!gActive) {
    gActive = Dequeue();
  } else if (!gActive->OnSearchResult()) {
    gActive = nullptr;
  }
  gQueueLines.clear();
  if (!RouteDebug) return;
  char line[32];
  for (SearchRequest* e = Queue().head(); e; e = PooledList<SearchRequest>::after(e)) {
    std::snprintf(line, sizeof line, "IQUE: %d\n", e->motion->entity_ ? e->motion->entity_->id : -1);
    gQueueLines.emplace_back(line);
  }
  while (gQueueLines.size() < kQueueLines) gQueueLines.emplace_back("EMPTY");
}
