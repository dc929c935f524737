/*
 * Tests AICORE against a message system whose entity and script handlers only record what is sent.
 * The fixture registers each test object under MSG_ENTITY and in the id registry. It points
 * AICORE's script handle at a registered marker, so script traffic can be told apart from entity
 * traffic, and it installs a call probe that logs method names. Each test builds a core over one
 * object with Core, drives it through OnMessage and Tick, and checks the answers, the parts the
 * core built and the recorded messages.
 */
#include "client/ai/ai_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/util/call_probe.h"

namespace {

// One message seen by Record: the receiving object, the kind and the first two argument words,
// which is enough for the checks on chatter and script replies.
struct Sent {
  void* to;
  int32_t kind;
  MsgWord a0, a1;
};
// Shared by every test through Record, which is a plain function with no test instance; SetUp
// clears it so counts start at zero.
std::vector<Sent> gSent;

// Handler for both MSG_ENTITY and MSG_SCRIPT: it records the message and always answers 0, so a
// sender never gets any other reply from a receiver.
MsgWord Record(void* object, int32_t kind, const MsgArgs& args) {
  gSent.push_back({object, kind, args[0], args[1]});
  return 0;
}

// Counts the method names the code under test reports through the probe; Call returns result
// unchanged, so logging never alters what the code does.
struct CallLog : ObjectCallProbe {
  bool Call(const char* name, void*, bool result) override {
    calls.emplace_back(name);
    return result;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
  std::vector<std::string> calls;
};

// Only its address matters: it is registered as the MSG_SCRIPT object, so messages the core sends
// to the script appear in gSent with this address as the receiver.
int gScriptMarker;

class AICoreTest : public ::testing::Test {
 protected:
  // The systems come up before anything is registered, and the handlers are set before
  // SetScriptHandle registers the marker; multiplayer is forced off because the parts a core
  // builds depend on it.
  void SetUp() override {
    MessageSystem::Init();
    IdRegistry::Init();
    resetSimState();
    gGame.multiplayer = false;
    gSent.clear();
    MessageSystem::setHandler(MSG_ENTITY, Record);
    MessageSystem::setHandler(MSG_SCRIPT, Record);
    AICORE::SetScriptHandle(MessageSystem::Register(MSG_SCRIPT, &gScriptMarker));
    setObjectCallProbe(&log_);
  }
  // Reverse of SetUp: the probe and script handle go first, then the objects are freed while the
  // registry and message system still exist, and only then do the handlers and systems go.
  void TearDown() override {
    setObjectCallProbe(nullptr);
    AICORE::SetScriptHandle(-1);
    objects_.clear();
    gGame.multiplayer = false;
    resetSimState();
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  // Registers the object both for messages and by id, so orders that name the id can find it; the
  // fixture keeps ownership, so the returned pointer stays valid until TearDown.
  PhysicalObject* Make(int32_t id, int32_t type, int32_t team) {
    auto object = std::make_unique<PhysicalObject>();
    object->id = id;
    object->type = type;
    object->team = team;
    object->searchFlags = SearchFlags::For(type, team);
    object->handle = MessageSystem::Register(MSG_ENTITY, object.get());
    IdRegistry::Add(id, object->handle, type);
    objects_.push_back(std::move(object));
    return objects_.back().get();
  }
  // The core is built over the object's type, id, handle and pointer; the remaining constructor
  // arguments are 0 or null.
  std::unique_ptr<AICORE> Core(PhysicalObject* entity) {
    return std::make_unique<AICORE>(entity->type, 0, entity->id, entity->handle, entity, nullptr,
                                    nullptr, nullptr, nullptr);
  }
  // Counts recorded messages of one kind sent to one receiver.
  int SentTo(const void* to, int32_t kind) const {
    int n = 0;
    for (const auto& s : gSent) n += s.to == to && s.kind == kind;
    return n;
  }

  CallLog log_;
  std::vector<std::unique_ptr<PhysicalObject>> objects_;
};

// Each row gives the parts a core builds for one type, game kind and player role. In single
// player, a non-player E_VORANPOD gets every part. As the player's pod it loses engage, and its
// awareness mask widens to 0x17f00 while its fire flags stay 0x17d00; an observer's mask is 0x100.
// In multiplayer only the player's pod gets parts. The four turret types get behaviour, awareness
// and fire control, each with its own projectile. E_DROPSHIP and E_UFO get only motion and
// behaviour, and E_HTANK2 gets nothing.
TEST_F(AICoreTest, PartsFollowTheEntityTypeAndTheGameKind) {
  struct Case {
    int32_t type;
    bool multiplayer, player, observer;
    bool motion, behave, weapons, engage, secondary;
    uint32_t awareFlags;  // 0: no awareness
    int32_t projectile;   // 0: no fire control
    uint32_t allowed;
  };
  // Every expected fire mask is the awareness mask with the team-1 enemy flags added, since every
  // row makes a team-1 object.
  const uint32_t enemies = EnemySearchFlags(1);
  const Case cases[] = {
      {E_VORANPOD, false, false, false, true, true, true, true, true, 0x17d00, E_B1FLASH,
       0x17d00 | enemies},
      {E_VORANPOD, false, true, false, true, true, true, false, true, 0x17f00, E_B1FLASH,
       0x17d00 | enemies},
      {E_VORANPOD, false, true, true, true, true, true, false, true, 0x100, E_B1FLASH,
       0x100 | enemies},
      {E_VORANPOD, true, true, false, true, true, true, false, true, 0x17f00, E_B1FLASH,
       0x17d00 | enemies},
      {E_VORANPOD, true, false, false, false, false, false, false, false, 0, 0, 0},
      {E_HTANK, false, false, false, true, true, false, false, false, 0x13d00, E_MASS,
       0x13d00 | enemies},
      {E_HTANK, true, false, false, false, false, false, false, false, 0, 0, 0},
      {E_BASED, false, false, false, false, true, false, false, false, 0x3900, E_B4FLASH,
       0x3900 | enemies},
      {E_MONOD, false, false, false, false, true, false, false, false, 0x3900, E_MASS,
       0x3900 | enemies},
      {E_DUALD, false, false, false, false, true, false, false, false, 0x3900, E_GAUSS,
       0x3900 | enemies},
      {E_AIRD, false, false, false, false, true, false, false, false, 0x3900, E_TROCKET,
       0x3900 | enemies},
      {E_DROPSHIP, false, false, false, true, true, false, false, false, 0, 0, 0},
      {E_UFO, false, false, false, true, true, false, false, false, 0, 0, 0},
      {E_HTANK2, false, false, false, false, false, false, false, false, 0, 0, 0},
  };
  // Each row gets a fresh id, because the earlier rows' objects stay registered until TearDown.
  int32_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(TypeCodeName(c.type)) + (c.multiplayer ? " mp" : "") +
                 (c.player ? " player" : "") + (c.observer ? " observer" : ""));
    gGame.multiplayer = c.multiplayer;
    PhysicalObject* entity = Make(id++, c.type, 1);
    // The player globals are set on every row; otherwise the previous row's values would carry
    // over.
    gPlayerPod = c.player ? entity : nullptr;
    gPlayerIsObserver = c.observer;
    auto core = Core(entity);
    EXPECT_EQ(core->motion() != nullptr, c.motion);
    EXPECT_EQ(core->behave() != nullptr, c.behave);
    EXPECT_EQ(core->weapons() != nullptr, c.weapons);
    EXPECT_EQ(core->engage() != nullptr, c.engage);
    EXPECT_EQ(core->secondary() != nullptr, c.secondary);
    if (c.secondary) {
      EXPECT_FALSE(core->secondary()->active());
    }
    // ASSERT rather than EXPECT, because the mask check below would dereference a null part.
    ASSERT_EQ(core->awareness() != nullptr, c.awareFlags != 0);
    if (c.awareFlags) {
      EXPECT_EQ(core->awareness()->SearchFlagsMask(), c.awareFlags);
    }
    ASSERT_EQ(core->primary() != nullptr, c.projectile != 0);
    if (c.projectile) {
      EXPECT_EQ(core->primary()->projectileType(), c.projectile);
      EXPECT_EQ(core->primary()->FireFlags(), c.allowed);
    }
  }
}

// A multiplayer non-player pod gets no parts, so the core is empty; every message kind except the
// two skipped ones must answer 0.
TEST_F(AICoreTest, EmptyCoreAnswersNothing) {
  gGame.multiplayer = true;
  PhysicalObject* enemy = Make(5, E_VORANPOD, 2);
  auto core = Core(enemy);
  ASSERT_TRUE(core->Empty());
  MsgArgs args{};
  for (int32_t kind = 0; kind < kMessageKindCount; ++kind) {
    if (kind == MSG_GETAICORE || kind == MSG_GOPOSITION) continue;
    EXPECT_EQ(core->OnMessage(kind, args), 0) << kind;
  }
  // -7 is a sentinel: an empty core's Tick must return false and leave the state untouched.
  int32_t state = -7;
  EXPECT_FALSE(core->Tick(true, &state, 1));
  EXPECT_EQ(state, -7);
  EXPECT_EQ(core->BehaviorType(), 0);
  EXPECT_TRUE(core->IsFireControlIdle());
  EXPECT_EQ(SentTo(enemy, MSG_CHATTER), 0);
}

// A turret has no motion part. Move, path and report orders answer 0, Tick leaves the state and
// the behaviour alone, nothing is chattered, and the probe shows that no AIMotion method ran.
TEST_F(AICoreTest, TurretHasNoMotionOrders) {
  PhysicalObject* turret = Make(7, E_MONOD, 1);
  auto core = Core(turret);
  int32_t position[3] = {1, 2, 3};
  MsgArgs go{};
  // MSG_GOPOSITION carries a pointer to the position in its second word.
  go[1] = reinterpret_cast<MsgWord>(position);
  const int32_t behaviour = core->BehaviorType();
  EXPECT_EQ(core->OnMessage(MSG_GOPOSITION, go), 0);
  EXPECT_EQ(core->OnMessage(MSG_SETPATH, MsgArgs{}), 0);
  EXPECT_EQ(core->OnMessage(MSG_REPORT, MsgArgs{}), 0);
  int32_t state = -7;
  core->Tick(false, &state, 1);
  EXPECT_EQ(state, -7);
  EXPECT_EQ(core->BehaviorType(), behaviour);
  EXPECT_EQ(SentTo(turret, MSG_CHATTER), 0);
  EXPECT_EQ(log_.Count("AIMotion::OnMessage") + log_.Count("AIMotion::Report"), 0);
}

// Orders name a target by id in word 0. An attack on a friend, a defence of an enemy and an
// unknown id each answer 0 and leave the behaviour as it was. An accepted order answers 1 and sets
// the behaviour, and the same order given again answers 2.
TEST_F(AICoreTest, AttackAndDefendOrdersCheckTheTeam) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 1);
  Make(2, E_VORANPOD, 1);  // friend
  Make(3, E_VORANPOD, 2);  // enemy
  auto core = Core(pod);
  const int32_t before = core->BehaviorType();
  const auto order = [&](int32_t kind, int32_t target) {
    MsgArgs a{};
    a[0] = target;
    return core->OnMessage(kind, a);
  };
  EXPECT_EQ(order(MSG_ATTACK, 2), 0);
  EXPECT_EQ(order(MSG_DEFEND, 3), 0);
  EXPECT_EQ(order(MSG_ATTACK, 99), 0);
  EXPECT_EQ(core->BehaviorType(), before);
  EXPECT_EQ(order(MSG_ATTACK, 3), 1);
  EXPECT_EQ(core->BehaviorType(), BT_ATTACK);
  EXPECT_EQ(order(MSG_ATTACK, 3), 2);
  EXPECT_EQ(order(MSG_DEFEND, 2), 1);
  EXPECT_EQ(core->BehaviorType(), BT_DEFEND);
  EXPECT_EQ(order(MSG_FOLLOW, 2), 1);
  EXPECT_EQ(order(MSG_FOLLOW, 2), 2);
  // Every order, refused or not, is answered on the chat line.
  std::vector<MsgWord> replies;
  for (const auto& s : gSent)
    if (s.to == pod && s.kind == MSG_CHATTER) replies.push_back(s.a0);
  // The chatter word matches each order's answer in sequence: 0, 0, 0 for the three refusals, then
  // 1, 2, 1, 1, 2.
  EXPECT_EQ(replies, (std::vector<MsgWord>{0, 0, 0, 1, 2, 1, 1, 2}));
}

