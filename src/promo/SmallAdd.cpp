/*
 * At start the panel takes up the published links and pictures and shows the pictures in its
 * widgets; ProcessGames can replace the links from XML nodes. Clones share both lists through
 * their shared pointers.
 */
#include "promo/SmallAdd.h"

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "promo/MoreGame.h"
#include "promo/PagerLoader.h"
#include "promo/PromoText.h"

namespace mj {

void SmallAdd::Start() {
    MoreGame::TakePublished(SelectedOpenURL, LargeGame);
    OverRideImage();
}

void SmallAdd::OverRideImage() {
    ShowPictures(UIImage, LargeGame.get());
}

void SmallAdd::ProcessGames(const std::vector<pugi::xml_node>& nodes) {
    for (const pugi::xml_node& game : nodes) {
        pugi::xml_node link = game.child("PlayStoreLink");
        if (!link) return;
        const std::string text = link.text().as_string();
        if (!text.empty()) {
            // A new list is made instead of changing the old one, so other holders of the shared
            // list keep theirs.
            SelectedOpenURL = std::make_shared<std::vector<std::string>>(SplitAtCommas(text));
            return;
        }
    }
}

bool SmallAdd::CheckFileExistInResources(const std::string& FileName) {
    ResourceLoader* resources = engine().services().resources;
    return resources && resources->TextureExists("LocalData/" + FileName);
}

std::unique_ptr<Component> SmallAdd::Clone() const {
    auto copy = std::make_unique<SmallAdd>();
    copy->AcountType = AcountType;
    copy->UIImage = UIImage;
    copy->LargeGame = LargeGame;
    copy->SelectedOpenURL = SelectedOpenURL;
    // A pugi document cannot be copy-constructed; reset with a document clones its whole tree.
    copy->xmlDocLocal.reset(xmlDocLocal);
    return copy;
}

}  // namespace mj
