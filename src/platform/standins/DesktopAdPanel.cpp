/*
 * Builds the advertisement panel out of engine objects and runs it until it is closed. OpenAdPanel
 * creates a root that fills the canvas, lays a centred panel on it, wires the buttons to the
 * AdOverlay component and adds the root to the context's overlays. From then on Update counts the
 * video down and reveals the controls, and Close destroys the root and reports whether the ad was
 * finished. The overlay holds its context weakly, and each callback of the ad is raised only while
 * that context still exists.
 */
#include "platform/standins/DesktopAdPanel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Engine.h"
#include "platform/Ui.h"

namespace mj {

using Context = DesktopAdServices::Context;

namespace {

constexpr int kOverlaySortOrder = 1000;

Label* AddLabel(Engine& engine, GameObject* parent, const std::string& name, Rect rect,
                const std::string& text, float size, bool bold = false) {
    GameObject* o = engine.CreateObject(name, parent);
    o->AddComponent<UiElement>(rect);
    auto* label = o->AddComponent<Label>();
    label->text = text;
    label->fontSize = size;
    label->bold = bold;
    return label;
}

Button* AddButton(Engine& engine, GameObject* parent, const std::string& name, Rect rect,
                  const std::string& caption) {
    GameObject* o = engine.CreateObject(name, parent);
    o->AddComponent<UiElement>(rect);
    auto* image = o->AddComponent<Image>();
    image->color = {0.16f, 0.47f, 0.36f, 1};
    image->style = ImageStyle::Rounded;
    auto* button = o->AddComponent<Button>();
    // The caption is a child object as large as the button, its font size following the height: 52
    // high gives about 21.8.
    Label* label = AddLabel(engine, o, name + "Caption", {0, 0, rect.w, rect.h}, caption,
                            rect.h * 0.42f, true);
    label->color = {1, 1, 1, 1};
    return button;
}

// The panel that covers the game while an ad is shown. It counts a video down, offers
// the close control when the ad may be closed and removes itself when closed. It stands in
// front of the whole game: it takes every key while it is shown, and the back key (Escape)
// closes it whenever one of its controls could.
class AdOverlay : public ComponentBase<AdOverlay> {
  public:
    AdShow show;
    std::weak_ptr<Context> context;
    Label* countdown = nullptr;
    GameObject* closeControl = nullptr;
    GameObject* skipControl = nullptr;
    ScreenCover* cover = nullptr;  // in front of everything while the ad is shown

    void Update() override {
        if (!_closed && engine().input().KeyDownFor(cover, Key::Escape) && Closable()) {
            Close();
            return;
        }
        // An ad without a video has no countdown, and a finished one needs only the key check
        // above.
        if (_closed || show.videoSeconds <= 0 || _completed) return;
        _elapsed += engine().time().deltaTime;
        if (skipControl && _elapsed >= show.skipAfterSeconds) skipControl->SetActive(true);
        // With 5 s of video and 1.7 s elapsed, 3.3 s are left: the label reads "4 s" and the loop
        // is asked to wake within 0.3 s, when the label must change to 3.
        float left = show.videoSeconds - _elapsed;
        // The countdown shows whole seconds.
        if (left > 0) engine().WakeWithin(left - std::floor(left));
        if (left > 0) {
            countdown->text =
                "Video ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
            return;
        }
        // Set once, so this block and onCompleted run a single time; Close also reads it to report
        // a finished video. The callback comes last, when the label and the controls already show
        // the end.
        _completed = true;
        countdown->text = "Video finished";
        if (skipControl) skipControl->SetActive(false);
        closeControl->SetActive(true);
        if (Alive() && show.onCompleted) show.onCompleted();
    }

    // Both buttons and the back key lead here. _closed is set before anything else, so a second
    // call, even from inside onClosed, reports nothing twice. Members are still read after
    // Destroy, so the component has to outlive that call.
    void Close() {
        if (_closed) return;
        _closed = true;
        if (cover) cover->StepBack();
        engine().Destroy(&gameObject());
        // An ad without a video counts as finished; a 5 s video skipped after 3 s does not.
        bool finished = show.videoSeconds <= 0 || _completed;
        if (Alive() && show.onClosed) show.onClosed(finished);
    }

    void LeaveApplication() {
        if (Alive() && show.onLeftApplication) show.onLeftApplication();
    }

    // Removes the root from the list however the object came to be destroyed, not just through
    // Close. If the context has gone, its list went with it.
    void OnDestroy() override {
        if (auto c = context.lock()) {
            auto& list = c->overlays;
            list.erase(std::remove(list.begin(), list.end(), &gameObject()), list.end());
        }
    }

