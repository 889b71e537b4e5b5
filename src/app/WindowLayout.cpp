/*
 * Recomputes the rectangles of the app's windows from the canvas size. Each LayOut function looks
 * its window up by name and does nothing for one that is not found; it then derives widths, mostly
 * from the form FormFor picks, and writes them through Put, PutControl and Grid. Rectangles are
 * set outright, not adjusted from their last values, so a window can go from any form to any
 * other. CanvasFollower runs its `layOut` function when the canvas size changes.
 */
#include "app/WindowLayout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "platform/Engine.h"
#include "platform/Ui.h"

namespace mj {

namespace {
constexpr float kMargin = 12;  // kept to the screen's edges (UiElement::fitMargin)
constexpr float kInset = 16;   // from a column's edges to its controls
constexpr float kGap = 12;     // between controls side by side
// The cap takes effect from a canvas 824 wide, where half of the width less both margins reaches
// 400.
constexpr float kLowColumn = 400;

// The window's part of that name (the windows share some names: "Header").
GameObject* Part(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (GameObject* c : root->children()) {
        // The search goes depth first and the first match wins. The root's own name is not tested,
        // only those of its descendants.
        if (c->name == name) return c;
        if (GameObject* deeper = Part(c, name)) return deeper;
    }
    return nullptr;
}

// Null when the part or its UiElement is missing, which lets Put skip names that a window does not
// have.
UiElement* ElementOf(GameObject* root, const std::string& name) {
    GameObject* o = Part(root, name);
    return o ? o->GetComponent<UiElement>() : nullptr;
}

void Put(GameObject* root, const std::string& name, Rect r) {
    if (UiElement* e = ElementOf(root, name)) e->rect = r;
}

void Put(GameObject* o, Rect r) {
    if (auto* e = o ? o->GetComponent<UiElement>() : nullptr) e->rect = r;
}

// A control's caption fills the control again after it was resized.
void FitCaption(GameObject* control, float fontSize = 0) {
    if (!control) return;
    auto* e = control->GetComponent<UiElement>();
    for (GameObject* part : control->children())
        if (auto* label = part->GetComponent<Label>()) {
            // The caption's rectangle is relative to the control, so it starts at 0, 0. The
            // control's new size is read here, so the control must be resized before this runs, as
            // PutControl does.
            Put(part, {0, 0, e->rect.w, e->rect.h});
            // A font size of 0 leaves the label's own size as it is.
            if (fontSize > 0) label->fontSize = fontSize;
        }
}

void PutControl(GameObject* root, const std::string& name, Rect r, float fontSize = 0) {
    Put(root, name, r);
    FitCaption(Part(root, name), fontSize);
}

// Children of a row, side by side in `columns` columns, `rowHeight` high.
void Grid(GameObject* row, float width, int columns, float rowHeight, float fontSize) {
    if (!row) return;
    // Children without a UiElement are passed over, so they leave no hole in the grid.
    std::vector<GameObject*> shown;
    for (GameObject* c : row->children())
        if (c->GetComponent<UiElement>()) shown.push_back(c);
    // The gaps come off before the division: 300 wide in 2 columns gives (300 - 12) / 2 = 144,
    // with the second column at 156.
    float w = (width - static_cast<float>(columns - 1) * kGap) / static_cast<float>(columns);
    for (size_t i = 0; i < shown.size(); ++i) {
        auto col = static_cast<float>(i % static_cast<size_t>(columns));
        auto line = static_cast<float>(i / static_cast<size_t>(columns));
        Put(shown[i], {col * (w + kGap), line * (rowHeight + 8), w, rowHeight});
        FitCaption(shown[i], fontSize);
    }
    // Rounds up, so 5 children in 2 columns make 3 lines, and at a row height of 48 the row
    // becomes 3 * 56 - 8 = 160 high. Only the height is written, so a caller must Put the row's
    // position and width before calling Grid.
    auto lines = (shown.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns);
    if (auto* e = row->GetComponent<UiElement>())
        e->rect.h = static_cast<float>(lines) * (rowHeight + 8) - 8;
}

// A `columnWidth` of 0 means a single column. It also clears `newColumn` on the starters, which
// undoes the split when a low window gets its height back.
void Columns(GameObject* root, const std::string& panel, float width, float columnWidth,
             std::initializer_list<const char*> starters) {
    if (UiElement* e = ElementOf(root, panel)) {
        e->rect.w = width;
        e->columnWidth = columnWidth;
    }
    for (const char* name : starters)
        if (UiElement* e = ElementOf(root, name)) e->newColumn = columnWidth > 0;
}
}  // namespace

void CanvasFollower::Follow(bool always) {
    Vector2 canvas = engine().CanvasSize();
    if (!always && canvas == _canvas) return;
    // The size is remembered even when `layOut` is not set, so a function set later needs a call
    // with `always` to run at an unchanged size.
    _canvas = canvas;
    if (layOut) layOut(engine(), canvas);
}

// Width is tested first, so a canvas both too narrow and too low counts as Narrow. A 600 by 600
// window needs 624 each way: 1280x720 is Designed, 820x400 Low and 390x844 Narrow.
WindowForm FormFor(Vector2 canvas, Vector2 designed) {
    if (canvas.x < designed.x + 2 * kMargin) return WindowForm::Narrow;
    if (canvas.y < designed.y + 2 * kMargin) return WindowForm::Low;
    return WindowForm::Designed;
}

// One column's width in a window of that form: as designed, the screen's width when narrow,
// half of it (at most kLowColumn) when low.
static float ColumnWidth(WindowForm form, Vector2 canvas, float designed) {
    // For a designed width of 600, a narrow canvas 390 wide gives 366; a low one 820 wide gives
    // 398, and one 900 wide stops at 400.
    switch (form) {
        case WindowForm::Narrow:
            return std::min(designed, canvas.x - 2 * kMargin);
        case WindowForm::Low:
            return std::min(kLowColumn, (canvas.x - 2 * kMargin) / 2);
        case WindowForm::Designed:
            break;
    }
    return designed;
}

void LayOutMenu(Engine& engine, Vector2 canvas) {
    GameObject* root = engine.Find("MenuWindow");
    if (!root) return;
    WindowForm form = FormFor(canvas, {600, 600});
    float column = ColumnWidth(form, canvas, 600);
    bool low = form == WindowForm::Low;
    Columns(root, "MenuPanel", low ? 2 * column : column, low ? column : 0,
            {"Sound", "Complexity"});
    float button = std::min(300.0f, column - 2 * kInset);
    float left = (column - button) / 2;
    Put(root, "Header", {0, low ? 10.0f : 18.0f, column, 56});
    Put(root, "MenuDeal", {0, 0, column, 24});
    // The main page.
    for (const char* name : {"ButtonNewGame", "ButtonResume", "ButtonRestart"}) {
        // The name is made a string first, since comparing two char pointers would compare
        // addresses and not the text.
        float gap = std::string(name) == "ButtonNewGame" ? (low ? 10 : 20) : (low ? 8 : 14);
        Put(root, name, {left, gap, button, 60});
        FitCaption(Part(root, name));
    }
    // The sound section: its switch ends where the buttons end.
    float inner = form == WindowForm::Designed ? 540 : column;
    float offset = form == WindowForm::Designed ? 30 : 0;
    // As designed, the section starts at 30 and the buttons at (600 - 300) / 2 = 150, so inside
    // the section they start at 120. In the other forms the offset is 0 and both values agree.
    float within = left - offset;  // the buttons' left edge inside the section
    Put(root, "Sound", {offset, low ? 10.0f : 16.0f, inner, 0});
    Put(root, "SoundRow", {0, 0, inner, low ? 56.0f : 60.0f});
    Put(root, "SoundCaption", {within, 0, 180, low ? 56.0f : 60.0f});
    Put(root, "ToggleSound", {within + button - 56, low ? 0.0f : 2.0f, 56, 56});
    float gap = low ? 8 : 16;
    PutControl(root, "ButtonSocial", {within, gap, button, 50});
    Put(root, kMenuSocialRow, {within, low ? 8.0f : 24.0f, button, 50});
    Grid(Part(root, kMenuSocialRow), button, 2, 50, 0);
    GameObject* links = Part(root, "Links");
    if (form == WindowForm::Designed) {
        // One row across the section.
        Put(links, {0, 30, 540, 52});
        std::vector<GameObject*> shown;
        for (GameObject* c : links ? links->children() : std::vector<GameObject*>{})
            if (c->GetComponent<UiElement>()) shown.push_back(c);
        // 552 is the section's 540 plus one gap of 12, since each step includes the gap after its
        // control. Four links get a step of 138 and a width of 126, and the last ends at 3 * 138 +
        // 126 = 540. The lower bound of 1 avoids dividing by zero when there are no links.
        float step = 552.0f / static_cast<float>(std::max<size_t>(1, shown.size()));
        for (size_t i = 0; i < shown.size(); ++i) {
            Put(shown[i], {static_cast<float>(i) * step, 0, step - 12, 48});
            FitCaption(shown[i], 17);
        }
    } else {
        // The height of 0 is only a placeholder; Grid sets it from the number of lines.
        Put(links, {within, low ? 12.0f : 24.0f, button, 0});
        Grid(links, button, 2, 48, 17);
    }
    // The new-game page: the layouts in a grid of three (two on a narrow screen).
    int perRow = form == WindowForm::Narrow ? 2 : 3;
    float mapWidth = form == WindowForm::Designed ? 540 : column - 2 * kInset;
    float toggleW =
        form == WindowForm::Designed
            ? 172
            : (mapWidth - static_cast<float>(perRow - 1) * kGap) / static_cast<float>(perRow);
    // Keeps the designed 172 by 114 proportion but never goes below 48 high. On a canvas 390 wide,
    // two toggles share 334, so each is 161 wide and about 107 high.
    float toggleH = std::max(48.0f, toggleW * 114 / 172);
    GameObject* maps = Part(root, "Map");
    int i = 0;
    for (GameObject* t : maps ? maps->children() : std::vector<GameObject*>{}) {
        auto col = static_cast<float>(i % perRow), line = static_cast<float>(i / perRow);
        Put(t, {col * (toggleW + kGap), line * (toggleH + kGap), toggleW, toggleH});
        ++i;
    }
    // After the loop `i` holds the number of children, rounded up here to full lines: 8 toggles at
    // three a row take 3. Unlike in Grid, a child without a UiElement still uses up a cell.
    auto lines = static_cast<float>((i + perRow - 1) / perRow);
    Put(maps,
        {(column - mapWidth) / 2, low ? 10.0f : 16.0f, mapWidth, lines * (toggleH + kGap) - kGap});
    float choice = std::min(420.0f, column - 2 * kInset);
    Put(root, "Complexity", {(column - choice) / 2, low ? 10.0f : 18.0f, choice, 110});
    float half = (choice - kGap) / 2;
    PutControl(root, "ToggleNormal", {0, 0, half, 48});
    PutControl(root, "ToggleHard", {half + kGap, 0, half, 48});
    Put(root, "ToggleSolvable", {0, 62, choice, 48});
    // FitCaption is not used here because the label must stop 48 * 1.8 + 12 = 98.4 short of the
    // right edge: 321.6 in a control 420 wide.
    if (GameObject* solvable = Part(root, "ToggleSolvable"))
        for (GameObject* part : solvable->children())
            if (part->GetComponent<Label>()) Put(part, {0, 0, choice - 48 * 1.8f - 12, 48});
    Put(root, "StartRow", {0, 22, column, 50});
    float startW = std::min(240.0f, (column - 2 * kInset - kGap) / 2);
    // The two buttons mirror each other about the column's middle, half a gap to each side: in a
    // column of 600 they start at 54 and 306, each 240 wide.
    PutControl(root, "ButtonNewGameBack", {column / 2 - kGap / 2 - startW, 0, startW, 50});
    PutControl(root, "ButtonNewGameStart", {column / 2 + kGap / 2, 0, startW, 50});
}

void LayOutResultWindow(Engine& engine, Vector2 canvas) {
    GameObject* root = engine.Find("ResultWindow");
    if (!root) return;
    WindowForm form = FormFor(canvas, {540, 420});
    float column = ColumnWidth(form, canvas, 540);
    bool low = form == WindowForm::Low;
    Columns(root, "ResultPanel", low ? 2 * column : column, low ? column : 0, {"ResultChoices"});
    Put(root, "ResultPanel", {0, 0, low ? 2 * column : column, 400});
    if (UiElement* panel = ElementOf(root, "ResultPanel"))
        panel->rect.w = low ? 2 * column : column;
    Put(root, "Header", {0, 22, column, 56});
    Put(root, "ResultText", {kInset, 6, column - 2 * kInset, 80});
    Put(root, "ResultDetails", {0, 4, column, 30});
    Put(root, "ResultDeal", {0, 0, column, 24});
    // Side by side where both fit; else one under the other.
    float pair = std::min(490.0f, column - 2 * kInset);
    bool stacked = form != WindowForm::Designed;
    // As designed the pair is 490 wide, so each button gets 235 and the second starts at 255.
    // Stacked, each takes the full width and the second starts at 64, filling the 120 high box as
    // 56 + 8 + 56.
    float w = stacked ? pair : (pair - 20) / 2;
    Put(root, "ResultChoices",
        {(column - pair) / 2, low ? 30.0f : 18.0f, pair, stacked ? 120.0f : 56.0f});
    PutControl(root, "ButtonNewGame", {0, 0, w, 56}, 22);
    PutControl(root, "ButtonRestartDeal", {stacked ? 0 : w + 20, stacked ? 64.0f : 0, w, 56}, 20);
    float undo = std::min(250.0f, pair);
    Put(root, "ResultUndoRow", {(column - undo) / 2, 14, undo, 56});
    PutControl(root, "ButtonUndoLastPair", {0, 0, undo, 56}, 20);
}

void LayOutConsentPrompt(Engine& engine, Vector2 canvas) {
    GameObject* root = engine.Find("AdsConsentPopup");
    if (!root) return;
    WindowForm form = FormFor(canvas, {700, 400});
    float width = std::min(700.0f, canvas.x - 2 * kMargin);
    // FormFor reports a canvas that is both narrow and low as Narrow, so the height is tested
    // again here: 424 is the 400 high panel plus both margins.
    bool low = form == WindowForm::Low || canvas.y < 424;
    Put(root, "ConsentPanel", {0, 0, width, low ? 330.0f : 400.0f});
    Put(root, "ConsentTitle", {0, low ? 14.0f : 28.0f, width, 56});
    GameObject* panel = Part(root, "ConsentPanel");
    float y = low ? 74 : 104;
    // Several children can carry this name and Part would return only the first, so they are
    // walked in order, each moving `y` down for the next.
    for (GameObject* c : panel ? panel->children() : std::vector<GameObject*>{})
        if (c->name == "ConsentText") {
            Put(c, {kInset, y, width - 2 * kInset, 34});
            y += low ? 34 : 38;
        }
    float button = std::min(260.0f, (width - 2 * kInset - kGap) / 2);
    // The row has to stay inside the panel's height: 250 + 60 of 330 when low, 296 + 68 of 400
    // otherwise.
    float top = low ? 250 : 296;
    PutControl(root, "Reject", {width / 2 - kGap / 2 - button, top, button, low ? 60.0f : 68.0f});
    PutControl(root, "Accept", {width / 2 + kGap / 2, top, button, low ? 60.0f : 68.0f});
}

void LayOutMoreGames(Engine& engine, Vector2 canvas) {
    GameObject* root = engine.Find("MoreGamesPanel");
    if (!root) return;
    constexpr float kPage = 800, kStageHeight = 430;  // a page and its dots
    const bool designed = FormFor(canvas, {900, 600}) == WindowForm::Designed;
    const float w = designed ? 900 : std::min(900.0f, canvas.x - 2 * kMargin);
    // As high as the pages at the width's scale need, at most.
    const float widthScale = std::min(1.0f, (w - 2 * kInset) / kPage);
    // Adds up the title strip of 60, the scaled stage, a gap of 8, the button row of 64 and the
    // margin. A canvas of 390x844 gives a width of 366, a scale of 0.4175 and a height of about
    // 323.5.
    const float h = designed ? 600
                             : std::min({600.0f, canvas.y - 2 * kMargin,
                                         60 + kStageHeight * widthScale + 8 + 64 + kMargin});
    Put(root, "MoreGamesBox", {0, 0, w, h});
    if (designed)
        Put(root, "MoreGamesTitle", {56, 14, w - 112, 50});
    else  // clear of the close control
        Put(root, "MoreGamesTitle", {kInset, 8, w - kInset - 68, 48});
    Put(root, "PagerClose", {w - 60, designed ? 10.0f : 6.0f, 48, 48});
    UiElement* stage = ElementOf(root, "PagerStage");
    if (!stage) return;
    if (designed) {
        stage->rect = {50, 76, kPage, kStageHeight};
        // Reset explicitly, because an earlier layout on a smaller canvas may have left a smaller
        // scale.
        stage->scale = 1;
        PutControl(root, "PagerPrevious", {0, 236, 46, 80});
        PutControl(root, "PagerNext", {854, 236, 46, 80});
        PutControl(root, "PagerOpen", {300, 524, 300, 56});
        return;
    }
    // The arrows beside the control that opens the page's game, under the pages.
    const float row = h - 64;
    // Leaves room on each side for the inset, an arrow and a gap, 84 in all: a box 366 wide gives
    // 198.
    const float open = std::min(300.0f, w - 2 * (kInset + 56 + kGap));
    PutControl(root, "PagerPrevious", {kInset, row, 56, 56});
    PutControl(root, "PagerNext", {w - kInset - 56, row, 56, 56});
    PutControl(root, "PagerOpen", {(w - open) / 2, row, open, 56});
    const float top = 60, room = row - 8 - top;
    // The tighter of width and height decides, and pages are never enlarged beyond their designed
    // size.
    stage->scale = std::min({1.0f, (w - 2 * kInset) / kPage, room / kStageHeight});
    // The rectangle keeps the unscaled 800 by 430 and is centred on the free area, so its x is
    // negative in a box narrower than 800, such as -217 at 366.
    stage->rect = {(w - kPage) / 2, top + room / 2 - kStageHeight / 2, kPage, kStageHeight};
}

void LayOutDialogs(Engine& engine, Vector2 canvas) {
    struct Dialog {
        const char *root, *no, *yes;
    };
    for (const Dialog& d : {Dialog{"UpdateWindow", "ButtonLater", "ButtonUpdate"},
                            Dialog{"RateWindow", "ButtonRateNo", "ButtonRateNow"}}) {
        GameObject* root = engine.Find(d.root);
        // A dialog that is not found is skipped without stopping the other one.
        if (!root) continue;
        const std::string name = d.root;
        const float w = std::min(500.0f, canvas.x - 2 * kMargin);
        // Part names are built from the root's name, so the panel, title and text must be named
        // after their window, as in RateWindowPanel.
        Put(root, name + "Panel", {0, 0, w, 280});
        Put(root, name + "Title", {0, 20, w, 50});
        Put(root, name + "Text", {kInset, 76, w - 2 * kInset, 60});
        const float button = std::min(200.0f, (w - 2 * kInset - kGap) / 2);
        // The side margin shrinks before the buttons can touch: 500 wide gives buttons of 200 and
        // a side of 30, while 366 gives 161 and 16, which leaves exactly the gap of 12 between
        // them.
        const float side = std::min(30.0f, (w - 2 * button - kGap) / 2);
        PutControl(root, d.no, {side, 180, button, 60});
        PutControl(root, d.yes, {w - side - button, 180, button, 60});
    }
}

}  // namespace mj
