/*
 * Builds the interface in code, then stores the parts that change during play in fields of the
 * controller and the feedback component. Small helpers make pills, round buttons, dimmed screens,
 * panels and titles, and a builder for each screen combines them. Click handlers hold a Ref and
 * test it before use, so a press does nothing once its target is gone. The feedback component is
 * made before the screens that store icons in it, and the tutorial reads the controller's slots,
 * so the board must exist first. Within the canvas, creation order is drawing order: later
 * siblings cover earlier ones.
 */
#include "app/GameInterface.h"

#include <cmath>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "app/SaveFailureNotice.h"

#include "game/ButtonShake.h"
#include "game/CanvasRefiner.h"
#include "game/GameArt.h"
#include "game/GameFeedback.h"
#include "game/MainController.h"
#include "game/SafeAreaHelper.h"
#include "game/Slot.h"
#include "game/Tutorial.h"
#include "game/UIRotate.h"
#include "kit/analytics/OrvFacebookLoginButton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/render/Animator.h"
#include "platform/render/AudioSource.h"
#include "platform/render/SoundSynth.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace sixths {
namespace {

using W = InterfaceWidgets;

// Canvas units throughout (the reference resolution is 2200 units tall).
constexpr int CANVAS_ORDER = 10;
constexpr float MARGIN = 36.f;
constexpr float ICON_BUTTON = 128.f;
// The pictogram's side as a share of the disc: 128 * 0.46 is about 59 units.
constexpr float ICON_SHARE = 0.46f;
constexpr Vector2 PILL{560.f, 140.f};
constexpr float PILL_FONT = 58.f;
// Below the home screen's row of round buttons.
constexpr float FACEBOOK_LOGIN_Y = -730.f;
// The round buttons above are centred at -520 and end at -584. This button, 120 tall around -730,
// starts at -670, which leaves 86 units between them.
constexpr Vector2 FACEBOOK_LOGIN{700.f, 120.f};
constexpr float FACEBOOK_LOGIN_FONT = 48.f;
// Measured down from the top of the safe area. The circles span 58 to 162 units below it, about
// level with the corner buttons, which span 36 to 164.
constexpr float LEVEL_ROW_Y = -110.f;
constexpr float LEVEL_CIRCLE = 104.f;
constexpr float LEVEL_CIRCLE_X = 250.f;
// The bar reaches 170 units to each side of the centre and the level circles begin at 250 - 52 =
// 198, so 28 units stay free at each end.
constexpr Vector2 PROGRESS_BAR{340.f, 24.f};
// The score's box is 150 * 1.3 = 195 units tall, so around -265 it starts about 5 units below the
// level circles. A larger font needs a lower centre.
constexpr float SCORE_Y = -265.f;
constexpr float SCORE_FONT = 150.f;
// Half the height is 530. The lowest pill, at -390 on the continue screen, ends at -460, so 70
// units remain below it.
constexpr Vector2 PANEL{820.f, 1060.f};
constexpr Vector2 HINT_PANEL{840.f, 820.f};
constexpr float EMBLEM = 440.f;
constexpr float TITLE_FONT = 170.f;
// The overlay texts ("Level complete!") fit on one line from a canvas 1000 units wide, inside a box
// spanning OVERLAY_WIDTH of the canvas; a narrower window wraps them. The box leaves room for
// the pop-in's overshoot (about a tenth beyond full size).
constexpr float OVERLAY_FONT = 84.f;
constexpr float OVERLAY_WIDTH = 0.84f;
// Buttons that draw the eye: the play button shakes every few seconds.
constexpr float PLAY_SHAKE_DELAY = 1.5f;
constexpr float PLAY_SHAKE_REPEAT = 2.5f;
// Swing in degrees. One shake takes 0.5 of the 2.5 seconds between shakes, so the button rests
// most of the time.
constexpr float PLAY_SHAKE_DEGREES = 5.f;
constexpr float PLAY_SHAKE_SECONDS = 0.5f;
constexpr float PLAY_SHAKE_CYCLES = 3.f;
// The tutorial hand, sized as a share of a slot's radius: it pulses while it points, its fingertip
// on the slot's centre.
constexpr float HAND_SIZE = 0.96f;
// Given in slot radii like HAND_SIZE, so both scale with the board. A new hand size needs a new
// offset too, or the fingertip leaves the slot's centre.
constexpr Vector3 HAND_OFFSET{0.09f, -0.41f, 0.f};
constexpr int HAND_ORDER = 25;
constexpr float HAND_PULSE = 0.12f;
constexpr float HAND_PULSE_SECONDS = 0.45f;
constexpr float HAND_PULSE_REPEAT = 0.9f;
constexpr float HAND_BORDER = 0.09f;
// A wrong tap swings the hand this far and back, a few times.
constexpr float HAND_SHAKE_DEGREES = 14.f;
constexpr float HAND_SHAKE_SECONDS = 0.35f;
constexpr float HAND_SHAKE_CYCLES = 3.f;
// The tutorial's caption (a share of the slot radius tall) under the coming piece's label, and the
// glow over the slot pointed at (drawn over the slot's face, under the pieces).
constexpr float CAPTION_HEIGHT = 0.34f;
constexpr float CAPTION_BELOW = 1.7f;
constexpr int CAPTION_FONT = 60;
constexpr int CAPTION_ORDER = 5;
constexpr float GLOW_SIZE = 2.3f;
constexpr float GLOW_ALPHA = 0.45f;
constexpr int GLOW_ORDER = 1;
// The notice that progress is not being saved: one small line near the bottom of the safe area, above
// the 150 units a bottom banner takes.
constexpr float NOTICE_FONT = 44.f;
constexpr Vector2 NOTICE{1000.f, 64.f};
// The height of the line's centre above the bottom edge. At 64 units tall the line spans 158 to
// 222, just clear of the banner's 150.
constexpr float NOTICE_Y = 190.f;
// The continue offer's clock.
constexpr float CONTINUE_CLOCK = 260.f;

// The collection: a grid of look tiles in a scroll list that shows about three rows at a time.
constexpr Vector2 COLLECTION_PANEL{900.f, 1500.f};
// Three columns need 3 * 240 + 2 * 30 + 2 * 20 = 820 units, which fits the 840 here. Three rows
// end 800 units down and the fourth starts at 830, so part of it is inside the view.
constexpr Vector2 COLLECTION_VIEW{840.f, 1000.f};
// The list spans 520 down to -480 in the panel, between the title's box, which ends near 553, and
// the back button, which starts at -550.
constexpr float COLLECTION_VIEW_Y = 20.f;
constexpr Vector2 ITEM_CELL{240.f, 240.f};
constexpr Vector2 ITEM_SPACING{30.f, 30.f};
constexpr float ITEM_PADDING = 20.f;
constexpr int ITEM_COLUMNS = 3;
// A look's sixth is drawn in a box the size of a slot, its centre at the box's top third: the
// picture is larger than its tile and set lower, so the sixth sits in the middle of the tile.
constexpr float ITEM_PICTURE = 1.5f;
// For a tile of 240 the picture is 360 units square and its centre lies 108 below the tile's, so
// its top edge is 72 above the tile's centre.
constexpr float ITEM_PICTURE_DROP = 0.45f;
constexpr float ITEM_AD_ICON = 96.f;
constexpr float ITEM_REMAINDER_FONT = 56.f;
// The square that the new look's sixth is centred in. The picture itself is 840 units square, and
// its centre is set at 60 - 252 = -192 to bring the sixth 60 units above the middle of the screen.
constexpr float UNLOCKED_PICTURE = 560.f;
// The toast: a dark pill near the bottom, faded by its animator's "show" flag.
constexpr float TOAST_HEIGHT = 110.f;
constexpr float TOAST_FONT = 46.f;
constexpr float TOAST_Y = 0.12f;
constexpr float TOAST_FADE_SECONDS = 0.2f;

// The `primary` flag changes only the colours; size and behaviour are the same for both kinds. The
// button is returned so that a caller can add components to its object, as the home screen does
// for its play button.
Button* PillButton(Transform* parent, const std::string& name, const std::string& label, Vector2 position, bool primary,
                   std::function<void()> onClick) {
  RectTransform* rect = W::Widget(name, parent, {0.5f, 0.5f}, position, PILL);
  Image* image = primary ? W::AddImage(rect, GameArt::Pill(GameArt::ACCENT, GameArt::ACCENT_DEEP))
                         : W::AddImage(rect, GameArt::Pill(GameArt::BUTTON_PRESSED, GameArt::BUTTON));
  W::AddLabel(rect, "Label", label, PILL_FONT, primary ? GameArt::TEXT_ON_ACCENT : GameArt::TEXT);
  return W::AddButton(rect, image, std::move(onClick));
}

// A round button with a white pictogram; the pictogram's image is returned through `icon`.
Button* IconButton(Transform* parent, const std::string& name, IconKind kind, Vector2 anchor, Vector2 position,
                   std::function<void()> onClick, Image** icon = nullptr) {
  // The position is the button's centre measured from the anchor, so a button in a corner must be
  // moved in by the margin plus half its size.
  RectTransform* rect = W::Widget(name, parent, anchor, position, {ICON_BUTTON, ICON_BUTTON});
  Image* disc = W::AddImage(rect, GameArt::Disc(), GameArt::BUTTON);
  RectTransform* picture = W::Widget("Icon", rect, {0.5f, 0.5f}, {0.f, 0.f}, {ICON_BUTTON * ICON_SHARE, ICON_BUTTON * ICON_SHARE});
  Image* pictogram = W::AddImage(picture, GameArt::Icon(kind));
  // The disc below is the button's graphic and takes the presses, so the picture over it stays out
  // of the hit test.
  pictogram->raycastTarget = false;
  // Wanted only by the sound and vibration switches, whose picture changes with their state. Other
  // callers leave `icon` null.
  if (icon) *icon = pictogram;
  return W::AddButton(rect, disc, std::move(onClick));
}

// A screen over everything: a dimmed backdrop that takes every press, inside a canvas group to fade.
RectTransform* Screen(Transform* parent, const std::string& name, bool active, bool fades, Rgba backdrop = GameArt::BACKDROP) {
  RectTransform* rect = W::Stretch(name, parent);
  // Overlays ask for no group, as they show up by popping their text and not by fading.
  if (fades) rect->gameObject()->AddComponent<CanvasGroup>();
  // Made as the first child, so what the caller adds to the screen afterwards lies above it and
  // gets its presses first.
  W::AddImage(W::Stretch("Backdrop", rect), GameArt::Plain(), backdrop);
  // Only the home screen is built active. The others wait hidden until they are opened.
  rect->gameObject()->SetActive(active);
  return rect;
}

// Widgets placed in a panel with a centre anchor count from its middle, y upwards: in a panel 1060
// tall the top edge is at 530.
RectTransform* Panel(Transform* parent, Vector2 size) {
  RectTransform* rect = W::Widget("Panel", parent, {0.5f, 0.5f}, {0.f, 0.f}, size);
  W::AddImage(rect, GameArt::Panel());
  return rect;
}

Text* Title(Transform* parent, const std::string& text, Vector2 position, float fontSize, Rgba colour = GameArt::TEXT) {
  // The width comes from PANEL whatever the parent is: 820 - 72 = 748 units, which also fits the
  // wider hint and collection panels.
  RectTransform* rect = W::Widget("Title", parent, {0.5f, 0.5f}, position, {PANEL.x - 2 * MARGIN, fontSize * 1.6f});
  return W::AddLabel(rect, "Label", text, fontSize, colour);
}

// An overlay whose text pops in: the controller scales the child named "Text".
RectTransform* Overlay(Transform* parent, const std::string& name, const std::string& text, Rgba colour) {
  RectTransform* screen = Screen(parent, name, false, false, Rgba::FromHex(0x05070F, 150));
  // The name is the one the controller looks for, so it must stay tied to the constant. The width
  // of zero is no mistake: the anchors set below give the box its width.
  RectTransform* label = W::Widget(MainController::POP_TEXT_CHILD, screen, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, OVERLAY_FONT * 2});
  // The anchors stand at 0.08 and 0.92 of the canvas width, so the box follows the window. At a
  // tenth beyond full size it covers about 0.92 of the canvas and still fits.
  label->SetAnchorMin({(1.f - OVERLAY_WIDTH) / 2, 0.5f});
  label->SetAnchorMax({(1.f + OVERLAY_WIDTH) / 2, 0.5f});
  auto* text_ = label->gameObject()->AddComponent<Text>();
  text_->text = text;
  text_->fontSize = static_cast<int>(OVERLAY_FONT);
  text_->fontStyle = FontStyle::Bold;
  text_->alignment = TextAnchor::MiddleCenter;
  text_->color = colour.ToColor();
  return screen;
}

