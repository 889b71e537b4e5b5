/*
 * Carries the catalogue from the preference store to the views through two static shared lists.
 * Start sets the connector's read going and a timer; when the timer fires, DownloadImages
 * publishes the links at once and one empty slot per picture, then starts one routine per slot.
 * Each routine fills its own slot, so the slots can fill in any order. The read and the picture
 * step meet only in the store: a reply that comes after the timer has fired is not seen by that
 * pass.
 */
#include "promo/MoreGame.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/WebAddress.h"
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
    // A later Awake may have made another keeper the instance, and an older one going away must
    // then leave the newer one's lists alone. The check also turns the destructor's call after
    // OnDestroy into a no-op.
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

std::vector<std::string> MoreGame::TakeList(const std::string& key, const std::string& list) {
    // A zero or negative maxPromotedGames still takes one entry; cast unchanged, a negative value
    // would become a huge limit.
    const size_t limit = static_cast<size_t>(std::max(1, maxPromotedGames));
    size_t total = 0;
    std::vector<std::string> entries = SplitAtCommas(list, limit, total);
    int emptied = 0;
    for (std::string& entry : entries)
        if (entry.size() > maxEntryBytes) {
            // Emptied, not erased: later entries keep their indexes, so link i still belongs to
            // picture i.
            entry.clear();
            ++emptied;
        }
    if (total > entries.size() || emptied > 0) {
        std::string line = "Promotion list " + key + " holds " + std::to_string(total) +
                           " entries: the first " + std::to_string(entries.size()) + " are taken";
        if (emptied > 0)
            line += ", " + std::to_string(emptied) + " of them left empty for being longer than " +
                    std::to_string(maxEntryBytes) + " bytes";
        engine().log().Warning(line);
    }
    return entries;
}

void MoreGame::DownloadImages() {
    PreferenceStore* prefs = engine().services().prefs;
    if (!prefs) return;
    const std::string links = prefs->GetString(MoreGameLink, "");
    // An empty stored text is skipped, because splitting it would publish one empty link over what
    // is there.
    if (!links.empty()) MoreGameLinks = std::make_shared<LinkList>(TakeList(MoreGameLink, links));
    const std::string pictures = prefs->GetString(MoreGameImageLink, "");
    if (pictures.empty()) return;
    const std::vector<std::string> addresses = TakeList(MoreGameImageLink, pictures);
    // Sized before the first routine starts, since the routines write by index and do not grow the
    // list.
    moreGameImage = std::make_shared<PictureList>(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i)
        StartRoutine(loadBgImage(addresses[i], static_cast<int>(i)));
}

void MoreGame::PutPicture(int index, TexturePtr picture) {
    // The list is static and can be dropped or replaced while a download waits, so the slot is
    // checked at the moment of writing.
    if (moreGameImage && index >= 0 && static_cast<size_t>(index) < moreGameImage->size())
        (*moreGameImage)[static_cast<size_t>(index)] = std::move(picture);
}

// The address is taken by value because the routine lives on after the caller's list of addresses
// is gone.
Routine MoreGame::loadBgImage(std::string imgURL, int index) {
    Log& log = engine().log();
    log.Info("ImageURL:" + log.Outside(imgURL));
    WebClient* web = engine().services().web;
    ResourceLoader* resources = engine().services().resources;
    if (!web || !resources) co_return;
    // The stored list is the catalogue's word: it is checked here, whatever client fetches.
    if (!IsWebAddress(imgURL)) {
        log.Error("Promotion picture not fetched: " + log.Outside(imgURL) + " is " +
                  kNotWebAddressError);
        PutPicture(index, resources->PlaceholderPicture(imgURL));
        co_return;
    }
    std::unique_ptr<WebRequest> request = web->Get(imgURL);
    while (!request->Poll()) co_await WaitForReply(request.get(), 1e9f);
    if (!request->Error().empty()) {
        log.Error("Promotion picture not downloaded from " + log.Outside(imgURL) + ": " +
                  log.Outside(request->Error()));
        PutPicture(index, resources->PlaceholderPicture(imgURL));
        co_return;
    }
    // Decoded off the frame's path; the picture arrives a few frames later.
    std::unique_ptr<PictureDecode> decode =
        resources->DecodeDownloaded(request->Text(), imgURL, pictureFit);
    request.reset();
    while (!decode->Poll()) co_await NextFrame{};
    if (!decode->Error().empty())
        log.Error("Promotion picture from " + log.Outside(imgURL) +
                  " is not shown: " + log.Outside(decode->Error()));
    // A decode error is only logged; the slot takes what the decoder hands back either way.
    PutPicture(index, decode->Picture());
}

}  // namespace mj
