#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Texture.h"

namespace mj {

class Image;

// The pictures and links of the more-games pages. It starts with the ones the scene gives
// it and takes the downloaded ones instead when the catalogue has published both.
class PagerLoader : public ComponentBase<PagerLoader> {
  public:
    enum class Account { Wren = 0 };

    std::vector<Image*> UIImage;
    std::shared_ptr<std::vector<TexturePtr>> LargeGame =
        std::make_shared<std::vector<TexturePtr>>();
    std::shared_ptr<std::vector<std::string>> SelectedOpenURL =
        std::make_shared<std::vector<std::string>>();

    void Start() override;
    // Gives every page image the picture at its index, where there is one.
    void OverRideImage();
};

// Puts pictures[i] on images[i] wherever both exist and the picture has arrived.
void ShowPictures(const std::vector<Image*>& images, const std::vector<TexturePtr>* pictures);

}  // namespace mj