void BuildHud(Transform* safeArea, MainController& controller, const Ref<MainController>& mc) {
  // The centre is 36 + 64 = 100 units in from both edges of the corner. The collection button
  // mirrors this on the right.
  IconButton(safeArea, "PauseButton", IconKind::Pause, {0.f, 1.f}, {MARGIN + ICON_BUTTON / 2, -MARGIN - ICON_BUTTON / 2},
             [mc] { if (mc) mc->OnPauseClick(); });
  IconButton(safeArea, "CollectionButton", IconKind::Grid, {1.f, 1.f}, {-MARGIN - ICON_BUTTON / 2, -MARGIN - ICON_BUTTON / 2},
             [mc] { if (mc) mc->OnCollectionButtonClick(); });
  const struct {
    const char* circle;
    const char* text;
    float x;
  } levels[] = {{"Circle1", "CurrentLevelText", -LEVEL_CIRCLE_X}, {"Circle2", "NextLevelText", LEVEL_CIRCLE_X}};
  for (const auto& level : levels) {
    RectTransform* circle = W::Widget(level.circle, safeArea, {0.5f, 1.f}, {level.x, LEVEL_ROW_Y}, {LEVEL_CIRCLE, LEVEL_CIRCLE});
    Image* disc = W::AddImage(circle, GameArt::Disc(), GameArt::TRACK);
    Text* number = W::AddLabel(circle, level.text, "", LEVEL_CIRCLE * 0.48f, GameArt::TEXT);
    // The side decides which fields are filled: negative x is the current level, the rest is the
    // next one. The texts start empty and are written through these fields.
    if (level.x < 0.f) {
      controller.circle1 = disc;
      controller.currentLevelText = number;
    } else {
      controller.circle2 = disc;
      controller.nextLevelText = number;
    }
  }
  RectTransform* track = W::Widget("ProgressTrack", safeArea, {0.5f, 1.f}, {0.f, LEVEL_ROW_Y}, PROGRESS_BAR);
  W::AddImage(track, GameArt::RoundedBox(GameArt::TRACK, 1.f));
  // A sibling made after the track with the same place and size, so it lies exactly over it and
  // hides it as far as it is filled.
  RectTransform* fill = W::Widget("ProgressImage", safeArea, {0.5f, 1.f}, {0.f, LEVEL_ROW_Y}, PROGRESS_BAR);
  // Drawn in plain white, since a tint keeps its own colour on white. The accent colour goes to
  // the controller as progressColor at the end.
  Image* bar = W::AddImage(fill, GameArt::RoundedBox(Rgba::FromHex(0xFFFFFF), 1.f));
  // A filled image draws only a share of itself, so progress changes one number from 0 to 1 and
  // the bar's rectangle keeps its size.
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillOrigin = 0;
  bar->SetFillAmount(0.f);
  controller.progressImage = bar;
  RectTransform* score = W::Widget("ScoreText", safeArea, {0.5f, 1.f}, {0.f, SCORE_Y}, {700.f, SCORE_FONT * 1.3f});
  controller.scoreText = W::AddLabel(score, "Label", "0", SCORE_FONT, GameArt::TEXT);
  controller.progressColor = GameArt::ACCENT.ToColor();
}