// A MSG_COMPLETE is only noted when it arrives. Three of them lead to a single script message, and
// only once a Tick has run; the two ticks still send just one.
TEST_F(AICoreTest, CompletionsReachTheScriptOnceOnTheNextTick) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 1);
  auto core = Core(pod);
  for (int i = 0; i < 3; ++i) core->OnMessage(MSG_COMPLETE, MsgArgs{});
  EXPECT_EQ(SentTo(&gScriptMarker, MSG_COMPLETE), 0);
  core->Tick(false, nullptr, 1);
  core->Tick(false, nullptr, 1);
  ASSERT_EQ(SentTo(&gScriptMarker, MSG_COMPLETE), 1);
  // Word 0 matches the pod's id of 1.
  EXPECT_EQ(gSent.back().a0, 1);
  MsgArgs reached{};
  reached[0] = 4;
  // MSG_REACHED is passed on at once, with the pod's id in word 0 and the reached value 4 in word
  // 1.
  core->OnMessage(MSG_REACHED, reached);
  EXPECT_EQ(gSent.back().kind, MSG_REACHED);
  EXPECT_EQ(gSent.back().a0, 1);
  EXPECT_EQ(gSent.back().a1, 4);
  // Out of play: the core does nothing, a pending completion waits.
  core->OnMessage(MSG_COMPLETE, MsgArgs{});
  // With this status bit set, Tick returns false and the pending completion stays unsent.
  pod->status |= 0x20;
  EXPECT_FALSE(core->Tick(true, nullptr, 1));
  EXPECT_EQ(SentTo(&gScriptMarker, MSG_COMPLETE), 1);
}

