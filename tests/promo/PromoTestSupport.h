#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/FakeWebClient.h"
#include "platform/headless/HeadlessEngine.h"
#include "promo/MoreGame.h"
#include "promo/RemoteDataConnector.h"

namespace mj::test {

constexpr float kFrame = 1.0f / 60.0f;

// A headless engine with a web client of the test's choosing and the catalogue object
// (keeper and connector) set up as the game sets it up. The shared lists start absent.
class PromoFixture : public ::testing::Test {
  protected:
    PromoFixture() {
        engine().log().SetEchoToStderr(false);
        engine().services().web = &fakeWeb;
    }

    Engine& engine() { return headless.engine(); }
    PreferenceStore& prefs() { return headless.prefs(); }

    RemoteDataConnector* Connector(const std::string& url = "http://catalogue.test/exec") {
        GameObject* o = engine().CreateObject("Catalogue");
        auto* c = o->AddComponent<RemoteDataConnector>();
        c->webServiceUrl = url;
        c->spreadsheetId = "sheet-1";
        c->worksheetName = "Catalogue";
        c->password = "pa ss&w=rd?+%";
        return c;
    }

    // Runs the read and steps frames until it has ended (or the frame limit is reached).
    void Read(RemoteDataConnector* c, int frameLimit = 2000) {
        RoutineHandle read = c->StartRoutine(c->GetData());
        for (int i = 0; i < frameLimit && read.Running(); ++i) headless.Step(kFrame);
        ASSERT_FALSE(read.Running());
    }

    HeadlessEngine headless{MAHJONG_ASSET_DIR};
    FakeWebClient fakeWeb;
};

}  // namespace mj::test