// The social login button, under the home screen's switches: it shows itself once the remote
// configuration allows it and the player has never logged in.
void BuildFacebookLogin(Transform* home, const FacebookSceneRecord& settings) {
  // The holder carries the login component and stays active, while the button the player sees is a
  // child that can be shown and hidden.
  RectTransform* holder = W::Widget("FacebookLogin", home, {0.5f, 0.5f}, {0.f, FACEBOOK_LOGIN_Y}, FACEBOOK_LOGIN);
  auto* login = holder->gameObject()->AddComponent<OrvFacebookLoginButton>();
  // The state assumed for the remote switch comes from the scene's settings.
  login->remoteStateDefault = settings.loginButtonRemoteStateDefault;
  const Ref<OrvFacebookLoginButton> ref = login;
  RectTransform* rect = W::Stretch("FacebookLoginButton", holder);
  Image* image = W::AddImage(rect, GameArt::Pill(GameArt::BUTTON_PRESSED, GameArt::BUTTON));
  W::AddLabel(rect, "Label", "Log in with Facebook", FACEBOOK_LOGIN_FONT, GameArt::TEXT);
  W::AddButton(rect, image, [ref] {
    if (ref) ref->Login();
  });
  // Hide only the child. If the holder were inactive, its component could not run and show the
  // button later.
  rect->gameObject()->SetActive(false);
}

