/*
 * Tests the application layer: mouse routing with hover, capture and modal gadgets, key handling
 * for quit and the debug toggle, and repainting across one or two display pages. It also covers
 * paint clipping, first-show and tick handling, cursor invalidation, the AutoPlay window message,
 * and command-line splitting and option parsing. UiTest tests drive app directly through its On*
 * handlers and read the log that probes added with &log fill. The CommandLine and GameAppMain
 * tests need no fixture and call the parsing functions, or GameApp::Main with a TestApp.
 */
#include <gtest/gtest.h>

#include "frontend/gfx/region.h"
#include "frontend/ui/command_line.h"
#include "tests/frontend/ui/ui_fixture.h"

namespace {

using uitest::Probe;
using uitest::TestApp;
using uitest::UiTest;

// Builds a KeyEvent from a key code, a character and a modifier mask, which defaults to none.
KeyEvent key(uint32_t vk, uint32_t ch, uint32_t mods = 0) {
  return KeyEvent{vk, ch, mods};
}

TEST_F(UiTest, MouseRouting) {
  Probe* a = add(root, "a", {0, 0, 100, 100}, &log);
  Probe* b = add(root, "b", {200, 0, 300, 100}, &log);

  // Moving from a into b logs a leave for a before the enter for b.
  app->OnMouseMove(10, 10);
  app->OnMouseMove(210, 10);
  EXPECT_EQ(app->hover, b);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a leave", "b enter"}));
  log.clear();

  // Capture wins: a second press goes to the holder wherever the pointer is.
  app->OnMouseDown(20, 30, 1);
  EXPECT_EQ(app->capture, a);
  // The second press lands inside b but goes to a, which holds capture; the release then ends
  // capture.
  app->OnMouseDown(250, 50, 2);
  app->OnMouseUp(250, 50, 2);
  EXPECT_EQ(app->capture, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a down 20,30 1", "a down 250,50 2", "a up"}));
  log.clear();

  // A modal gadget takes clicks outside it.
  Probe* dialog = add(root, "dialog", {400, 300, 500, 400}, &log);
  // Clearing GF_TAKES_CAPTURE keeps the dialog from holding the pointer, so each press below is
  // routed afresh.
  dialog->flags &= ~GF_TAKES_CAPTURE;
  app->PushModal(dialog);
  // The press at 5,5 lies outside the dialog yet goes to it, in the dialog's own coordinates: 5 -
  // 400 = -395 and 5 - 300 = -295.
  app->OnMouseDown(5, 5, 1);
  EXPECT_EQ(log.back(), "dialog down -395,-295 1");
  app->PopModal();
  app->OnMouseDown(5, 5, 1);
  EXPECT_EQ(log.back(), "a down 5,5 1");
}

TEST_F(UiTest, DisabledRootTakesNoMouse) {
  root->SetEnabled(false);
  EXPECT_EQ(app->GadgetAt(10, 10), nullptr);
  root->SetEnabled(true);
  EXPECT_EQ(app->GadgetAt(10, 10), root);
  // The point with x 640 is expected to fall outside the root.
  EXPECT_EQ(app->GadgetAt(640, 10), nullptr);
}

TEST_F(UiTest, KeysEscapeQuitsWithQAndControlF2FlipsTheToggle) {
  Probe* field = add(root, "field", {0, 0, 10, 10}, &log);
  field->SetFocus();
  app->OnKeyDown(key(0x1B, 27));
  EXPECT_EQ(log, (std::vector<std::string>{"field key 27"}));
  EXPECT_FALSE(app->appFlags & APP_QUIT);

  // The toggle is expected to be 1 after these three presses of 0x71 with the masks 0x20, 0x80 and
  // 0x20.
  app->OnKeyDown(key(0x71, 0, 0x20));
  app->OnKeyDown(key(0x71, 0, 0x80));
  app->OnKeyDown(key(0x71, 0, 0x20));
  EXPECT_EQ(app->debugToggle, 1);
  app->OnKeyDown(key(0x71, 0, 0x18));  // Shift+F2 is an ordinary key
  // With mask 0x18 the key reaches the field, logged as 113, which is 0x71.
  EXPECT_EQ(log.back(), "field key 113");

  // Only with escQuits set does Escape set APP_QUIT, clear APP_ACTIVE and raise the global quit
  // request. That request is cleared afterwards so later tests do not see it.
  app->escQuits = 1;
  app->OnKeyDown(key(0x1B, 27));
  EXPECT_TRUE(app->appFlags & APP_QUIT);
  EXPECT_FALSE(app->appFlags & APP_ACTIVE);
  EXPECT_TRUE(GF_quitRequested());
  GF_clearQuit();
}

TEST_F(UiTest, RepaintOncePerInvalidationOnOnePageAndTwiceOnTwoPages) {
  Probe* g = add(root, "g", {10, 10, 50, 50});
  app->RepaintDirty();
  app->Flip();
  g->draws = 0;

  // On one page a single invalidation is drawn once; the second repaint finds nothing dirty.
  nextFrame();
  g->Invalidate();
  app->RepaintDirty();
  app->Flip();
  app->RepaintDirty();
  app->Flip();
  EXPECT_EQ(g->draws, 1);

  // With two pages the change is drawn once per page and then no more.
  screen->maxPage = 1;  // a display with a second page
  g->draws = 0;
  nextFrame();
  g->Invalidate();
  app->RepaintDirty();
  EXPECT_EQ(g->draws, 1);
  app->RepaintDirty();
  EXPECT_EQ(g->draws, 2) << "the last frame's changes again on the other page";
  app->RepaintDirty();
  EXPECT_EQ(g->draws, 2);
  screen->maxPage = 0;
}

TEST_F(UiTest, PaintingIsClippedToTheGadgetAndItsAncestors) {
  struct Clip : Probe {
    using Probe::Probe;
    // Records the clip rectangle the gadget is drawn with.
    void Draw(const ZVGRect& c) override {
      clip = c;
      draws++;
    }
    ZVGRect clip{};
  };
  Probe* panel = add(root, "panel", {100, 100, 200, 200});
  // The panel starts at 100,100 and inner at 50,50 within it, so inner covers 150 to 250 on
  // screen, but the panel stops at 200. The clip in inner's coordinates is therefore 0 to 50.
  auto* inner = add<Clip>(panel, "inner", {50, 50, 150, 150});
  app->PaintRegion({0, 0, 640, 480});
  EXPECT_EQ(inner->draws, 1);
  EXPECT_EQ(inner->clip.left, 0);
  EXPECT_EQ(inner->clip.right, 50);
  EXPECT_EQ(inner->clip.bottom, 50);
  app->PaintRegion({0, 0, 150, 150});  // meets the inner gadget's rectangle not at all
  EXPECT_EQ(inner->draws, 1);
}

TEST_F(UiTest, FirstShowInvalidatesOnceAndTicksSkipTheDying) {
  app->RepaintDirty();
  app->Flip();
  Probe* g = new Probe("late");
  root->AddChild(g);
  g->SetRect({10, 10, 40, 40});
  g->flags |= GF_SHOWN;  // shown without its own invalidation
  nextFrame();
  // OnDraw draws a shown gadget that has never been drawn and marks it GF_FIRST_SHOWN, so the next
  // frame does not draw it again.
  app->OnDraw();
  EXPECT_EQ(g->draws, 1);
  EXPECT_TRUE(g->flags & GF_FIRST_SHOWN);
  nextFrame();
  app->OnDraw();
  EXPECT_EQ(g->draws, 1);

  Probe* dying = add(root, "dying", {0, 0, 5, 5});
  dying->EnableTick(true);
  app->Update(10);
  EXPECT_EQ(g->ticks, 1);
  dying->Destroy();
  // Update skips a dying gadget, so its tick count stays at 1.
  app->Update(10);
  EXPECT_EQ(dying->ticks, 1);
  g->EnableTick(false);
  app->Update(10);
  EXPECT_EQ(g->ticks, 2);
}

TEST_F(UiTest, PointerIsRedrawnWhereItWasNextFrame) {
  nextFrame();
  app->lastMouseX = 100;
  app->lastMouseY = 120;
  // The cursor at 100,120 marks one rectangle from x 100 down to y 136, 16 pixels below the
  // pointer, so the next frame redraws what it covered.
  app->DrawCursor();
  const auto rects = dirtyRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 100);
  EXPECT_EQ(rects[0].bottom, 136);
  ASSERT_NE(app->updated, nullptr);
}

TEST_F(UiTest, AutoPlayIsCancelledWhileTheProgramRuns) {
  // Window messages registered by name get ids of 0xC000 or more, and names match without regard
  // to case. The window procedure answers this message with 1.
  const uint32_t message = platform::registerWindowMessage("queryCancelAutoPlay");
  EXPECT_GE(message, 0xC000u);
  EXPECT_EQ(platform::registerWindowMessage("QueryCancelAutoPlay"), message);
  EXPECT_EQ(app->WindowProc(nullptr, message, 0, 0), 1);
}

// Each expected list starts with the program name.
TEST(CommandLine, SplitsLikeTheEntry) {
  struct Case {
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"/W /Q", {"/W", "/Q"}},
      {"  \t/W\t ", {"/W"}},
      {"\"C:\\Program Files\\Vorantis\\x.exe\"", {"C:\\Program Files\\Vorantis\\x.exe"}},
      {"\"  lead\" tail", {"lead", "tail"}},
      {"a \"\" b", {"a", "b"}},
      {"\"open", {"open"}},
      {"mid\"quote x", {"mid\"quote", "x"}},
  };
  // In the cases, blanks and tabs separate words, and a quoted span keeps its blanks and loses its
  // quotes. An empty pair yields no word, an unclosed quote runs to the end, and a quote inside a
  // word stays in it.
  for (const Case& c : cases) {
    std::vector<std::string> want{"prog"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(GF_splitCommandLine("prog", c.line), want) << c.line;
  }
  // 25 words give 19 entries, the program name plus w0 to w17, so at most 18 arguments are kept.
  std::string many;
  for (int i = 0; i < 25; i++) many += "w" + std::to_string(i) + " ";
  const auto args = GF_splitCommandLine("prog", many);
  ASSERT_EQ(args.size(), 19u);
  EXPECT_EQ(args[18], "w17");
  // Only 511 characters are read.
  const std::string longLine = std::string(600, 'x');
  const auto cut = GF_splitCommandLine("prog", longLine);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].size(), 511u);
  // Joining quotes words with blanks so they split back the same.
  const std::vector<std::string> words{"/W", "/GP=/opt/my games", ""};
  // The empty word is dropped rather than returned as an empty argument.
  EXPECT_EQ(GF_splitCommandLine("p", GF_joinArguments(words)),
            (std::vector<std::string>{"p", "/W", "/GP=/opt/my games"}));
}