  private:
    bool Alive() const { return !context.expired(); }
    // skipControl stays null for an ad that cannot be skipped, hence the null checks.
    bool Closable() const {
        return (closeControl && closeControl->activeSelf()) ||
               (skipControl && skipControl->activeSelf());
    }
    float _elapsed = 0;
    bool _completed = false;
    bool _closed = false;
};

}  // namespace

// The context must be owned by a shared_ptr: otherwise weak_from_this gives an empty pointer and
// none of the ad's callbacks would be raised.
void OpenAdPanel(Context& context, AdShow show) {
    Engine& engine = context.engine;
    GameObject* root = engine.CreateObject("Advertisement");
    // A scene load that removed the panel would end the ad without onClosed, which only Close
    // raises.
    root->dontDestroyOnLoad = true;
    auto* element = root->AddComponent<UiElement>(Rect{0, 0, 1280, 720});
    element->fit = UiFit::Fill;
    // With one panel already open, the next gets 1001 and lies in front of it.
    element->sortOrder = kOverlaySortOrder + static_cast<int>(context.overlays.size());
    auto* backdrop = root->AddComponent<Image>();
    backdrop->color = {0.03f, 0.03f, 0.05f, 0.94f};
    auto* cover = root->AddComponent<ScreenCover>();
    cover->StandInFront();
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->context = context.weak_from_this();
    overlay->cover = cover;

    // As designed where the screen has room for it; smaller on a small screen (a phone),
    // with its controls at their own size rather than shrunk with it.
    Vector2 canvas = engine.CanvasSize();
    // A canvas 1280 wide gives the full 800, one 400 wide gives 376; below 344 the width stays at
    // 320.
    const float w = std::clamp(canvas.x - 24, 320.0f, 800.0f);
    const float h = std::clamp(canvas.y - 24, 300.0f, 480.0f);
    // Rows are placed for a height of 480 and move up with a lower panel: at h = 360, down(80) is
    // 60. Row heights and font sizes stay as they are.
    auto down = [h](float y) { return y * h / 480; };
    GameObject* panel = engine.CreateObject("AdPanel", root);
    panel->AddComponent<UiElement>(Rect{240, 120, w, h})->fit = UiFit::Centre;
    auto* panelImage = panel->AddComponent<Image>();
    panelImage->color = {0.98f, 0.96f, 0.90f, 1};
    panelImage->style = ImageStyle::Panel;
    AddLabel(engine, panel, "AdTitle", {0, down(80), w, 70}, "Advertisement", 48, true);
    AddLabel(engine, panel, "AdKind", {0, down(160), w, 40}, show.kind, 24);
    if (!show.personalisation.empty())
        AddLabel(engine, panel, "AdPersonalisation", {0, down(204), w, 34}, show.personalisation,
                 20);
    overlay->countdown = AddLabel(engine, panel, "AdCountdown", {0, down(260), w, 50}, "", 30);

    Button* close = AddButton(engine, panel, "AdClose", {w - 160, 20, 140, 52}, "Close");
    close->onClick.AddListener([overlay] { overlay->Close(); });
    overlay->closeControl = &close->gameObject();
    bool video = show.videoSeconds > 0;
    // An ad without a video can be closed at once; for a video Update reveals this control at the
    // end.
    overlay->closeControl->SetActive(!video);
    if (video) {
        // Filled in here so that the label is not empty before the first Update.
        overlay->countdown->text = "Video ends in " +
                                   std::to_string(static_cast<int>(std::ceil(show.videoSeconds))) +
                                   " s";
    }
    // A negative skipAfterSeconds means the video cannot be skipped, so no control is made.
    if (video && show.skipAfterSeconds >= 0) {
        Button* skip = AddButton(engine, panel, "AdSkip", {w - 220, h - 80, 200, 56}, "Skip video");
        skip->onClick.AddListener([overlay] { overlay->Close(); });
        overlay->skipControl = &skip->gameObject();
        overlay->skipControl->SetActive(false);
    }
    if (show.onLeftApplication) {
        Button* more = AddButton(engine, panel, "AdLearnMore", {w / 2 - 100, down(330), 200, 56},
                                 "Learn more");
        more->onClick.AddListener([overlay] { overlay->LeaveApplication(); });
    }
    // Moves show away, so each read of it has to stay above this line.
    overlay->show = std::move(show);
    context.overlays.push_back(root);
}

}  // namespace mj
