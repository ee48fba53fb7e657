// Util's keyboard height: the editor stand-in, the desktop, and the Java walk with its null cases and
// its failures, which must release every reference taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/editor.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/fake_java_bridge.h"
#include "util/util.h"

namespace bq {
namespace {

using testing::FakeJavaBridge;
using ObjectId = FakeJavaBridge::ObjectId;

// Screen height in pixels that SetUp installs. The expected values rest on it: a 560 px visible
// frame leaves 960 - 560 = 400 px for the keyboard, and a rectangle of height H has H / 960 units
// per pixel.
constexpr int kScreenHeight = 960;

// A device with the soft keyboard open: the visible frame is `visibleHeight` pixels of the 960, and the
// input field above the keyboard is `inputHeight` tall.
struct KeyboardDevice {
  FakeJavaBridge java;
  ObjectId playerClass = 0, activity = 0, player = 0, view = 0, dialog = 0, window = 0, decorView = 0;

  // Builds the whole object graph that the keyboard lookup walks, with every link present. A test
  // then breaks a single link by writing id 0, which stands for a Java null.
  explicit KeyboardDevice(int32_t visibleHeight = 560, int32_t inputHeight = 100) {
    playerClass = java.AddClass(JavaPlayer::kPlayerClass);
    activity = java.Add({"android.app.Activity"});
    player = java.Add({"GamePlayer"});
    view = java.Add({"android.view.View"});
    dialog = java.Add({"android.app.Dialog"});
    window = java.Add({"android.view.Window"});
    decorView = java.Add({"android.view.View"});
    // The links run from the player class to the activity, then to the player. From there one
    // branch gives the view, and the other goes through the dialog and its window to the decor
    // view, whose height is that of the input field.
    java.object(playerClass).fields[JavaPlayer::kCurrentActivityField] = activity;
    java.object(activity).fields[JavaPlayer::kActivityPlayerField] = player;
    java.object(player).objectMethods["getView"] = view;
    java.object(player).fields["mSoftInputDialog"] = dialog;
    java.object(dialog).objectMethods["getWindow"] = window;
    java.object(window).objectMethods["getDecorView"] = decorView;
    java.object(decorView).intMethods["getHeight"] = inputHeight;
    // The Java method reports its result by filling the Rect passed to it, so the fake writes into
    // its argument. The height is captured by value because the lambda outlives this constructor's
    // parameter.
    java.object(view).argMethods["getWindowVisibleDisplayFrame"] = [visibleHeight](FakeJavaBridge::Object& rect) {
      rect.intMethods["height"] = visibleHeight;
    };
    java.onNew = [](const std::string& className) {
      FakeJavaBridge::Object o{className};
      // A new Rect starts with height 0, so a visible height of 560 can only come from the frame
      // call above.
      if (className == "android.graphics.Rect") o.intMethods["height"] = 0;
      return o;
    };
  }
};

class UtilTest : public testing::EngineTest {
 protected:
  KeyboardDevice device;
  // A free-standing rectangle of that height.
  RectTransform& Rect(float height) {
    RectTransform& rect = GameObject::Create("rect").AddComponent<RectTransform>();
    rect.sizeDelta = {100, height};
    return rect;
  }
  void SetUp() override {
    Screen::SetSize(540, kScreenHeight);
    // The bridge is a raw pointer into this fixture, so TearDown clears it before the device
    // member is destroyed.
    SetJavaBridgeForTests(&device.java);
  }
  void TearDown() override {
    SetJavaBridgeForTests(nullptr);
    // The editor flag is global state; left set, it would make later tests take the editor answer.
    Application::SetIsEditor(false);
    Screen::SetSize(540, 960);
  }
};

TEST_F(UtilTest, EditorAnswers915WithoutAskingThePlatform) {
  Application::SetIsEditor(true);
  // Heights this far apart would give different results if any scaling took place, so a constant
  // 915 shows the rectangle is ignored.
  for (float rectHeight : {0.0f, 1.0f, 1920.0f}) {
    EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(rectHeight), true), 915) << rectHeight;
    EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(rectHeight), false), 915) << rectHeight;
  }
  EXPECT_TRUE(device.java.calls.empty());
}

TEST_F(UtilTest, DesktopWithoutBridgeHasNoKeyboard) {
  SetJavaBridgeForTests(nullptr);
  EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(1920), true), 0);
}