// Each case records options as o:name=value and file names as f:text, in the order the sink is
// called.
TEST(CommandLine, ProcessArgument) {
  struct Case {
    const char* arg;
    const char* want;
  } cases[] = {
      {"/W", "o:/W;"},
      {"/F/Q", "o:/F;o:/Q;"},
      {"/GP=/opt/vorantis/data", "o:/GP=/opt/vorantis/data;"},
      {"/F/Q=/opt/vorantis/data", "o:/F;o:/Q=/opt/vorantis/data;"},
      {"/GE=direct.fun/W", "o:/GE=direct.fun/W;"},
      {"name", "f:name;"},
      {"name/W", "o:/W;f:name;"},
      {"\"quoted\"", "f:quoted;"},
      {"\"", "f:;"},
      {"\"\"", "f:;"},
      {"/", "o:/;"},
      {"/X=", "o:/X=;"},
  };
  // A '/' starts a new option unless it follows '=', in which case the value runs to the end, as
  // /GE=direct.fun/W shows. A name written before an option is reported after it, and quotes
  // around a file name are removed.
  for (const Case& c : cases) {
    std::string got;
    ArgumentSink sink;
    sink.option = [&](const char* n, const char* v) {
      got += std::string("o:") + n + (v ? std::string("=") + v : "") + ";";
    };
    sink.fileName = [&](const char* t) { got += std::string("f:") + t + ";"; };
    ProcessArgumentText(c.arg, sink);
    EXPECT_EQ(got, c.want) << c.arg;
  }
}

// An unknown option makes Main return 1 before the graphics state is initialised or a main window
// exists.
TEST(GameAppMain, UnknownOptionReturnsOneBeforeAnyDisplayOpens) {
  GF_resetState();
  TestApp app;
  char prog[] = "frontend";
  char bogus[] = "/BOGUS";
  char* argv[] = {prog, bogus, nullptr};
  EXPECT_EQ(GameApp::Main(app, 2, argv), 1);
  EXPECT_FALSE(GF_state().initialised);
  EXPECT_EQ(GF_state().mainWindow, nullptr);

  TestApp ok;
  char w[] = "/window";
  char q[] = "/q";
  char* argv2[] = {prog, w, q, nullptr};
  // Lower-case /window and /q are accepted and set windowed and escQuits.
  EXPECT_TRUE(ok.ParseCommandLine(3, argv2));
  EXPECT_EQ(ok.windowed, 1);
  EXPECT_EQ(ok.escQuits, 1);
}

}  // namespace
