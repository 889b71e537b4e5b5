/*
 * Turns the children of a scroll view's content into pages of equal size and moves between them.
 * Start places the pages and records for each the content position that shows it. The buttons, the
 * end of a drag and a timer all go through LerpToPage, which only sets a target; Update then
 * glides the content there. The start of a drag ends a glide. The current page also picks the link
 * that OpenURl opens.
 */
#include "promo/MoreGamesPager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/AnchoredPosition.h"
#include "platform/Engine.h"
#include "platform/ScrollRect.h"
#include "platform/SystemShell.h"
#include "platform/Ui.h"
#include "promo/PagerLoader.h"
#include "promo/PromoText.h"

namespace mj {

namespace {
constexpr float kArrivalSqrDistance = 0.25f;  // within half a unit of the page
constexpr float kAutoAdvanceSeconds = 3.5f;
}  // namespace

// Without a container the position reads as zero and SetContentPosition does nothing, so both can
// be called even when Start gave up.
Vector2 MoreGamesPager::ContentPosition() const {
    return _container ? GetAnchoredPosition(*_container) : Vector2{};
}

void MoreGamesPager::SetContentPosition(Vector2 position) {
    if (_container) SetAnchoredPosition(*_container, position);
}

float MoreGamesPager::RealTime() const {
    return static_cast<float>(engine().time().realtimeSinceStartup);
}

// std::clamp needs a low bound no higher than the high one, so with no pages the high bound is
// held at 0.
int MoreGamesPager::ClampPage(int index) const {
    return std::clamp(index, 0, std::max(_pageCount - 1, 0));
}

void MoreGamesPager::Start() {
    _scrollRectComponent = gameObject().GetComponent<ScrollRect>();
    _scrollRectRect = gameObject().GetComponent<UiElement>();
    _container = _scrollRectComponent ? _scrollRectComponent->content : nullptr;
    if (!_scrollRectRect || !_container) {
        engine().log().Error("More-games pager needs a scroll view with content on its object");
        return;
    }
    _pageCount = _container->gameObject().ChildCount();
    if (!ref_pageLoader) ref_pageLoader = engine().FindObjectOfType<PagerLoader>();

    const bool h = _scrollRectComponent->horizontal, v = _scrollRectComponent->vertical;
    _horizontal = h || !v;
    if (h == v)
        engine().log().Warning(
            "Confusing setting of horizontal/vertical direction. Default set to horizontal.");
    _lerp = false;
    if (_pageCount == 0) return;

    SetPagePositions();
    SetPage(startingPage);
    // Follows SetPage, which sets _currentPage, and decides whether icons are shown at all, which
    // the next line reads.
    InitPageSelection();
    if (_showPageSelection) SetPageSelection(_currentPage);

    // The page is read when the button is clicked.
    if (nextButton)
        if (auto* b = nextButton->GetComponent<Button>())
            b->onClick.AddListener([this] { LerpToPage(_currentPage + 1); });
    if (prevButton)
        if (auto* b = prevButton->GetComponent<Button>())
            b->onClick.AddListener([this] { LerpToPage(_currentPage - 1); });
}

// Pages sit around the middle of the content. Three pages 800 wide give total 2400, half 400 and
// totalHalf 1200, so they are placed at -800, 0 and 800. Vertically the signs are reversed, so the
// first page gets the largest y.
void MoreGamesPager::SetPagePositions() {
    const Rect window = _scrollRectRect->rect;
    const int s = static_cast<int>(_horizontal ? window.w : window.h);
    const int n = _pageCount;
    const int total = n * s;
    const int half = s / 2;
    const int totalHalf = total / 2;

    _fastSwipeThresholdMaxLimit = s;
    const float totalF = static_cast<float>(total), totalHalfF = static_cast<float>(totalHalf);
    if (_horizontal) {
        SetSizeDelta(*_container, {totalF, 0}, false, true);
        SetAnchoredPosition(*_container, {totalHalfF, 0});
    } else {
        SetSizeDelta(*_container, {0, totalF}, true, false);
        SetAnchoredPosition(*_container, {0, totalHalfF});
    }
    _pagePositions.clear();
    for (int i = 0; i < n; ++i) {
        auto* page = _container->gameObject().Child(i)->GetComponent<UiElement>();
        Vector2 placed = _horizontal ? Vector2{static_cast<float>(half - totalHalf + i * s), 0}
                                     : Vector2{0, static_cast<float>(totalHalf - half - i * s)};
        if (page) SetAnchoredPosition(*page, placed);
        // The content moves opposite to the page it shows: a page at 800 needs the content at
        // -800. A child without a UiElement still gets an entry, so indexes match the children.
        _pagePositions.push_back(-placed);
    }
}

// Jumps without a glide. It needs at least one page, as an entry is read even after clamping;
// Start returns earlier when there are none.
void MoreGamesPager::SetPage(int index) {
    index = ClampPage(index);
    SetContentPosition(_pagePositions[static_cast<size_t>(index)]);
    _currentPage = index;
}

void MoreGamesPager::LerpToPage(int index) {
    if (_pageCount == 0) return;
    index = ClampPage(index);
    _lerpTo = _pagePositions[static_cast<size_t>(index)];
    // Already the target while the glide runs, so a second click on next goes one page further.
    _currentPage = index;
    _lerp = true;
    // The glide takes the content from here: the scroll view running on with the finger's
    // speed would pull it past the page and hold it off its page for seconds.
    if (_scrollRectComponent) _scrollRectComponent->velocity = {0, 0};
}

int MoreGamesPager::GetNearestPage() const {
    const Vector2 p = ContentPosition();
    int nearest = _currentPage;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < _pagePositions.size(); ++i) {
        float distance = (p - _pagePositions[i]).SqrMagnitude();
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void MoreGamesPager::Update() {
    if (_pageCount == 0) return;
    // The glide moves with the motion's time; the advance's timer counts every second, the
    // ones a still screen slept through included.
    const float dt = engine().time().deltaTime;
    if (_lerp) {
        // Each frame covers a share of the way left. With a rate of 10 and a frame of 0.02 s, t is
        // 0.2, so 800 units left become 640. The cap at 1 keeps a long frame from overshooting.
        const float t = std::min(decelerationRate * engine().time().motionDeltaTime, 1.0f);
        const Vector2 now = ContentPosition();
        const Vector2 next = now + (_lerpTo - now) * t;
        SetContentPosition(next);
        // Shares of the rest only creep towards the target, so the last bit is a jump.
        if ((next - _lerpTo).SqrMagnitude() < kArrivalSqrDistance) {
            SetContentPosition(_lerpTo);
            _lerp = false;
            if (_scrollRectComponent) _scrollRectComponent->velocity = {0, 0};
            // Counts from the arrival, so the page rests before the timer moves on.
            pageChangerTime = 0;
        }
        if (_showPageSelection) SetPageSelection(GetNearestPage());
    }
    if (pageChangerTime > kAutoAdvanceSeconds) {
        ChangePager();
        pageChangerTime = 0;
    }
    pageChangerTime += dt;
    // A glide needs the next frame; otherwise the pager can sleep until the timer is due. At 1 s
    // that is 2.501 s, the extra millisecond taking the timer past the strict comparison above.
    engine().WakeWithin(_lerp ? 0.0 : kAutoAdvanceSeconds - pageChangerTime + 0.001);
}

void MoreGamesPager::ChangePager() {
    engine().log().Info("ChangerPager");
    // After the last page the timer goes back to the first, whereas the buttons stop at the ends.
    if (_currentPage < static_cast<int>(_pagePositions.size()) - 1) {
        LerpToPage(_currentPage + 1);
    } else {
        engine().log().Info("Ended");
        _currentPage = 0;
        LerpToPage(0);
    }
}

void MoreGamesPager::OnDragBegin(const PointerEvent&) {
    _dragging = false;
    _lerp = false;
}

void MoreGamesPager::OnDrag(const PointerEvent&) {
    if (!_dragging) {
        _dragging = true;
        _timeStamp = RealTime();
        _startPosition = ContentPosition();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void MoreGamesPager::OnDragEnd(const PointerEvent&) {
    if (_pageCount == 0) return;
    const Vector2 p = ContentPosition();
    // Positive towards the next page in either direction.
    const float d = _horizontal ? _startPosition.x - p.x : p.y - _startPosition.y;
    const float moved = std::fabs(d);
    // A quick, short swipe turns one page even if the old one is still nearest. With pages 800
    // wide, a quick 120 units turns the page if it exceeds fastSwipeThresholdDistance, while a
    // slow 120 glides back. A swipe of a page length or more goes to the nearest page instead.
    const bool fastSwipe = RealTime() - _timeStamp < fastSwipeThresholdTime &&
                           moved > static_cast<float>(fastSwipeThresholdDistance) &&
                           moved < static_cast<float>(_fastSwipeThresholdMaxLimit);
    if (fastSwipe)
        LerpToPage(d > 0 ? _currentPage + 1 : _currentPage - 1);
    else
        LerpToPage(GetNearestPage());
    _dragging = false;
}

// Needs both sprites and exactly one icon for each page; otherwise the selection stays off.
void MoreGamesPager::InitPageSelection() {
    _showPageSelection = unselectedPage && selectedPage;
    if (!_showPageSelection) return;
    if (pageSelectionIcons && pageSelectionIcons->ChildCount() == _pageCount) {
        _previousPageSelectionIndex = -1;
        _pageSelectionImages.clear();
        for (int i = 0; i < _pageCount; ++i) {
            Image* image = pageSelectionIcons->Child(i)->GetComponent<Image>();
            if (!image)
                engine().log().Warning("Page selection icon at position " + std::to_string(i) +
                                       " is missing Image component");
            // A null is kept too, so that icon i still belongs to page i.
            _pageSelectionImages.push_back(image);
        }
    } else {
        engine().log().Warning(
            "Different count of pages and selection icons - will not show page selection");
        _showPageSelection = false;
    }
}

void MoreGamesPager::SetPageSelection(int index) {
    // Glides and drags call this frame after frame, so an unchanged page returns at once.
    if (index == _previousPageSelectionIndex) return;
    auto icon = [this](int i) -> Image* {
        if (i < 0 || static_cast<size_t>(i) >= _pageSelectionImages.size()) return nullptr;
        return _pageSelectionImages[static_cast<size_t>(i)];
    };
    if (_previousPageSelectionIndex >= 0)
        if (Image* previous = icon(_previousPageSelectionIndex)) {
            previous->sprite = unselectedPage;
            previous->SetNativeSize();
        }
    if (Image* chosen = icon(index)) {
        chosen->sprite = selectedPage;
        chosen->SetNativeSize();
    }
    _previousPageSelectionIndex = index;
}

void MoreGamesPager::OpenURl() {
    if (!ref_pageLoader) ref_pageLoader = engine().FindObjectOfType<PagerLoader>();
    SystemShell* shell = engine().services().shell;
    if (!ref_pageLoader || !ref_pageLoader->SelectedOpenURL || !shell) {
        engine().log().Error("Null Reference");
        return;
    }
    const auto& links = *ref_pageLoader->SelectedOpenURL;
    // There may be fewer links than pages; a page without one opens nothing.
    if (_currentPage >= static_cast<int>(links.size())) return;
    const std::string& link = links[static_cast<size_t>(_currentPage)];
    if (!IsOpenableLink(link)) {
        engine().log().Warning("Refused to open a link that is not http, https or market: " +
                               engine().log().Outside(link, 200));
        return;
    }
    shell->OpenURL(link);
}

void MoreGamesPager::Disable() {
    if (MoreGamePager) MoreGamePager->SetActive(false);
}

}  // namespace mj