void BuildHome(Transform* canvas, const Ref<MainController>& mc, GameFeedback& feedback, const FacebookSceneRecord& facebook) {
  // The backdrop is 235 of 255 opaque, about 92 percent, so the board behind is barely visible.
  // The other full screens use the default backdrop.
  RectTransform* home = Screen(canvas, "HomeScreen", true, true, Rgba::FromHex(0x0B0F21, 235));
  RectTransform* emblem = W::Widget("Emblem", home, {0.5f, 0.5f}, {0.f, 430.f}, {EMBLEM, EMBLEM});
  emblem->gameObject()->AddComponent<UIRotate>();
  // Each sixth fills the whole emblem square and is turned about its centre by a further 60
  // degrees: 0, 60, up to 300, which closes the circle. Each one shows a different look, from 0 to
  // 5.
  for (int p = 0; p < 6; ++p) {
    RectTransform* sixth = W::Stretch(fmt::format("Sixth{}", p), emblem);
    // Turning works only because every sixth is stretched over the same square and so shares the
    // emblem's centre.
    sixth->SetLocalRotation(60.f * static_cast<float>(p));
    W::AddImage(sixth, GameArt::SliceLook(p))->raycastTarget = false;
  }
  W::Widget("Title", home, {0.5f, 0.5f}, {0.f, 70.f}, {1000.f, TITLE_FONT * 1.4f});
  W::AddLabel(home->Find("Title"), "Label", "sixths", TITLE_FONT, GameArt::TEXT);
  W::Widget("Tagline", home, {0.5f, 0.5f}, {0.f, -70.f}, {900.f, 80.f});
  W::AddLabel(home->Find("Tagline"), "Label", "Fill a slot, clear its neighbours", 46.f, GameArt::TEXT_MUTED, FontStyle::Normal);

  Button* play = PillButton(home, "PlayButton", "PLAY", {0.f, -300.f}, true, [mc] { if (mc) mc->OnPlayHomeClick(); });
  // The component that keeps time and the one that moves the button are separate: ButtonShake
  // fires the trigger on this animator, and the clip stored under that trigger does the shaking.
  auto* animator = play->gameObject()->AddComponent<Animator>();
  animator->SetClip(ButtonShake::SHAKE_TRIGGER, Animator::Shake(PLAY_SHAKE_DEGREES, PLAY_SHAKE_SECONDS, PLAY_SHAKE_CYCLES));
  auto* shake = play->gameObject()->AddComponent<ButtonShake>();
  shake->anim = animator;
  // The first shake comes after 1.5 seconds, and the later ones follow every 2.5.
  shake->inTimeSeconds = PLAY_SHAKE_DELAY;
  shake->repeatRateSeconds = PLAY_SHAKE_REPEAT;

  Ref<GameFeedback> fb = &feedback;
  // Filled by IconButton through the pointer passed to it, then stored in the feedback component
  // below.
  Image* soundIcon = nullptr;
  Image* vibrateIcon = nullptr;
  IconButton(home, "SoundButtonHome", IconKind::SoundOn, {0.5f, 0.5f}, {-170.f, -520.f}, [fb] { if (fb) fb->OnToggleSound(); }, &soundIcon);
  IconButton(home, "VibrateButtonHome", IconKind::VibrateOn, {0.5f, 0.5f}, {0.f, -520.f}, [fb] { if (fb) fb->OnToggleVibrate(); },
             &vibrateIcon);
  IconButton(home, "RateButton", IconKind::Star, {0.5f, 0.5f}, {170.f, -520.f}, [mc] { if (mc) mc->OnRateClick(); });
  // The home and pause screens each have a sound and a vibration switch for the same settings.
  // Feedback keeps the icons of both pairs in separate fields, so that one change can update both
  // screens.
  feedback.soundIconHome = soundIcon;
  feedback.vibrateIconHome = vibrateIcon;
  BuildFacebookLogin(home, facebook);
  mc->homeScreenObj = home->gameObject();
}

