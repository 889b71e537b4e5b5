#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Texture.h"

namespace mj {

class Image;
class PagerLoader;
class ScrollRect;
class UiElement;

// The more-games pager. It sits beside a scroll view whose content holds one child per
// page, lays the pages out edge to edge, and glides the content to a whole page after a
// drag (the next or previous one after a fast swipe, else the nearest), on the buttons and
// every 3.5 s by itself. It keeps the page-selection icons in step and opens the shown
// game's link. Positions are anchored positions of the content and the pages.
class MoreGamesPager : public ComponentBase<MoreGamesPager> {
  public:
    int startingPage = 0;
    float fastSwipeThresholdTime = 0.3f;
    int fastSwipeThresholdDistance = 100;
    float decelerationRate = 10;
    GameObject* prevButton = nullptr;
    GameObject* nextButton = nullptr;
    TexturePtr unselectedPage;
    TexturePtr selectedPage;
    GameObject* pageSelectionIcons = nullptr;
    float pageChangerTime = 0;
    GameObject* MoreGamePager = nullptr;
    PagerLoader* ref_pageLoader = nullptr;

    void Start() override;
    void Update() override;
    void OnDragBegin(const PointerEvent&) override;
    void OnDrag(const PointerEvent&) override;
    void OnDragEnd(const PointerEvent&) override;

    void NextScreen() { LerpToPage(_currentPage + 1); }
    void PreviousScreen() { LerpToPage(_currentPage - 1); }
    void OpenURl();
    void Disable();

    void SetPagePositions();
    void SetPage(int index);
    void LerpToPage(int index);
    int GetNearestPage() const;
    void InitPageSelection();
    void SetPageSelection(int index);
    void ChangePager();

    // State, for the panel's own views and for tests.
    int currentPage() const { return _currentPage; }
    int pageCount() const { return _pageCount; }
    bool gliding() const { return _lerp; }
    bool horizontal() const { return _horizontal; }
    bool showPageSelection() const { return _showPageSelection; }
    const std::vector<Vector2>& pagePositions() const { return _pagePositions; }
    int fastSwipeThresholdMaxLimit() const { return _fastSwipeThresholdMaxLimit; }

  private:
    Vector2 ContentPosition() const;
    void SetContentPosition(Vector2 position);
    int ClampPage(int index) const;
    float RealTime() const;

    int _fastSwipeThresholdMaxLimit = 0;
    ScrollRect* _scrollRectComponent = nullptr;
    UiElement* _scrollRectRect = nullptr;
    UiElement* _container = nullptr;
    bool _horizontal = true;
    int _pageCount = 0;
    int _currentPage = 0;
    bool _lerp = false;
    Vector2 _lerpTo;
    std::vector<Vector2> _pagePositions;
    bool _dragging = false;
    float _timeStamp = 0;
    Vector2 _startPosition;
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = 0;
    std::vector<Image*> _pageSelectionImages;
};

}  // namespace mj
