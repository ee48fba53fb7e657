/*
 * Hands a finished PNG to the player. Empty data is rejected in C++; otherwise the script copies
 * the bytes into a blob and tries the page's own hook, then the share sheet, then a download link.
 * The code it returns picks the wording that is logged and given back to the caller.
 */
#include "app/web/picture_share.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include "platform/log.h"

// 1: the share sheet was opened, 2: a download was started, 0: neither could be.
EM_JS(int, bq_offer_picture, (const char* name, const unsigned char* data, int size), {
  if (typeof document === 'undefined') return 0;
  var file = UTF8ToString(name) + '.png';
  var blob = new Blob([HEAPU8.slice(data, data + size)], {type: 'image/png'});
  if (typeof Module.bqOfferPicture === 'function' && Module.bqOfferPicture(file, blob)) return 2;
  var download = function() {
    var url = URL.createObjectURL(blob);
    var a = document.createElement('a');
    a.href = url;
    a.download = file;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    document.body.removeChild(a);
    // The click only starts the download, so the URL stays valid for ten seconds to let the
    // browser read the blob.
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
  };
  try {
    var shared = typeof File === 'function' ? [new File([blob], file, {type: 'image/png'})] : null;
    // canShare is asked about this very file, since a browser may share links but not files.
    if (shared && navigator.canShare && navigator.canShare({files: shared})) {
      // A player who closes the sheet chose not to share; only a refusal (no gesture) downloads.
      navigator.share({files: shared, title: file}).catch(function(e) {
        if (e && e.name === 'NotAllowedError') download();
      });
      // The promise settles after this return, so 1 means sharing was asked for, not completed.
      return 1;
    }
    download();
    return 2;
  } catch (e) {
    return 0;
  }
});

namespace bq {

PictureResult OfferPicture(const std::string& name, std::string_view png) {
  if (png.empty()) {
    Log::Error("picture not saved: it could not be encoded as PNG");
    return {false, "it could not be encoded as PNG"};
  }
  // The script's slice copies the bytes, so png need only stay valid during this call.
  int how = bq_offer_picture(name.c_str(), reinterpret_cast<const unsigned char*>(png.data()),
                             static_cast<int>(png.size()));
  if (how == 0) {
    Log::Error("picture not saved: this browser offers neither sharing nor downloads");
    return {false, "this browser offers neither sharing nor downloads"};
  }
  const std::string where = how == 1 ? "share sheet" : "download";
  Log::Info("picture offered: " + name + ".png (" + where + ")");
  return {true, where};
}

}  // namespace bq

#endif  // __EMSCRIPTEN__
