#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "promo/CatalogueReply.h"

namespace mj {

class WebRequest;

// The client of the remote catalogue service: reads the catalogue rows (and keeps this
// app's row through LoadDataContainer) and sends statistics rows while saveToGS is on.
// Every value put into a request address is percent-encoded; the password never reaches
// the log in any form, with debugMode neither, not even in a reply that repeats it.
class RemoteDataConnector : public ComponentBase<RemoteDataConnector> {
  public:
    std::string webServiceUrl;
    std::string spreadsheetId;
    std::string worksheetName;
    std::string password;
    float maxWaitTime = 10;
    // A longer reply is refused as too large, unread.
    size_t maxReplyBytes = 128 * 1024;
    std::string statisticsWorksheetName = "Statistics";
    bool debugMode = false;

    std::string currentStatus = "Offline";
    std::vector<CatalogueRow> ssObjects;
    bool saveToGS = false;

    // The read: request, wait (at most maxWaitTime of game time), status, rows.
    Routine GetData();
    void Connect();
    void SaveDataOnTheCloud(const std::string& ballName, float collisionMagnitude);
    Routine SendData(std::string ballName, float collisionMagnitude);
    // Keeps the row of this app (or the first row) in the preference store.
    void LoadDataContainer(const std::vector<CatalogueRow>& rows);

    // The request addresses; without the password they are what the log may show.
    std::string ReadRequest(bool withPassword) const;
    std::string WriteRequest(const std::string& name, float number, bool withPassword) const;

  private:
    void TakeReply(float elapsed, const std::string& body);
    // Has the log hide the password, as it is and in each form it takes in an address.
    void KeepPasswordOutOfTheLog();

    // Requests given up on after maxWaitTime: left to finish on their own, outcome ignored.
    std::vector<std::shared_ptr<WebRequest>> _givenUp;
};

}  // namespace mj
