#pragma once
// The loopback listener that finishes a Google sign-in made in the user's browser. The service sends
// the browser to http://127.0.0.1:8888/...?token=... (or ?error=..., or a business choice); the
// listener answers with a short page and hands the result to the login screen's callbacks.
//
// A result is passed on only while a browser sign-in started by this application waits for one
// (expectResult(), called by GoogleAuthService::signInDesktop), and only once: a result that arrives
// at any other time is answered in the browser and dropped. The wait ends after five minutes, and
// the login is told the sign-in expired. Requests are bounded in size and time; whatever cannot be
// read gets the failure page. Query values never reach the page or the log.
//
// The service's redirect is a top-level navigation of the browser to this listener's address. A
// request that a page's script makes instead (it carries an "Origin" header, or a "Sec-Fetch-Mode"
// other than "navigate"), a navigation of a frame or an embedded object (a "Sec-Fetch-Dest" other
// than "document"), a "Host" other than 127.0.0.1 or localhost with the listener's port (a name
// rebound to this machine), a "Host" or "Sec-Fetch-*" header given twice, a method other than GET,
// and a token or an error code with characters no bearer token has are refused with the failure
// page, and the wait goes on.

#include "models/tenant_option.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class DeepLinkService
{
public:
    static constexpr quint16 kPort = 8888;
    // The most a request may carry before its header ends.
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;
    // How long a connection may take to deliver its request.
    static constexpr std::chrono::milliseconds kRequestTimeout {5000};
    // How long a browser sign-in waits for its result.
    static constexpr std::chrono::minutes kResultWait {5};

    using TokenCallback = std::function<void(const QString &token)>;
    using TenantSelectionCallback
            = std::function<void(const QString &ticket, const QList<TenantOption> &tenants)>;
    using ErrorCallback = std::function<void(const QString &message)>;

    // Set by the login screen while it exists; empty otherwise.
    static TokenCallback onGoogleToken;
    static TenantSelectionCallback onGoogleTenantSelection;
    static ErrorCallback onGoogleError;

    // Binds the listener on 127.0.0.1 at `port` (0 picks a free one). Only the first call of the run
    // tries; a failure is logged and swallowed. True when the listener is up.
    static bool initialize(quint16 port = kPort);
    static bool isListening();
    // The bound port, or 0.
    static quint16 serverPort();

    // A browser sign-in started by this application now waits for its one result, for kResultWait
    // on appClock(); then onGoogleError gets the message of an expired sign-in.
    static void expectResult();
    // The waiting sign-in is given up: later results are dropped.
    static void cancelExpectedResult();
    static bool isExpectingResult();
    // Empties the three callbacks and gives up the waiting sign-in (the login screen went away).
    static void clearCallbacks();

    // The Spanish message for an "error" code (any unknown code, or none, gives the generic one).
    static QString errorMessage(const std::optional<QString> &code);
    // The page answered to the browser: "Listo" when the sign-in went through, else the failure
    // text for `error`. Nothing of the request is written into it.
    static QString buildHtml(const std::optional<QString> &error, bool signedIn);
};
