/*
 * Reads the catalogue from a web service into the preference store and, when saveToGS is set,
 * sends single measurements to the same service. GetData polls its request from frame to frame,
 * TakeReply sorts out the reply, and LoadDataContainer picks one row and writes the keys MoreGame
 * reads later. Both routines register the password with the log before an address is logged or
 * requested, and both park a request that outlasts maxWaitTime in _givenUp.
 */
#include "promo/RemoteDataConnector.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SystemShell.h"
#include "platform/UrlEncode.h"
#include "platform/WebAddress.h"
#include "platform/WebClient.h"
#include "promo/MoreGame.h"
#include "promo/PromoText.h"

namespace mj {

// Without the password the address keeps its shape but has an empty pass field; that form is the
// one for the log. Values are percent-encoded so that a "&" or "=" inside one cannot start another
// field.
std::string RemoteDataConnector::ReadRequest(bool withPassword) const {
    return webServiceUrl + "?ssid=" + PercentEncode(spreadsheetId) +
           "&sheet=" + PercentEncode(worksheetName) +
           "&pass=" + (withPassword ? PercentEncode(password) : std::string()) + "&action=GetData";
}

std::string RemoteDataConnector::WriteRequest(const std::string& name, float number,
                                              bool withPassword) const {
    return webServiceUrl + "?ssid=" + PercentEncode(spreadsheetId) +
           "&sheet=" + PercentEncode(statisticsWorksheetName) +
           "&pass=" + (withPassword ? PercentEncode(password) : std::string()) +
           "&val1=" + PercentEncode(name) + "&val2=" + PercentEncode(DecimalText(number)) +
           "&action=SetData";
}

void RemoteDataConnector::KeepPasswordOutOfTheLog() {
    // Addresses carry the password percent-encoded, so registering only its plain spelling would
    // not be enough.
    for (const std::string& form : AddressForms(password)) engine().log().AddSecret(form);
}

void RemoteDataConnector::Connect() {
    StartRoutine(GetData());
}

Routine RemoteDataConnector::GetData() {
    WebClient* web = engine().services().web;
    if (webServiceUrl.empty() || !web) {
        engine().log().Info(
            web ? "No catalogue service address set: promotion uses the built-in pages"
                : "No web client: promotion uses the built-in pages");
        co_return;
    }
    KeepPasswordOutOfTheLog();
    Log& log = engine().log();
    if (debugMode) log.Info("Connecting to webservice on " + log.Outside(ReadRequest(false)));
    // Shared, so that _givenUp can go on holding the request after this routine has ended.
    std::shared_ptr<WebRequest> request = web->Get(ReadRequest(true));
    float elapsed = 0;
    // Elapsed counts from the start of this frame: its time, and each frame waited since.
    const FrameTime& clock = engine().time();
    const double asked = clock.time - clock.deltaTime;
    currentStatus = "Stablishing Connection... ";
    bool completed = false;
    while (true) {
        if (request->Poll()) {
            // The frame that finds the reply does not count its own length. Asked in a frame of
            // 0.02 s at time 10.02, asked is 10.00; a reply found at 10.52 in an equal frame took
            // 0.50 s, whereas a request still pending there has used 0.52 s.
            elapsed = static_cast<float>(clock.time - clock.deltaTime - asked);
            completed = true;
            break;
        }
        elapsed = static_cast<float>(clock.time - asked);
        if (elapsed < maxWaitTime) {
            // Waits no longer than the time left, so the limit is noticed even if no reply comes.
            co_await WaitForReply(request.get(), maxWaitTime - elapsed);
            continue;
        }
        currentStatus = "Max wait time reached, connection aborted.";
        engine().log().Info(currentStatus);
        _givenUp.push_back(request);
        break;
    }
    // A timeout reaches the error report at the end with an empty error text, so success is judged
    // by completed as well as by the error. The size is checked before TakeReply, which logs and
    // parses the whole body.
    std::string error = completed ? request->Error() : std::string();
    // A catalogue is a few rows; a longer reply would cost the frame that reads it dearly.
    if (completed && error.empty() && request->Text().size() > maxReplyBytes)
        error = TooLargeError(maxReplyBytes);
    if (completed && error.empty()) {
        TakeReply(elapsed, request->Text());
        co_return;
    }
    currentStatus =
        "Connection error after" + DecimalText(elapsed) + "seconds: " + log.Outside(error);
    log.Error(currentStatus);
}

void RemoteDataConnector::TakeReply(float elapsed, const std::string& body) {
    Log& log = engine().log();
    log.Info(DecimalText(elapsed) + " : " + log.Outside(body));
    currentStatus = "Connection stablished, parsing data...";
    CatalogueReply reply = ParseCatalogueReply(body);
    if (reply.kind == CatalogueReplyKind::RefusedPassword) {
        currentStatus = "Connection error: Incorrect Password.";
        log.Error(currentStatus);
        return;
    }
    if (reply.kind == CatalogueReplyKind::NotRows) {
        currentStatus = "Data error: could not parse retrieved data as json.";
        log.Error(currentStatus);
        return;
    }
    // Replaced only by a reply that parsed; after a refused password or unreadable data the rows
    // of an earlier read remain.
    ssObjects = std::move(reply.rows);
    currentStatus = "Data Successfully Retrieved!";
    LoadDataContainer(ssObjects);
}

void RemoteDataConnector::LoadDataContainer(const std::vector<CatalogueRow>& rows) {
    Log& log = engine().log();
    log.Info("Lenght count " + std::to_string(rows.size()));
    SystemShell* shell = engine().services().shell;
    const std::string appIdentifier = shell ? shell->AppIdentifier() : std::string();
    const RowChoice choice = ChooseRow(rows, appIdentifier);
    // A catalogue without rows leaves the stored lists and version as they were.
    if (!choice.row) return;
    if (choice.matched) log.Info("cubdle identifier " + appIdentifier);
    const CatalogueRow& row = *choice.row;
    const MoreGame::DataContainer data{row.MoreGamesLink.value_or(""),
                                       row.moreGamesImageLink.value_or(""),
                                       row.Version.value_or("")};
    PreferenceStore* prefs = engine().services().prefs;
    if (!prefs) return;
    // An absent list is no empty text: it passes, and is written as empty text.
    const bool picturesEmpty = row.moreGamesImageLink && row.moreGamesImageLink->empty();
    const bool linksEmpty = row.MoreGamesLink && row.MoreGamesLink->empty();
    // Links and pictures belong together by index, so they are written as a pair or not at all.
    // Links "a,b" with an empty picture text change neither list; the same links with no picture
    // field store "a,b" and an empty picture text. The version is written in both cases.
    if (!picturesEmpty && !linksEmpty) {
        prefs->SetString(MoreGame::MoreGameLink, data.MoreGamesLinks);
        prefs->SetString(MoreGame::MoreGameImageLink, data.moreGamesImageLink);
    }
    prefs->SetString(MoreGame::Version, data.version);
    log.Info("version " + log.Outside(data.version));
}

void RemoteDataConnector::SaveDataOnTheCloud(const std::string& ballName,
                                             float collisionMagnitude) {
    // Tested here so that no routine is started just to end at once; SendData tests it again
    // itself.
    if (!saveToGS) return;
    StartRoutine(SendData(ballName, collisionMagnitude));
}

// The name is taken by value because the routine outlives the caller's argument.
Routine RemoteDataConnector::SendData(std::string ballName, float collisionMagnitude) {
    if (!saveToGS) co_return;
    WebClient* web = engine().services().web;
    if (webServiceUrl.empty() || !web) co_return;
    KeepPasswordOutOfTheLog();
    if (debugMode)
        engine().log().Info("Connection String: " + engine().log().Outside(WriteRequest(
                                                        ballName, collisionMagnitude, false)));
    std::shared_ptr<WebRequest> request =
        web->Get(WriteRequest(ballName, collisionMagnitude, true));
    const double asked = engine().time().time;
    // The wait keeps the request alive until it is answered or the time is up; neither its text
    // nor its error is read.
    while (!request->Poll()) {
        auto elapsed = static_cast<float>(engine().time().time - asked);
        if (elapsed >= maxWaitTime) {
            _givenUp.push_back(request);
            co_return;
        }
        co_await WaitForReply(request.get(), maxWaitTime - elapsed);
    }
}

}  // namespace mj
