#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Texture.h"

namespace mj {

// The catalogue keeper. At start it has the connector beside it read the catalogue, and
// moreGameLoadingTime seconds later downloads the promotion pictures named in the
// preference store and publishes pictures and links for the promotion views. Its object
// survives scene loads.
class MoreGame : public ComponentBase<MoreGame> {
  public:
    // The three values of one catalogue row.
    struct DataContainer {
        std::string MoreGamesLinks;
        std::string moreGamesImageLink;
        std::string version;
    };

    using PictureList = std::vector<TexturePtr>;
    using LinkList = std::vector<std::string>;

    static inline MoreGame* instance = nullptr;
    static inline const std::string MoreGameLink = "MoreGamesLinks";
    static inline const std::string MoreGameImageLink = "MoreGameImageLink";
    static inline const std::string Version = "Version";
    // Published for the whole program; null (absent) until the picture step sets them. A
    // picture slot stays empty until its download has finished. Views that take a list
    // share it, so later pictures show up in their lists too.
    static inline std::shared_ptr<PictureList> moreGameImage;
    static inline std::shared_ptr<LinkList> MoreGameLinks;
    // A view takes the published lists in place of its own when both hold something.
    static void TakePublished(std::shared_ptr<LinkList>& links,
                              std::shared_ptr<PictureList>& pictures) {
        if (moreGameImage && MoreGameLinks && !moreGameImage->empty() && !MoreGameLinks->empty()) {
            links = MoreGameLinks;
            pictures = moreGameImage;
        }
    }

    int moreGameLoadingTime = 8;
    // At most this many games are taken from the stored lists (the pager shows three pages;
    // the rest is margin); an entry longer than maxEntryBytes is taken as empty.
    int maxPromotedGames = 6;
    size_t maxEntryBytes = 2048;
    // Pictures larger than this are shrunk to it when decoded (twice the pager's page).
    PictureFit pictureFit{1600, 800};

    ~MoreGame() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void DownloadImages();
    Routine loadBgImage(std::string imgURL, int index);

  private:
    // The entries of one stored list within the bounds above; what is left out is logged in
    // one line.
    std::vector<std::string> TakeList(const std::string& key, const std::string& list);
    void PutPicture(int index, TexturePtr picture);
    void Forget();
};

}  // namespace mj