void BuildPause(Transform* canvas, const Ref<MainController>& mc, GameFeedback& feedback) {
  RectTransform* pause = Screen(canvas, "PauseScreen", false, true);
  RectTransform* panel = Panel(pause, PANEL);
  Title(panel, "Paused", {0.f, 400.f}, 96.f);
  // The three pills are 170 units apart and 140 tall, which leaves gaps of 30.
  PillButton(panel, "ResumeButton", "RESUME", {0.f, 190.f}, true, [mc] { if (mc) mc->OnPauseClose(); });
  PillButton(panel, "ReplayButton", "REPLAY", {0.f, 20.f}, false, [mc] { if (mc) mc->OnReplayClick(); });
  PillButton(panel, "HomeButton", "HOME", {0.f, -150.f}, false, [mc] { if (mc) mc->OnHomeClick(); });
  Ref<GameFeedback> fb = &feedback;
  Image* soundIcon = nullptr;
  Image* vibrateIcon = nullptr;
  IconButton(panel, "SoundButton", IconKind::SoundOn, {0.5f, 0.5f}, {-170.f, -360.f}, [fb] { if (fb) fb->OnToggleSound(); }, &soundIcon);
  IconButton(panel, "VibrateButton", IconKind::VibrateOn, {0.5f, 0.5f}, {0.f, -360.f}, [fb] { if (fb) fb->OnToggleVibrate(); },
             &vibrateIcon);
  IconButton(panel, "RateButton", IconKind::Star, {0.5f, 0.5f}, {170.f, -360.f}, [mc] { if (mc) mc->OnRateClick(); });
  // The pause screen's own pair of icons; the home screen fills the fields ending in Home.
  feedback.soundIcon = soundIcon;
  feedback.vibrateIcon = vibrateIcon;
  mc->pauseScreenObj = pause->gameObject();
}

// The continue offer: a clock that empties in five seconds around the prompt, the Continue button (a
// rewarded video) and a way to decline, which starts the new game at once.
void BuildContinue(Transform* canvas, MainController& controller, const Ref<MainController>& mc) {
  RectTransform* screen = Screen(canvas, "ContinueScreen", false, true);
  RectTransform* panel = Panel(screen, PANEL);
  Title(panel, "Out of moves", {0.f, 400.f}, 80.f);
  RectTransform* clock = W::Widget("Clock", panel, {0.5f, 0.5f}, {0.f, 130.f}, {CONTINUE_CLOCK, CONTINUE_CLOCK});
  W::AddImage(clock, GameArt::Disc(), GameArt::BUTTON)->raycastTarget = false;
  // The accent disc lies over a grey disc of the same size, so the grey shows wherever the clock
  // has already run out.
  RectTransform* fill = W::Widget("ClockFill", clock, {0.5f, 0.5f}, {0.f, 0.f}, {CONTINUE_CLOCK, CONTINUE_CLOCK});
  Image* clockImage = W::AddImage(fill, GameArt::Disc(), GameArt::ACCENT);
  clockImage->type = Image::Type::Filled;
  // Fills by angle around the centre, so lowering the fill amount removes a growing wedge, like a
  // clock hand sweeping round.
  clockImage->fillMethod = Image::FillMethod::Radial360;
  clockImage->raycastTarget = false;
  RectTransform* prompt = W::Widget("Prompt", panel, {0.5f, 0.5f}, {0.f, -90.f}, {PANEL.x - 2 * MARGIN, 110.f});
  Text* text = W::AddLabel(prompt, "Label", "Watch a video to keep your board", 50.f, GameArt::TEXT);
  PillButton(panel, "ContinueButton", "CONTINUE", {0.f, -220.f}, true, [mc] { if (mc) mc->OnContinue(); });
  PillButton(panel, "NoThanksButton", "NO THANKS", {0.f, -390.f}, false, [mc] {
    if (!mc) return;
    // Close the offer first, so the new game does not start behind a screen that still takes every
    // press.
    mc->CloseContinueScreen();
    mc->SetupNewGame();
  });
  controller.continueObj = screen->gameObject();
  controller.continueText = text;
  controller.clockImage = clockImage;
  // The two ends of the prompt's colour change, from the normal text colour to the warning colour.
  controller.continueTextFrom = GameArt::TEXT.ToColor();
  controller.continueTextTo = GameArt::WARNING.ToColor();
}

