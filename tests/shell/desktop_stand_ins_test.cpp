/*
 * Checks the desktop substitutes for phone services: opening web addresses through an outside
 * program, answering simple questions about the app, and logging what a sound pool start or a
 * share would do. The shell and the bridge report through a Log, which LogCapture reads back,
 * while RecordingOpener turns the arguments of a started program into a file that can be compared.
 * The sound pool tests run a headless engine step by step, and since SoundPoolInit::activity is
 * static they clear it before adding the component.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Engine.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/standins/DesktopAndroidBridge.h"
#include "shell/SoundPoolInit.h"

namespace mj {
namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open that writes how many arguments it got and each on its own line.
class RecordingOpener {
  public:
    RecordingOpener() {
        // The process id in the folder name keeps test runs at the same time apart.
        _dir = fs::temp_directory_path() / ("mj-opener-" + std::to_string(getpid()));
        fs::create_directories(_dir);
        script = (_dir / "open.sh").string();
        record = (_dir / "record.txt").string();
        // The stream is a temporary, so the script is written and closed before it gets its
        // execute permission and is run. The quoted "$@" keeps each argument whole, spaces
        // included.
        std::ofstream(script)
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << record
            << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    ~RecordingOpener() { fs::remove_all(_dir); }
    std::string Read() {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Log log;
    std::string script, record;

  private:
    fs::path _dir;
};

TEST(DesktopShellTest, AWebAddressReachesTheOpenerAsOneArgumentUntouchedByAnyShell) {
    RecordingOpener opener;
    opener.log.SetEchoToStderr(false);
    // A shell would act on the ; ${IFS} & $( ) | and quotes, so any pass through one would change
    // the recorded text or the argument count.
    const std::string url = "https://example.com/a?b=1;touch${IFS}/tmp/pwned&c=$(id)|x'\"";
    {
        DesktopShell shell(opener.log, "com.example.mahjong", "/tmp");
        shell.opener = opener.script;
        shell.OpenURL(url);
    }  // the shell waits for the opener it started
    EXPECT_EQ(opener.Read(), "1\n" + url + "\n");
    // The file appears if the touch in the address was run; a leftover one from elsewhere fails
    // the test as well.
    EXPECT_FALSE(fs::exists("/tmp/pwned"));
}

TEST(DesktopShellTest, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme matches in either case and must come first, something must follow it, and a space
    // or line break refuses the address.
    const Case cases[] = {{"http://example.com", true},
                          {"HTTPS://example.com/x", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"-e http://example.com", false},
                          {"https://", false},
                          {"", false},
                          {"https://exa mple.com", false},
                          {"https://example.com/\n-x", false},
                          {"ftp://example.com", false}};
    for (const Case& c : cases) EXPECT_EQ(DesktopShell::IsWebAddress(c.url), c.opens) << c.url;

    Log log;
    LogCapture captured(log);
    DesktopShell shell(log, "id", "/tmp");
    shell.opener = "/nonexistent/opener-that-must-not-run";
    shell.OpenURL("file:///etc/passwd");
    // The opener does not exist either, so the message text is what shows that the address check
    // refused this call.
    EXPECT_EQ(captured.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(captured.Contains("only http and https"));
    shell.OpenURL("https://example.com");  // the opener is missing: a log line, no crash
    EXPECT_EQ(captured.CountLevel(LogLevel::Error), 2);
}

TEST(DesktopShellTest, AnswersVersionIdentifierAndQuit) {
    Log log;
    DesktopShell shell(log, "com.example.mahjong", "/data");
    bool screenOn = false;
    shell.onKeepScreenOn = [&](bool on) { screenOn = on; };
    shell.KeepScreenOn(true);
    EXPECT_TRUE(screenOn);
    EXPECT_EQ(shell.VersionName(), MAHJONG_VERSION);
    EXPECT_EQ(shell.AppIdentifier(), "com.example.mahjong");
    EXPECT_EQ(shell.DataFolder(), "/data");
    EXPECT_FALSE(shell.QuitRequested());
    // Quit records a request and returns; it does not end the process.
    shell.Quit();
    EXPECT_TRUE(shell.QuitRequested());
}

TEST(DesktopAndroidBridgeTest, SoundPoolStartIsLoggedWithThePluginClassFromSettings) {
    HeadlessEngine headless;
    Engine& engine = headless.engine();
    LogCapture log(engine.log());
    engine.settings().Set("soundPoolPluginClass", "com.example.SoundPool");
    DesktopAndroidBridge bridge(engine.log(), engine.settings());
    // Must be set before the first Step: without a bridge the component leaves both flags false.
    engine.services().android = &bridge;
    SoundPoolInit::activity = false;
    auto* init = engine.CreateObject("SoundPool")->AddComponent<SoundPoolInit>();
    EXPECT_EQ(log.Count("initSound"), 0);  // not before the scene starts
    headless.Step();
    headless.Step();
    EXPECT_TRUE(init->playerActivityContext);
    EXPECT_TRUE(SoundPoolInit::activity);
    // One line after two steps: the start happens once, not each frame.
    EXPECT_EQ(log.Count("new com.example.SoundPool().initSound(currentActivity)"), 1);
}

TEST(DesktopAndroidBridgeTest, InstalledPackagesComeFromSettingsAndBadValuesGiveNone) {
    Log log;
    log.SetEchoToStderr(false);
    Settings settings(
        nlohmann::json{{"desktopInstalledPackages", {"com.facebook.katana", 7, "org.example"}}});
    DesktopAndroidBridge bridge(log, settings);
    EXPECT_EQ(bridge.InstalledPackages(),
              (std::vector<std::string>{"com.facebook.katana", "org.example"}));
    // The same bridge sees the new value, so the list is read at the call and not kept from
    // construction.
    settings.Set("desktopInstalledPackages", "not a list");
    EXPECT_TRUE(bridge.InstalledPackages().empty());
}

TEST(DesktopAndroidBridgeTest, AShareIsOneLogLineWhateverItsTextHolds) {
    Log log;
    log.SetEchoToStderr(false);
    LogCapture capture(log);
    Settings settings;
    DesktopAndroidBridge bridge(log, settings);
    bridge.StartSendIntent({"image/png", "Mahjong\nhttps://example.com/game", "file:///tmp/a.png"});
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::string& line = capture.Lines()[0].text;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // The line break is kept as a backslash and an n.
    EXPECT_NE(line.find("Mahjong\\nhttps://example.com/game"), std::string::npos) << line;
}

TEST(DesktopAndroidBridgeTest, WithoutABridgeSoundPoolInitDoesNothing) {
    HeadlessEngine headless;
    SoundPoolInit::activity = false;
    auto* init = headless.engine().CreateObject("SoundPool")->AddComponent<SoundPoolInit>();
    // services().android is left unset, so the step has to get by without a bridge to call.
    headless.Step();
    EXPECT_FALSE(init->playerActivityContext);
    EXPECT_FALSE(SoundPoolInit::activity);
}

}  // namespace
}  // namespace mj
