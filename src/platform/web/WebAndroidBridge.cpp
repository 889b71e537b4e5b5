#include "platform/web/WebAndroidBridge.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/Log.h"

namespace mj {

namespace {

// The whole file, or nothing when it cannot be read.
std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return bytes;
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
    if (std::ferror(in)) bytes.clear();
    std::fclose(in);
    return bytes;
}

// Hands the bytes to the browser's share sheet, or downloads them. The bytes are copied
// out of the game's memory before this returns.
// clang-format off
EM_JS(void, mj_share_file,
      (const char* data, int size, const char* name, const char* type, const char* text), {
          var bytes = HEAPU8.slice(data, data + size);
          var fileName = UTF8ToString(name);
          var mime = UTF8ToString(type);
          var message = UTF8ToString(text);
          var file = new File([bytes], fileName, {
              type:
                  mime
          });
          var download = function() {
              var link = document.createElement("a");
              link.href = URL.createObjectURL(file);
              link.download = fileName;
              document.body.appendChild(link);
              link.click();
              link.remove();
              setTimeout(
                  function() { URL.revokeObjectURL(link.href); }, 10000);
              console.info("Screenshot downloaded as " + fileName);
          };
          var share = {files : [file], text : message};
          // The page's address names the deal on the table: the link deals it again.
          if (location.protocol == "http:" || location.protocol == "https:") share.url = location.href;
          if (navigator.canShare && navigator.share && navigator.canShare(share)) {
              navigator.share(share).catch(function(e) {
                  // The player closing the share sheet is no failure.
                  if (e && e.name == "AbortError") return;
                  console.warn("Share failed (" + e + "); the screenshot is downloaded");
                  download();
              });
          } else {
              download();
          }
      });
// clang-format on

}  // namespace

void WebAndroidBridge::StartSendIntent(const SendIntent& intent) {
    const std::string scheme = "file://";
    if (intent.streamUri.rfind(scheme, 0) != 0) {
        _log.Error("Nothing to share: \"" + _log.Outside(intent.streamUri) +
                   "\" is not a file of the game");
        return;
    }
    std::string path = intent.streamUri.substr(scheme.size());
    std::string bytes = ReadWholeFile(path);
    if (bytes.empty()) {
        _log.Error("Nothing to share: " + path + " cannot be read");
        return;
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    _log.Info("Sharing " + name + " with the browser");
    mj_share_file(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), intent.type.c_str(),
                  intent.text.c_str());
    // The page's file system is memory: the picture is not kept once handed over.
    std::remove(path.c_str());
}

}  // namespace mj