void BuildHint(Transform* canvas, GameFeedback& feedback) {
  RectTransform* hint = Screen(canvas, "HintScreen", false, true);
  RectTransform* panel = Panel(hint, HINT_PANEL);
  RectTransform* bulb = W::Widget("Bulb", panel, {0.5f, 0.5f}, {0.f, 250.f}, {150.f, 150.f});
  W::AddImage(bulb, GameArt::Icon(IconKind::Lightbulb), GameArt::GOLD);
  Title(panel, "Tip", {0.f, 115.f}, 80.f);
  // The width is 840 - 144 = 696 units, so the text wraps over several lines, and the box is 230
  // tall to hold them.
  RectTransform* body = W::Widget("Body", panel, {0.5f, 0.5f}, {0.f, -55.f}, {HINT_PANEL.x - 4 * MARGIN, 230.f});
  W::AddLabel(body, "Label", "A full slot clears together with both of its neighbours. Fill slots next to busy ones to clear more at once.",
           46.f, GameArt::TEXT_MUTED, FontStyle::Normal);
  Ref<GameFeedback> fb = &feedback;
  PillButton(panel, "HintCloseButton", "GOT IT", {0.f, -290.f}, true, [fb] { if (fb) fb->CloseHintScreen(); });
  // This screen belongs to the feedback component, which also closes it; the controller is not
  // involved.
  feedback.hintScreenObj = hint->gameObject();
}

// These are objects in the world and not on the canvas. Their sizes and offsets are multiplied by
// the slot radius, so they fit the board at whatever size the settings give it.
void BuildTutorial(MainController& controller, const BoardRecord& board) {
  const float slotRadius = board.slotRadius;
  GameObject* hand = GameObject::Create("TutorialHand");
  auto* sprite = hand->AddComponent<SpriteRenderer>();
  sprite->sprite = GameArt::Icon(IconKind::Hand);
  // Changes only this renderer's copy of the sprite: the border and its dark colour set the hand
  // off from the pieces under it.
  sprite->sprite.shape.border = HAND_BORDER;
  sprite->sprite.shape.accent = GameArt::BACKGROUND_BOTTOM;
  sprite->size = Vector2(HAND_SIZE, HAND_SIZE) * slotRadius;
  sprite->sortingOrder = HAND_ORDER;
  auto* pulse = hand->AddComponent<Animator>();
  // ButtonShake fires the same trigger here as on the play button, but the clip stored under it is
  // a punch in size, so the hand pulses. The wrong tap has its own trigger on the same animator.
  pulse->SetClip(ButtonShake::SHAKE_TRIGGER, Animator::Punch(HAND_PULSE, HAND_PULSE_SECONDS));
  pulse->SetClip(Tutorial::WRONG_TAP_TRIGGER, Animator::Shake(HAND_SHAKE_DEGREES, HAND_SHAKE_SECONDS, HAND_SHAKE_CYCLES));
  auto* beat = hand->AddComponent<ButtonShake>();
  beat->anim = pulse;
  beat->repeatRateSeconds = HAND_PULSE_REPEAT;

  GameObject* caption = GameObject::Create("TutorialCaption");
  caption->transform()->SetPosition({0.f, board.comingUpY - CAPTION_BELOW * slotRadius});
  auto* text = caption->AddComponent<TextMesh>();
  text->text = Tutorial::CAPTION;
  text->fontSize = CAPTION_FONT;
  // Font size times character size gives the wanted height: 60 * (0.34 * radius / 60) = 0.34 *
  // radius. A change of CAPTION_FONT therefore leaves the height as it is.
  text->characterSize = CAPTION_HEIGHT * slotRadius / static_cast<float>(CAPTION_FONT);
  text->sortingOrder = CAPTION_ORDER;
  text->color = GameArt::TEXT.ToColor();

  GameObject* glow = GameObject::Create("TutorialGlow");
  auto* halo = glow->AddComponent<SpriteRenderer>();
  halo->sprite = GameArt::Glow();
  halo->sprite.shape.fill = GameArt::ACCENT;
  halo->size = Vector2(GLOW_SIZE, GLOW_SIZE) * slotRadius;
  halo->color = Color::white().WithAlpha(GLOW_ALPHA);
  halo->sortingOrder = GLOW_ORDER;

  GameObject* object = GameObject::Create("Tutorial");
  auto* tutorial = object->AddComponent<Tutorial>();
  tutorial->_hand = hand;
  tutorial->_caption = caption;
  tutorial->_glow = glow;
  const int targets[] = {GameInterface::TUTORIAL_FIRST_SLOT, GameInterface::TUTORIAL_SECOND_SLOT};
  for (int i = 0; i < 2; ++i) {
    Slot* slot = controller.slots[static_cast<std::size_t>(targets[i])].Get();
    // An empty slot leaves its pair of fields unset and the loop goes on. The index itself is not
    // checked, so the controller must have an entry for both target numbers.
    if (slot == nullptr) continue;
    // A child of the slot, so the point keeps its place relative to the slot if the slot moves.
    // The names count from 1: TutorialPoint1 and TutorialPoint2.
    GameObject* point = GameObject::Create(fmt::format("TutorialPoint{}", i + 1), slot->transform());
    point->transform()->SetLocalPosition(HAND_OFFSET * slotRadius);
    (i == 0 ? tutorial->_slot1 : tutorial->_slot2) = slot;
    (i == 0 ? tutorial->_slot1pos : tutorial->_slot2pos) = point->transform();
  }
}

