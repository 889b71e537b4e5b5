#include "promo/MoreGame.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/WebClient.h"
#include "promo/PromoText.h"
#include "promo/RemoteDataConnector.h"

namespace mj {

void MoreGame::Awake() {
    gameObject().dontDestroyOnLoad = true;
    instance = this;
}

MoreGame::~MoreGame() {
    Forget();
}

void MoreGame::OnDestroy() {
    Forget();
}

void MoreGame::Forget() {
    if (instance != this) return;
    instance = nullptr;
    // What this keeper published goes with it; views keep the lists they took.
    moreGameImage.reset();
    MoreGameLinks.reset();
}

void MoreGame::Start() {
    // The picture step does not wait for the read: it takes whatever is stored by then.
    if (auto* connector = gameObject().GetComponent<RemoteDataConnector>())
        connector->StartRoutine(connector->GetData());
    Invoke([this] { DownloadImages(); }, static_cast<float>(moreGameLoadingTime));
}

void MoreGame::DownloadImages() {
    PreferenceStore* prefs = engine().services().prefs;
    if (!prefs) return;
    const std::string links = prefs->GetString(MoreGameLink, "");
    if (!links.empty()) MoreGameLinks = std::make_shared<LinkList>(SplitAtCommas(links));
    const std::string pictures = prefs->GetString(MoreGameImageLink, "");
    if (pictures.empty()) return;
    const std::vector<std::string> addresses = SplitAtCommas(pictures);
    moreGameImage = std::make_shared<PictureList>(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i)
        StartRoutine(loadBgImage(addresses[i], static_cast<int>(i)));
}

Routine MoreGame::loadBgImage(std::string imgURL, int index) {
    engine().log().Info("ImageURL:" + LogExcerpt(imgURL));
    WebClient* web = engine().services().web;
    ResourceLoader* resources = engine().services().resources;
    if (!web || !resources) co_return;
    std::unique_ptr<WebRequest> request = web->Get(imgURL);
    while (!request->Poll()) co_await WaitForReply(request.get(), 1e9f);
    // A failed download gives no picture bytes, and so the visible placeholder.
    TexturePtr picture = resources->TextureFromBytes(request->Text(), imgURL);
    if (moreGameImage && index >= 0 && static_cast<size_t>(index) < moreGameImage->size())
        (*moreGameImage)[static_cast<size_t>(index)] = std::move(picture);
}

}  // namespace mj