// Each MSG_SCRIPTEVENT carries the command in word 0 and its arguments in the words after it. The
// core keeps a text of the last command, and the number at the end of that text is the command's
// age in ticks at the time it is asked for.
TEST_F(AICoreTest, ScriptEventsAreRecordedAndActedOn) {
  PhysicalObject* pod = Make(1, E_VORANPOD, 1);
  auto core = Core(pod);
  // The ages count from the game clock, wherever earlier tests left it.
  const int32_t now = static_cast<int32_t>(GetGameTicks(nullptr));
  EXPECT_STREQ(core->LastScriptCommandText(0), "NO LAST SCRIPT CMD");
  const auto event = [&](MsgWord command, MsgWord a, MsgWord b, MsgWord c) {
    MsgArgs args{};
    args[0] = command;
    args[1] = a;
    args[2] = b;
    args[3] = c;
    args[4] = 77;
    args[5] = 78;
    core->OnMessage(MSG_SCRIPTEVENT, args);
  };
  // Command 20 with 6 and 666 sets trait 6 to 666; asked 5 ticks later, the text ends in (5).
  event(20, 6, 666, 0);
  EXPECT_EQ(core->Trait(6), 666);
  EXPECT_STREQ(core->LastScriptCommandText(now + 5), "ET_PERS: PT_SNEAK to 666 (5)");
  // Command 23 sets the flags of both fire controls. 0x100 has no team byte, so the team-1 enemy
  // byte already there is kept next to the new class bits.
  event(23, 0x100, 0, 0);
  const uint32_t enemies = EnemySearchFlags(1);
  EXPECT_EQ(core->primary()->FireFlags(), 0x100u | enemies);
  EXPECT_EQ(core->secondary()->FireFlags(), 0x100u | enemies);
  event(18, BT_STAND, -1, 0);
  EXPECT_STREQ(core->LastScriptCommandText(now), "ET_BEHAVE: BT_STAND  ID: -1  (0)");
  // The widest numbers still fit the line.
  event(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN);
  const char* text = core->LastScriptCommandText(INT32_MAX);
  EXPECT_EQ(std::string(text).rfind("UNKNOWN SCRIPT COMMAND: -2147483648 Args:", 0), 0u);
  EXPECT_LT(std::strlen(text), 256u);

  // A turret has a primary fire control; a dropship has none, so for the dropship the same command
  // only reports that in its text.
  PhysicalObject* turret = Make(2, E_MONOD, 1);
  auto small = Core(turret);
  PhysicalObject* ship = Make(3, E_DROPSHIP, 1);
  auto noFire = Core(ship);
  MsgArgs fc{};
  fc[0] = 23;
  noFire->OnMessage(MSG_SCRIPTEVENT, fc);
  EXPECT_STREQ(noFire->LastScriptCommandText(now), "ET_SETFCONTROL, but no FCONTROL class! (0)");
  small->OnMessage(MSG_SCRIPTEVENT, fc);
  EXPECT_STREQ(small->LastScriptCommandText(now), "ET_SETFCONTROL: flags: 0 (0)");
}