// A sixth of the look in a square, placed so that the sixth is centred in the square.
RectTransform* LookPicture(const std::string& name, Transform* parent, float size, const Sprite& look) {
  RectTransform* rect = W::Widget(name, parent, {0.5f, 0.5f}, {0.f, -size * ITEM_PICTURE_DROP}, {size * ITEM_PICTURE, size * ITEM_PICTURE});
  W::AddImage(rect, look)->raycastTarget = false;
  return rect;
}

// One collection entry: a tile button with the look ("Slice"), or the video icon ("AdIcon") and the
// videos still needed ("WatchAdRemainder") while the look is locked.
GameObject* CollectionItemTemplate() {
  // A pattern for the collection's entries, handed to the controller as its item prefab. The
  // children's names are constants shared with the controller, which finds them by name.
  GameObject* item = GameObject::CreateTemplate("SliceItem");
  auto* rect = item->AddComponent<RectTransform>();
  rect->SetSizeDelta(ITEM_CELL);
  Image* tile = W::AddImage(rect, GameArt::RoundedBox(GameArt::BUTTON, 0.18f));
  item->AddComponent<Button>()->targetGraphic = tile;
  // Look 0 only fills the place. The picture and the locked look's icon and number are all present
  // in the template, so an entry can show either state.
  LookPicture(MainController::ITEM_SLICE_CHILD, rect, ITEM_CELL.y, GameArt::SliceLook(0));
  RectTransform* icon = W::Widget(MainController::ITEM_AD_ICON_CHILD, rect, {0.5f, 0.5f}, {0.f, 30.f}, {ITEM_AD_ICON, ITEM_AD_ICON});
  W::AddImage(icon, GameArt::Icon(IconKind::Video), GameArt::TEXT_MUTED)->raycastTarget = false;
  RectTransform* remainder =
      W::Widget(MainController::ITEM_REMAINDER_CHILD, rect, {0.5f, 0.5f}, {0.f, -62.f}, {ITEM_CELL.x, ITEM_REMAINDER_FONT * 1.4f});
  W::AddText(remainder, "", ITEM_REMAINDER_FONT, GameArt::GOLD)->raycastTarget = false;
  return item;
}

void BuildCollection(Transform* canvas, const Ref<MainController>& mc) {
  RectTransform* screen = Screen(canvas, "CollectionScreen", false, true);
  RectTransform* panel = Panel(screen, COLLECTION_PANEL);
  Title(panel, "Collection", {0.f, 630.f}, 96.f);
  RectTransform* list = W::Widget("CollectionList", panel, {0.5f, 0.5f}, {0.f, COLLECTION_VIEW_Y}, COLLECTION_VIEW);
  // The viewport takes presses between the tiles too, so a drag anywhere in it scrolls.
  W::AddImage(list, GameArt::Plain(), Rgba::FromHex(0x000000, 0));
  RectTransform* content = W::Widget("Content", list, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
  // The content is stretched along the list's top edge with its pivot on that edge, so new rows
  // extend it downwards and the first row stays at the top.
  content->SetAnchorMin({0.f, 1.f});
  content->SetAnchorMax({1.f, 1.f});
  content->SetPivot({0.5f, 1.f});
  // The position is measured from the anchors to the pivot, and both have just changed, so it is
  // set again.
  content->SetAnchoredPosition({0.f, 0.f});
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = ITEM_CELL;
  grid->spacing = ITEM_SPACING;
  grid->padding = ITEM_PADDING;
  grid->columns = ITEM_COLUMNS;
  auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  PillButton(panel, "CollectionBackButton", "BACK", {0.f, -620.f}, false, [mc] { if (mc) mc->OnCollectionBackClick(); });
  mc->collectionScreen = screen->gameObject();
  mc->collectionScrollRect = scroll;
  mc->collectionItemPrefab = CollectionItemTemplate();
}

void BuildSliceUnlocked(Transform* canvas, const Ref<MainController>& mc) {
  RectTransform* screen = Screen(canvas, "SliceUnlockedScene", false, true);
  // The panel is only a background here: the title, picture and buttons are children of the
  // screen, made after the panel so that they lie over it.
  Panel(screen, PANEL);
  Title(screen, "New look unlocked!", {0.f, 400.f}, 80.f, GameArt::GOLD);
  // A direct child of the screen: the controller sets its picture.
  LookPicture(MainController::UNLOCKED_IMAGE_CHILD, screen, UNLOCKED_PICTURE, GameArt::SliceLook(0))
      ->SetAnchoredPosition({0.f, 60.f - UNLOCKED_PICTURE * ITEM_PICTURE_DROP});
  PillButton(screen, "UseItButton", "USE IT", {0.f, -250.f}, true, [mc] { if (mc) mc->OnUseItClick(); });
  PillButton(screen, "LaterButton", "LATER", {0.f, -420.f}, false, [mc] { if (mc) mc->OnLaterClick(); });
  mc->sliceUnlockedScene = screen->gameObject();
}

void BuildToast(Transform* canvas, const Ref<MainController>& mc) {
  // Anchored at 12 percent of the canvas height. The widths are zero because no message is known
  // yet; Toast is given the background and the label to work with.
  RectTransform* rect = W::Widget("Toast", canvas, {0.5f, TOAST_Y}, {0.f, 0.f}, {0.f, TOAST_HEIGHT});
  auto* group = rect->gameObject()->AddComponent<CanvasGroup>();
  // Starts invisible, so no empty pill shows before the first message.
  group->SetAlpha(0.f);
  // A toast must not swallow presses meant for the buttons under it.
  group->blocksRaycasts = false;
  auto* animator = rect->gameObject()->AddComponent<Animator>();
  animator->SetFlagFade(Toast::SHOW_FLAG, TOAST_FADE_SECONDS);
  RectTransform* background = W::Widget("Background", rect, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, TOAST_HEIGHT});
  W::AddImage(background, GameArt::RoundedBox(Rgba::FromHex(0x05070F, 230), 1.f));
  Text* label = W::AddLabel(background, "Label", "", TOAST_FONT, GameArt::TEXT, FontStyle::Normal);
  auto* toast = rect->gameObject()->AddComponent<Toast>();
  toast->animator = animator;
  toast->background = background;
  toast->label = label;
  mc->toast = toast;
}

