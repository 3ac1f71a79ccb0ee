// What a reply over the JSON limit costs: a chunked 100 MB reply (no length announced) through
// ApiClient is refused at the 32 MB limit, and the process's peak memory (VmHWM of
// /proc/self/status) grows by less than twice that limit. Runs it three times (the peak reset before
// each), prints the median growth and its range; the program fails when the target is missed.

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "endless_reply_server.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    constexpr qint64 MB = 1024 * 1024;
    constexpr qint64 kSize = 100 * MB;
    constexpr int kVeces = 3;
    std::vector<qint64> growths;
    bool refused = true;
    qint64 sent = 0;
    for (int i = 0; i < kVeces; ++i) {
        EndlessReplyServer server(kSize, EndlessReplyServer::Framing::Chunked);
        ApiClient api(server.baseUrl(), {std::chrono::milliseconds(10000), std::chrono::milliseconds(10000)});
        testkit::resetPeakMemory();
        const qint64 before = testkit::residentMemory();
        bool esta = false;
        try {
            testkit::run(api.get(QStringLiteral("/lista")), std::chrono::milliseconds(120000));
        } catch (const RequestError &e) {
            esta = !e.hasReply();
        }
        growths.push_back(testkit::peakMemory() - before);
        refused = refused && esta;
        sent = std::max(sent, server.sent());
    }
    std::sort(growths.begin(), growths.end());
    const qint64 growth = growths[growths.size() / 2];
    const qint64 target = 2 * ApiClient::kMaxJsonReplyBytes;
    std::printf("chunked reply of %lld MB: %s after %lld MB sent at most; peak memory +%lld MB (%lld-%lld MB, %d runs) "
                "(target under %lld MB) %s\n",
                kSize / MB, refused ? "refused" : "NOT REFUSED", sent / MB, growth / MB, growths.front() / MB,
                growths.back() / MB, kVeces, target / MB, refused && growth < target ? "met" : "MISSED");
    return refused && growth < target ? 0 : 1;
}
