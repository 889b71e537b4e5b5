/*
 * At start the published lists replace the scene's own, if both hold something, and go to the page
 * images; a picture that arrives later shows only once the images are set again.
 */
#include "promo/PagerLoader.h"

#include "platform/Ui.h"
#include "promo/MoreGame.h"

namespace mj {

void ShowPictures(const std::vector<Image*>& images, const std::vector<TexturePtr>* pictures) {
    if (!pictures) return;
    for (size_t i = 0; i < images.size() && i < pictures->size(); ++i)
        if (images[i] && (*pictures)[i]) images[i]->sprite = (*pictures)[i];
}

void PagerLoader::Start() {
    MoreGame::TakePublished(SelectedOpenURL, LargeGame);
    OverRideImage();
}

void PagerLoader::OverRideImage() {
    ShowPictures(UIImage, LargeGame.get());
}

}  // namespace mj