// Last in the canvas, so it shows over every screen.
void BuildSaveFailureNotice(Transform* safeArea) {
  RectTransform* rect = W::Widget("SaveFailureNotice", safeArea, {0.5f, 0.f}, {0.f, NOTICE_Y}, NOTICE);
  W::AddLabel(rect, "Label", SaveFailureNotice::TEXT, NOTICE_FONT, GameArt::WARNING);
  auto* notice = rect->gameObject()->AddComponent<SaveFailureNotice>();
  GameObject* label = rect->Find("Label")->gameObject();
  // Hide only the label. The notice component sits on the parent, which stays active so that it
  // can go on running and show the label when needed.
  label->SetActive(false);
  notice->label = label;
}

// The result refers to a component owned by its scene object, so the caller must not delete it.
// The icon images are still unset here; the home and pause builders store them.
GameFeedback& BuildFeedback() {
  GameObject* object = GameObject::Create("GameFeedback");
  auto* feedback = object->AddComponent<GameFeedback>();
  feedback->audioSource = object->AddComponent<AudioSource>();
  feedback->buttonClip = SoundSynth::Make(SoundEffect::Button);
  feedback->addToSlotClip = SoundSynth::Make(SoundEffect::AddToSlot);
  feedback->explosionClip = SoundSynth::Make(SoundEffect::Explosion);
  // The pictures for both states of each switch, kept here so that a toggle only has to exchange
  // the sprite of an icon.
  feedback->soundOn = GameArt::Icon(IconKind::SoundOn);
  feedback->soundOff = GameArt::Icon(IconKind::SoundOff);
  feedback->vibrateOn = GameArt::Icon(IconKind::VibrateOn);
  feedback->vibrateOff = GameArt::Icon(IconKind::VibrateOff);
  return *feedback;
}

}  // namespace

void GameInterface::Build(const Settings& settings, MainController& controller) {
  GameObject* root = GameObject::Create("Canvas");
  CanvasScaler* scaler = W::MakeCanvas(root, CANVAS_ORDER, {REFERENCE_WIDTH, REFERENCE_HEIGHT});
  root->AddComponent<CanvasRefiner>()->canvasScaler = scaler;
  Transform* canvas = root->transform();

  // The top bar stays clear of notches and rounded corners.
  RectTransform* safeArea = W::Stretch("SafeArea", canvas);
  safeArea->gameObject()->AddComponent<SafeAreaHelper>();

  const Ref<MainController> mc = &controller;
  GameFeedback& feedback = BuildFeedback();
  BuildHud(safeArea, controller, mc);
  // The overlays come before the full screens, so a screen opened at the same time covers them.
  controller.outofMoveObj = Overlay(canvas, "OutOfMove", "Out of moves", GameArt::WARNING)->gameObject();
  controller.levelCompleteObj = Overlay(canvas, "LevelComplete", "Level complete!", GameArt::GOLD)->gameObject();
  BuildPause(canvas, mc, feedback);
  BuildCollection(canvas, mc);
  BuildSliceUnlocked(canvas, mc);
  BuildContinue(canvas, controller, mc);
  BuildHint(canvas, feedback);
  // Built after the pause, collection, unlock, continue and hint screens, so it covers them when
  // they are active together.
  BuildHome(canvas, mc, feedback, settings.scene.facebook);
  BuildTutorial(controller, settings.scene.board);
  BuildToast(canvas, mc);
  // A second safe area is needed because the first one was made before the screens and lies under
  // them.
  BuildSaveFailureNotice(W::Stretch("NoticeArea", canvas)->gameObject()->AddComponent<SafeAreaHelper>()->transform());
}

}  // namespace sixths