// The core's SetFireFlags replaces only the parts the argument sets: a nonzero low byte replaces
// the team byte, and nonzero higher bits replace the classes. From 0x3901, argument 0x0E gives
// 0x3900 | 0x0E = 0x390E, while 0x100 keeps the team byte 0x01 and gives 0x101.
TEST_F(AICoreTest, FireFlagsKeepTheHalfTheArgumentLeavesOut) {
  PhysicalObject* turret = Make(2, E_MONOD, 1);
  auto core = Core(turret);
  struct Case {
    uint32_t before, argument, after;
  } const cases[] = {
      {0x3901, 0x0E, 0x390E},      // team byte only
      {0x3901, 0x100, 0x101},      // classes only
      {0x3901, 0x17d0E, 0x17d0E},  // both
      {0x3901, 0, 0x3901},         // neither
      {0x3901, 0xFF, 0x39FF},      // 255 is still a team byte
  };
  for (const Case& c : cases) {
    core->primary()->SetFireFlags(0xFFFFFFFF);  // start from a known mask
    core->primary()->SetFireFlags(c.before);
    core->SetFireFlags(c.argument);
    EXPECT_EQ(core->primary()->FireFlags(), c.after) << std::hex << c.argument;
  }
}

// The state name is the type's display name, with a trailing * once the status bit the other tests
// use for out of play is set.
TEST_F(AICoreTest, StateNameMarksAnEntityOutOfPlay) {
  PhysicalObject* turret = Make(2, E_MONOD, 1);
  auto core = Core(turret);
  EXPECT_EQ(std::string(core->StateName()), TypeDisplayName(E_MONOD));
  turret->status |= 0x20;
  EXPECT_EQ(std::string(core->StateName()), std::string(TypeDisplayName(E_MONOD)) + "*");
}

