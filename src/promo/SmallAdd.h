#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/Component.h"
#include "platform/Texture.h"

namespace mj {

class Image;

// A small promotion panel: shows the downloaded promotion pictures in its picture widgets
// when the catalogue has published pictures and links, else the ones it was set up with.
// It can also take its links from a list of games in an XML document.
class SmallAdd : public Component {
  public:
    enum class Account { Wren = 0 };

    Account AcountType = Account::Wren;
    std::vector<Image*> UIImage;
    std::shared_ptr<std::vector<TexturePtr>> LargeGame =
        std::make_shared<std::vector<TexturePtr>>();
    std::shared_ptr<std::vector<std::string>> SelectedOpenURL =
        std::make_shared<std::vector<std::string>>();
    pugi::xml_document xmlDocLocal;
    std::vector<pugi::xml_node> AllGames;

    void Start() override;
    void OverRideImage();
    // The first game whose "PlayStoreLink" child has text gives the links; a game without
    // that child ends the walk and leaves the links as they were.
    void ProcessGames(const std::vector<pugi::xml_node>& nodes);
    bool CheckFileExistInResources(const std::string& FileName);

    // The copy gets its own copy of the document; its game list, which points into the
    // original's document, starts empty.
    std::unique_ptr<Component> Clone() const override;
};

}  // namespace mj
