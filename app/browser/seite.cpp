#include "browser/seite.h"

#include "basis/text.h"

namespace browser {

bool konsole_debug_an() {
    return basis::trimmen(qEnvironmentVariable("KELVARO_BROWSER_DEBUG")) == QLatin1String("1");
}

void BrowserSeite::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                            const QString& quelle) {
    if (konsole_debug_an())
        QWebEnginePage::javaScriptConsoleMessage(stufe, nachricht, zeile, quelle);
}

}  // namespace browser