TEST_F(AICoreTest, PointerMessagesAreRefusedFromHostileWords) {
  // Script and packet words are 32 bits; the kinds whose arguments are
  // native pointers never pass the gate, whatever the words are.
  for (int32_t kind : {MSG_GOPOSITION, MSG_BHIT, MSG_BMISS, MSG_BGONE}) {
    for (int32_t word : {0, 1, -1, 0x41414141, INT32_MIN}) {
      EXPECT_FALSE(messageAcceptsUntrustedWords(kind, word)) << kind << " " << word;
    }
  }
}

}  // namespace

namespace {

// The world announces a leaving object by id (and itself second): every
// part drops what it knew by that id, whatever the id's value.
TEST_F(AICoreTest, AnObjectGoneByIdLeavesEveryPart) {
  // The enemy is both noticed visually and made current, so the gone message must remove the entry
  // and also reset the current target.
  PhysicalObject* pod = Make(1, E_VORANPOD, 1);
  PhysicalObject* enemy = Make(100, E_VORANPOD, 2);
  auto core = Core(pod);
  ASSERT_TRUE(core->awareness()->Notice(kAwareVisual, enemy, 1000, P_ENEMY_VORANPOD));
  core->awareness()->SetCurrent(enemy->id);
  MsgArgs gone{};
  gone[0] = enemy->id;
  gone[1] = reinterpret_cast<MsgWord>(enemy);
  core->OnMessage(MSG_OBJECTGONE, gone);
  EXPECT_EQ(core->awareness()->FindEntry(enemy->id), nullptr);
  EXPECT_EQ(core->awareness()->CurrentTarget(), -1);
  // An id that no part knows, sent with a null pointer word, must be handled without failing; the
  // test only needs the call to return.
  gone[0] = 7;
  gone[1] = 0;
  core->OnMessage(MSG_OBJECTGONE, gone);
}

}  // namespace