TEST_F(UtilTest, ScalesKeyboardPixelsIntoRectangleUnits) {
  // Keyboard 960 - 560 = 400 px; the input field adds 100 only when asked for.
  struct Case {
    float rectHeight;
    bool includeInput;
    int32_t expected;
  } cases[] = {
      {960, false, 400},   // rectangle in pixels
      {960, true, 500},
      {1920, false, 800},  // canvas at twice the pixel height
      {1920, true, 1000},
      {1000, false, 416},  // 416.67 truncated toward zero
      {0, true, 0},        // the factor is infinite
  };
  // For height 1920 the factor is 960 / 1920 = 0.5 pixels per unit, so 400 px become 800 units,
  // and 500 px with the input field become 1000. At height 0 the division gives infinity, and 500
  // divided by that is 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(c.rectHeight), c.includeInput), c.expected)
        << c.rectHeight << " " << c.includeInput;
    // Checked inside the loop so that a leaked reference is reported at the case that caused it.
    EXPECT_EQ(device.java.outstanding(), 0u);
  }
  EXPECT_EQ(device.java.badReleases, 0);
}

TEST_F(UtilTest, RootCanvasConvertsDevicePixelsIntoCanvasUnits) {
  // A 1080x1920 reference canvas on the 540x960 screen: two canvas units per pixel.
  GameObject& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  RectTransform& rect = canvas.AddComponent<RectTransform>();
  // The expected 800 and 1000 hold only if the canvas is 1920 units high, so the test stops here
  // if it is not.
  ASSERT_EQ(rect.rect().height, 1920);
  EXPECT_EQ(Util::GetRelativeKeyboardHeight(rect, false), 800);
  EXPECT_EQ(Util::GetRelativeKeyboardHeight(rect, true), 1000);
}

TEST_F(UtilTest, IncludeInputFalseNeverTouchesTheDialogWindow) {
  EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(960), false), 400);
  // The result of 400 would be the same if the input height were fetched and then dropped, so the
  // call log is searched as well.
  const auto& calls = device.java.calls;
  for (const char* call : {"CallObject getWindow", "CallObject getDecorView", "CallInt getHeight"})
    EXPECT_EQ(std::count(calls.begin(), calls.end(), call), 0) << call;
}

TEST_F(UtilTest, NoTextInputOpenGivesZero) {
  struct Case {
    const char* what;
    std::function<void(KeyboardDevice&)> breakIt;
  } cases[] = {
      {"null view", [](KeyboardDevice& d) { d.java.object(d.player).objectMethods["getView"] = 0; }},
      {"null dialog", [](KeyboardDevice& d) { d.java.object(d.player).fields["mSoftInputDialog"] = 0; }},
      {"no activity yet", [](KeyboardDevice& d) { d.java.object(d.playerClass).fields[JavaPlayer::kCurrentActivityField] = 0; }},
      {"no player yet", [](KeyboardDevice& d) { d.java.object(d.activity).fields[JavaPlayer::kActivityPlayerField] = 0; }},
  };
  for (const Case& c : cases) {
    // A fresh device for each case keeps one broken link, and its reference counts, from carrying
    // over into the next.
    KeyboardDevice d;
    c.breakIt(d);
    SetJavaBridgeForTests(&d.java);
    EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(960), true), 0) << c.what;
    EXPECT_EQ(d.java.outstanding(), 0u) << c.what;
    EXPECT_EQ(d.java.badReleases, 0) << c.what;
  }
}

TEST_F(UtilTest, NullDecorViewAddsNoInputHeight) {
  // Unlike a null view or dialog, which makes the whole result 0, a null decor view only loses the
  // input field's 100 px: 400 remains instead of 500.
  device.java.object(device.window).objectMethods["getDecorView"] = 0;
  EXPECT_EQ(Util::GetRelativeKeyboardHeight(Rect(960), true), 400);
  EXPECT_EQ(device.java.outstanding(), 0u);
}

TEST_F(UtilTest, BridgeFailuresReachTheCallerAfterEveryReferenceIsReleased) {
  // The failure points are spread along the walk, from the first static field to the last height
  // read, so the references held at the moment of the throw differ from case to case.
  for (const char* failing : {"currentActivity", "getView", "getDecorView", "getHeight", "android.graphics.Rect",
                              "getWindowVisibleDisplayFrame", "height"}) {
    KeyboardDevice d;
    d.java.throwOn = failing;
    SetJavaBridgeForTests(&d.java);
    // The input height is requested because getDecorView and getHeight are reached only then; with
    // false those two cases would not throw.
    EXPECT_THROW(Util::GetRelativeKeyboardHeight(Rect(960), true), JavaException) << failing;
    EXPECT_EQ(d.java.outstanding(), 0u) << failing;
    EXPECT_EQ(d.java.badReleases, 0) << failing;
  }
}

}  // namespace
}  // namespace bq
